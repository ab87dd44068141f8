// FTP upload against a real server (pyftpdlib on 127.0.0.1): a file into a folder that does not
// exist yet, a wrong password, no server, a server that never answers, a transfer aborted in the
// middle and one ended by destroying the uploader, several files in the queue, the connection
// test that leaves nothing behind, the user's texts and the log lines, the password kept out of
// the application log in debug mode, and no temporary file left in the temporary folder. Servers
// that stall or cut the connection in the middle of a transfer leave the public file as it was, and
// a file name with a folder in it goes nowhere.
#include "publish/FtpUpload.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <thread>

#include "base/Translator.h"
#include "platform/CodePage.h"
#include "platform/TempFile.h"
#include "publish/FtpLibrary.h"
#include "support/FtpServer.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::FtpServer;
using test::ReadFile;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using Clock = std::chrono::steady_clock;

class RecordingUploadListener : public IFtpUploadListener {
public:
    void OnUploadStarted(const CServerSettings& settings) override {
        Add("started " + ToUtf8(settings.GetFileName()));
    }
    void OnUploadFinished(const CServerSettings& settings, bool success) override {
        Add("finished " + ToUtf8(settings.GetFileName()) + (success ? " ok" : " failed"));
    }
    std::vector<std::string> Events() const {
        std::lock_guard guard(lock_);
        return events_;
    }
    bool Started() const {
        std::lock_guard guard(lock_);
        return !events_.empty();
    }

private:
    void Add(std::string event) {
        std::lock_guard guard(lock_);
        events_.push_back(std::move(event));
    }
    mutable std::mutex lock_;
    std::vector<std::string> events_;
};

class RecordingReporter : public IFtpTestReporter {
public:
    void ShowError(const std::wstring& text) override { shown.push_back("error: " + ToUtf8(text)); }
    void ShowInformation(const std::wstring& text) override { shown.push_back("info: " + ToUtf8(text)); }
    std::vector<std::string> shown;
};

std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
    return bytes;
}

// The temporary folder of the process is a fresh one for each test, so that what a test leaves in
// it can be seen (and nothing else is).
class FtpUploadTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitializeFtpLibrary(); }
    static void TearDownTestSuite() { ReleaseFtpLibrary(); }

    void SetUp() override {
        const char* previous = std::getenv("TMPDIR");
        previousTmp_ = previous ? previous : "";
        hadTmp_ = previous != nullptr;
        ::setenv("TMPDIR", temp_.Path().c_str(), 1);
        SetFtpLibraryStartupResult(0);
    }
    void TearDown() override {
        EXPECT_THAT(TempFiles(), IsEmpty()) << "temporary files left behind";
        if (hadTmp_)
            ::setenv("TMPDIR", previousTmp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        SetFtpLibraryStartupResult(0);
    }

    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp_.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // A results file as the team play hands it over: a private temporary copy.
    std::filesystem::path HandedOverCopy(const std::string& bytes) {
        const auto original = files_.Write("tulokset.html", bytes);
        std::error_code error;
        const auto copy = CopyToPrivateTempFile(original, "norvalo-upload-", error);
        EXPECT_FALSE(error) << error.message();
        return copy;
    }

    static std::string Entries(const test::AppLogCapture& log) {
        std::string text;
        for (const auto& line : log.Entries()) text += ToUtf8(line) + "\n";
        return text;
    }

    TempFolder temp_;
    TempFolder files_;
    test::AppLogCapture log_;
    std::string previousTmp_;
    bool hadTmp_ = false;
};

TEST_F(FtpUploadTest, UploadsIntoAFolderThatDoesNotExistYetAndDeletesTheCopy) {
    FtpServer server;
    CServerSettings settings = server.Settings(L"/tulokset/kevät 2011", L"tiimipeli.html");
    CFtpUpload upload(&settings);
    RecordingUploadListener listener;
    upload.AddListener(&listener);

    const std::string content = "<html>Tiimipeli</html>\n";
    const auto copy = HandedOverCopy(content);
    ASSERT_TRUE(upload.Upload(copy));
    EXPECT_TRUE(upload.IsRunning());
    EXPECT_FALSE(upload.Upload(copy)) << "one transfer at a time";
    ASSERT_TRUE(upload.WaitUntilIdle(std::chrono::seconds(20)));

    EXPECT_FALSE(upload.IsRunning());
    EXPECT_EQ(upload.GetResultCode(), 0);
    EXPECT_EQ(upload.GetErrorText(), L"");
    EXPECT_THAT(listener.Events(), ElementsAre("started tiimipeli.html", "finished tiimipeli.html ok"));
    EXPECT_EQ(ReadFile(server.Home() / "tulokset" / "kevät 2011" / "tiimipeli.html"), content);
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the handed-over copy is deleted after the transfer";

    const auto entries = log_.Entries();
    ASSERT_EQ(entries.size(), 4u) << Entries(log_);
    EXPECT_EQ(entries[0], L" [FTP]  Uploading local file " + FromUtf8(copy.string()) +
                              L" to remote server ftp://127.0.0.1:" + std::to_wstring(settings.GetPort()) +
                              L"/tulokset/kevät 2011/tiimipeli.html.");
    EXPECT_EQ(entries[1], L" [FTP]  Performing upload");
    EXPECT_EQ(entries[2], L" [FTP]  File successfully uploaded");
    // The test server has no TLS: by default the upload goes on in plain FTP and says so.
    EXPECT_EQ(entries[3], L"WARNING:  [FTP]  The server did not offer TLS: the password was sent unencrypted");
}

// A server that fails in the middle of a transfer: it stops reading (the transfer times out), or it
// cuts the connections. The file under the public name stays the old one, whole, and the part of
// the new one that arrived is removed.
TEST_F(FtpUploadTest, AnUploadCutOffInTheMiddleLeavesThePublicFileAsItWas) {
    struct Case {
        const char* name;
        long stallAfter;
        long dropAfter;
    };
    const Case cases[] = {
        {"stalls", 64 * 1024, 0},
        {"drops", 0, 64 * 1024},
    };
    const std::string old = "<html>Eilisen tulokset, kokonaiset</html>\n";
    const auto RemovedTemporaryFiles = [this] {
        static const std::regex removed("The incomplete file \\.tulokset\\.html\\.[0-9a-f]{16}\\.part was removed");
        const std::string text = Entries(log_);
        return std::distance(std::sregex_iterator(text.begin(), text.end(), removed), std::sregex_iterator());
    };
    long cutOff = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer::Options options;
        options.stallAfter = c.stallAfter;
        options.dropAfter = c.dropAfter;
        FtpServer server(options);
        std::filesystem::create_directories(server.Home() / "liiga");
        std::ofstream(server.Home() / "liiga" / "tulokset.html", std::ios::binary) << old;
        CServerSettings settings = server.Settings(L"liiga", L"tulokset.html", 1);
        CFtpUpload upload(&settings);
        const auto start = Clock::now();
        ASSERT_TRUE(upload.Upload(HandedOverCopy(Bytes(1 << 20))));
        ASSERT_TRUE(upload.WaitUntilIdle(std::chrono::seconds(15)));
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

        EXPECT_NE(upload.GetResultCode(), 0);
        EXPECT_THAT(ToUtf8(upload.GetErrorText()), HasSubstr("Lataus palvelimelle epäonnistui. Virhe: "));
        EXPECT_THAT(server.Log(), HasSubstr(std::string(c.name).substr(0, 4)));  // the fault did strike
        const std::string onServer = ReadFile(server.Home() / "liiga" / "tulokset.html");
        EXPECT_TRUE(onServer == old) << "the public file holds " << onServer.size() << " bytes, not the old "
                                     << old.size();
        EXPECT_THAT(server.Files(), ElementsAre("liiga/tulokset.html")) << "no part of the new file is left";
        ++cutOff;
        EXPECT_EQ(RemovedTemporaryFiles(), cutOff);
    }
}

// The public name only ever receives a whole file: with an old file there, the new one replaces it
// whole, and nothing else is left in the folder.
TEST_F(FtpUploadTest, AnUploadReplacesTheOldFileWholeThroughATemporaryName) {
    FtpServer server;
    std::filesystem::create_directories(server.Home() / "liiga");
    std::ofstream(server.Home() / "liiga" / "tulokset.html", std::ios::binary) << "vanha";
    CServerSettings settings = server.Settings(L"liiga", L"tulokset.html");
    CFtpUpload upload(&settings);
    const std::string content = Bytes(300 * 1024);
    ASSERT_TRUE(upload.Upload(HandedOverCopy(content)));
    ASSERT_TRUE(upload.WaitUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(upload.GetResultCode(), 0);
    EXPECT_EQ(ReadFile(server.Home() / "liiga" / "tulokset.html"), content);
    EXPECT_THAT(server.Files(), ElementsAre("liiga/tulokset.html"));
    const std::string log = server.Log();
    EXPECT_THAT(log, Not(HasSubstr("STOR " + (server.Home() / "liiga" / "tulokset.html").string())))
        << "the public name is never written to";
    EXPECT_THAT(log, HasSubstr("RNTO " + (server.Home() / "liiga" / "tulokset.html").string()));
}

// A login that may not rename files: the new file cannot take the public name, so the old one stays
// as it was, the new one is removed, and the user is told why.
TEST_F(FtpUploadTest, AServerThatRefusesToRenameKeepsTheOldFileAndSaysSo) {
    FtpServer::Options options;
    options.perm = "elradmwMT";  // pyftpdlib's permissions without "f", renaming
    FtpServer server(options);
    std::ofstream(server.Home() / "tulokset.html", std::ios::binary) << "vanha";
    CServerSettings settings = server.Settings(L"", L"tulokset.html");
    CFtpUpload upload(&settings);
    ASSERT_TRUE(upload.Upload(HandedOverCopy("uusi")));
    ASSERT_TRUE(upload.WaitUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(upload.GetResultCode(), 21);  // CURLE_QUOTE_ERROR
    EXPECT_EQ(upload.GetErrorText(),
              L"Lataus palvelimelle epäonnistui. Virhe: 21. Palvelin ei antanut nimetä ladattua "
              L"tiedostoa sen omalle nimelle; vanha tiedosto jäi palvelimelle");
    EXPECT_EQ(ReadFile(server.Home() / "tulokset.html"), "vanha");
    EXPECT_THAT(server.Files(), ElementsAre("tulokset.html"));
    EXPECT_THAT(Entries(log_), HasSubstr("the old file is moved aside first"));
}

// The file name is a name: a folder in it would put the file outside the server folder (or
// anywhere the login reaches). Refused before any connection, with the reason.
TEST_F(FtpUploadTest, AFileNameWithAFolderInItIsRefusedBeforeConnecting) {
    FtpServer server;
    std::filesystem::create_directories(server.Home() / "a" / "b");
    for (const wchar_t* name : {L"../../x.html", L"../x.html", L"c/x.html", L"/x.html", L"..\\x.html", L".."}) {
        SCOPED_TRACE(ToUtf8(name));
        CServerSettings settings = server.Settings(L"a/b", name);
        CFtpUpload upload(&settings);
        ASSERT_TRUE(upload.Upload(HandedOverCopy("x")));
        upload.WaitUntilIdle();
        EXPECT_EQ(upload.GetResultCode(), CFtpUpload::kNotAttempted);
        EXPECT_EQ(upload.GetErrorText(), L"Lataus palvelimelle epäonnistui. Tiedoston nimessä ei voi olla kansiota: " +
                                             std::wstring(name) + L". Kansio annetaan kohdassa Hakemisto palvelimella");
        RecordingReporter reporter;
        EXPECT_FALSE(TestConnection(settings, reporter));
        EXPECT_THAT(reporter.shown, ElementsAre("error: Tiedoston nimessä ei voi olla kansiota: " + ToUtf8(name) +
                                                ". Kansio annetaan kohdassa Hakemisto palvelimella"));
    }
    EXPECT_THAT(server.Files(), IsEmpty());
    EXPECT_THAT(server.Log(), Not(HasSubstr("USER"))) << "no connection was made";
    EXPECT_THAT(Entries(log_), HasSubstr("ERROR:  [FTP]  Not uploaded: the file name ../../x.html is not a plain name "
                                         "in the server folder\n"));
}

TEST_F(FtpUploadTest, AFileTheCallerKeepsIsNotDeleted) {
    FtpServer server;
    CServerSettings settings = server.Settings(L"", L"oma.html");
    CFtpUpload upload(&settings);
    const auto mine = files_.Write("oma.html", "oma");
    ASSERT_TRUE(upload.Upload(mine, false));
    upload.WaitUntilIdle();
    EXPECT_EQ(upload.GetResultCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(mine));
    EXPECT_EQ(ReadFile(server.Home() / "oma.html"), "oma");
}

// The figure for the report: a 1 MB file over loopback.
TEST_F(FtpUploadTest, OneMegabyteOverLoopback) {
    FtpServer server;
    CServerSettings settings = server.Settings(L"mitat", L"iso.bin");
    CFtpUpload upload(&settings);
    const std::string content = Bytes(1 << 20);
    const auto copy = HandedOverCopy(content);
    const auto start = Clock::now();
    ASSERT_TRUE(upload.Upload(copy));
    upload.WaitUntilIdle();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_EQ(upload.GetResultCode(), 0);
    EXPECT_EQ(ReadFile(server.Home() / "mitat" / "iso.bin"), content);
    RecordProperty("upload_1mb_ms", static_cast<int>(elapsed.count()));
    std::cout << "1 MB upload over loopback: " << elapsed.count() << " ms\n";
}

TEST_F(FtpUploadTest, WrongPasswordFailsWithTheTextsOfThePart) {
    FtpServer server;
    CServerSettings settings = server.Settings(L"", L"a.html");
    settings.SetPassword(L"väärä-salasana");
    CFtpUpload upload(&settings);
    RecordingUploadListener listener;
    upload.AddListener(&listener);
    const auto copy = HandedOverCopy("x");
    ASSERT_TRUE(upload.Upload(copy));
    upload.WaitUntilIdle();

    EXPECT_EQ(upload.GetResultCode(), 67);  // CURLE_LOGIN_DENIED
    EXPECT_EQ(upload.GetErrorText(), L"Lataus palvelimelle epäonnistui. Virhe: 67. Login denied");
    EXPECT_THAT(listener.Events(), ElementsAre("started a.html", "finished a.html failed"));
    EXPECT_FALSE(std::filesystem::exists(copy)) << "deleted after a failed transfer as well";
    EXPECT_THAT(Entries(log_), HasSubstr("ERROR:  [FTP]  Error 67 uploading file. Login denied\n"));
    EXPECT_THAT(log_.Text(), Not(HasSubstr(EncodeWindows1252(L"väärä-salasana"))));
    EXPECT_THAT(server.Files(), IsEmpty());
}

TEST_F(FtpUploadTest, NoServerListeningFailsToConnect) {
    CServerSettings settings;
    settings.SetHost(L"127.0.0.1");
    settings.SetPort(static_cast<unsigned>(FtpServer::UnusedPort()));
    settings.SetUser(L"norvalo");
    settings.SetPassword(L"salasana");
    settings.SetFileName(L"a.html");
    CFtpUpload upload(&settings);
    const auto copy = HandedOverCopy("x");
    ASSERT_TRUE(upload.Upload(copy));
    upload.WaitUntilIdle();
    EXPECT_EQ(upload.GetResultCode(), 7);  // CURLE_COULDNT_CONNECT
    EXPECT_EQ(upload.GetErrorText(), L"Lataus palvelimelle epäonnistui. Virhe: 7. Couldn't connect to server");
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(FtpUploadTest, AServerThatNeverAnswersTimesOut) {
    FtpServer::Options options;
    options.silent = true;
    FtpServer server(options);
    CServerSettings settings = server.Settings(L"", L"a.html", 1);
    CFtpUpload upload(&settings);
    const auto copy = HandedOverCopy("x");
    const auto start = Clock::now();
    ASSERT_TRUE(upload.Upload(copy));
    ASSERT_TRUE(upload.WaitUntilIdle(std::chrono::seconds(15)));
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(upload.GetResultCode(), 28);  // CURLE_OPERATION_TIMEDOUT
    EXPECT_THAT(ToUtf8(upload.GetErrorText()), HasSubstr("Lataus palvelimelle epäonnistui. Virhe: 28. "));
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// A big file to a server that takes it slowly: caught in the middle.
TEST_F(FtpUploadTest, AbortEndsATransferInTheMiddleWithResult42) {
    FtpServer::Options options;
    options.readLimit = 256 * 1024;
    FtpServer server(options);
    CServerSettings settings = server.Settings(L"hidas", L"iso.bin", 30);
    CFtpUpload upload(&settings);
    RecordingUploadListener listener;
    upload.AddListener(&listener);
    const auto copy = HandedOverCopy(Bytes(8 << 20));
    ASSERT_TRUE(upload.Upload(copy));

    // Some bytes have arrived (under the transfer's temporary name), far from all of them.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    const auto arrivedSize = [&] {
        std::error_code error;
        std::uintmax_t size = 0;
        for (const auto& entry : std::filesystem::directory_iterator(server.Home() / "hidas", error))
            size = std::max(size, entry.file_size(error));
        return size;
    };
    while (arrivedSize() < 64 * 1024 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(arrivedSize(), 64u * 1024);
    ASSERT_TRUE(upload.IsRunning());

    const auto abortedAt = Clock::now();
    upload.Abort();
    ASSERT_TRUE(upload.WaitUntilIdle(std::chrono::seconds(10)));
    const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - abortedAt);
    EXPECT_LT(latency, std::chrono::seconds(3));
    RecordProperty("abort_latency_ms", static_cast<int>(latency.count()));
    std::cout << "abort to end of transfer: " << latency.count() << " ms\n";
    EXPECT_EQ(upload.GetResultCode(), CFtpUpload::kAborted);
    EXPECT_EQ(upload.GetErrorText(), L"Lataus palvelimelle epäonnistui. Lataus peruutettu");
    EXPECT_THAT(listener.Events(), ElementsAre("started iso.bin", "finished iso.bin failed"));
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy is deleted after an aborted transfer too";
    EXPECT_THAT(server.Files(), IsEmpty()) << "the part that arrived is removed; the file's name was never taken";
    EXPECT_THAT(Entries(log_), HasSubstr("ERROR:  [FTP]  Error 42 uploading file. "));
}

// Closing the program during a transfer: the destructor ends it (result 42) and waits for it.
TEST_F(FtpUploadTest, DestroyingTheUploaderEndsTheTransferAndWaits) {
    FtpServer::Options options;
    options.readLimit = 128 * 1024;
    FtpServer server(options);
    CServerSettings settings = server.Settings(L"", L"iso.bin", 30);
    RecordingUploadListener listener;
    std::filesystem::path copy;
    const auto first = HandedOverCopy(Bytes(4 << 20));
    std::error_code error;
    const auto waiting = CopyToPrivateTempFile(first, "norvalo-upload-", error);
    Clock::time_point destroyedAt;
    {
        CFtpUpload upload(&settings);
        upload.AddListener(&listener);
        ASSERT_TRUE(upload.Upload(first));
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!listener.Started() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        upload.Enqueue(waiting);
        EXPECT_EQ(upload.QueuedCount(), 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        destroyedAt = Clock::now();
    }
    const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - destroyedAt);
    EXPECT_LT(latency, std::chrono::seconds(3));
    std::cout << "destruction during a transfer: " << latency.count() << " ms\n";
    EXPECT_THAT(listener.Events(), ElementsAre("started iso.bin", "finished iso.bin failed"));
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(waiting)) << "a waiting copy is deleted with the queue";
    EXPECT_THAT(Entries(log_), HasSubstr("ERROR:  [FTP]  Error 42 uploading file. "));
}

TEST_F(FtpUploadTest, QueuedFilesGoOneAfterTheOtherInOrder) {
    FtpServer server;
    CServerSettings settings = server.Settings(L"jono", L"");
    CFtpUpload upload(&settings);
    RecordingUploadListener listener;
    upload.AddListener(&listener);
    std::vector<std::filesystem::path> copies;
    for (int i = 1; i <= 4; ++i) {
        settings.SetFileName(L"tulos" + std::to_wstring(i) + L".html");  // copied at hand-over
        copies.push_back(HandedOverCopy("tulos " + std::to_string(i)));
        ASSERT_TRUE(upload.Enqueue(copies.back()));
    }
    EXPECT_TRUE(upload.IsBusy());
    ASSERT_TRUE(upload.WaitUntilIdle(std::chrono::seconds(30)));
    EXPECT_THAT(listener.Events(),
                ElementsAre("started tulos1.html", "finished tulos1.html ok", "started tulos2.html",
                            "finished tulos2.html ok", "started tulos3.html", "finished tulos3.html ok",
                            "started tulos4.html", "finished tulos4.html ok"));
    EXPECT_THAT(server.Files(), ElementsAre("jono/tulos1.html", "jono/tulos2.html", "jono/tulos3.html",
                                            "jono/tulos4.html"));
    EXPECT_EQ(ReadFile(server.Home() / "jono" / "tulos3.html"), "tulos 3");
    for (const auto& copy : copies) EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(upload.QueuedCount(), 0u);
}

// The team play window's own queue: the next file is handed over from OnUploadFinished.
class ChainingListener : public IFtpUploadListener {
public:
    ChainingListener(CFtpUpload& upload, std::vector<std::filesystem::path> next) : upload_(upload), next_(next) {}
    void OnUploadFinished(const CServerSettings&, bool success) override {
        results.push_back(success);
        if (next_.empty()) return;
        accepted.push_back(upload_.Upload(next_.front()));
        next_.erase(next_.begin());
    }
    std::vector<bool> results;
    std::vector<bool> accepted;

private:
    CFtpUpload& upload_;
    std::vector<std::filesystem::path> next_;
};

TEST_F(FtpUploadTest, ListenersMayStartTheNextTransferWhenOneEnds) {
    FtpServer server;
    CServerSettings settings = server.Settings(L"", L"ketju.html");
    CFtpUpload upload(&settings);
    const auto first = HandedOverCopy("1");
    const auto second = HandedOverCopy("2");
    ChainingListener chain(upload, {second});
    upload.AddListener(&chain);
    ASSERT_TRUE(upload.Upload(first));
    ASSERT_TRUE(upload.WaitUntilIdle(std::chrono::seconds(20)));
    EXPECT_THAT(chain.accepted, ElementsAre(true));
    EXPECT_THAT(chain.results, ElementsAre(true, true));
    EXPECT_EQ(ReadFile(server.Home() / "ketju.html"), "2");
}

TEST_F(FtpUploadTest, AMissingLocalFileFailsBeforeAnyConnection) {
    CServerSettings settings;
    settings.SetHost(L"127.0.0.1");
    settings.SetPort(static_cast<unsigned>(FtpServer::UnusedPort()));
    settings.SetFileName(L"a.html");
    CFtpUpload upload(&settings);
    RecordingUploadListener listener;
    upload.AddListener(&listener);
    ASSERT_TRUE(upload.Upload(files_.Path() / "poissa.html"));
    upload.WaitUntilIdle();
    EXPECT_EQ(upload.GetResultCode(), CFtpUpload::kNotAttempted);
    EXPECT_EQ(upload.GetErrorText(), L"Lataus palvelimelle epäonnistui. No such file or directory");
    EXPECT_THAT(listener.Events(), ElementsAre("started a.html", "finished a.html failed"));
    EXPECT_THAT(Entries(log_), HasSubstr(" [FTP]  Failed to determine local filesize. No such file or directory\n"));
    EXPECT_THAT(Entries(log_), Not(HasSubstr("Performing upload")));

    // A later transfer starts at once.
    ASSERT_TRUE(upload.Upload(files_.Write("b.html", "b")));
    upload.WaitUntilIdle();
    EXPECT_EQ(upload.GetResultCode(), 7);
}

TEST_F(FtpUploadTest, AFailedLibraryStartUpFailsEveryTransferAndStillDeletesTheCopy) {
    SetFtpLibraryStartupResult(2);  // CURLE_FAILED_INIT
    CServerSettings settings;
    settings.SetHost(L"127.0.0.1");
    settings.SetFileName(L"a.html");
    CFtpUpload upload(&settings);
    for (int i = 0; i < 2; ++i) {
        const auto copy = HandedOverCopy("x");
        ASSERT_TRUE(upload.Upload(copy));
        upload.WaitUntilIdle();
        EXPECT_EQ(upload.GetErrorText(), L"Lataus palvelimelle epäonnistui. FTP-kirjaston alustus epäonnistui");
        EXPECT_FALSE(std::filesystem::exists(copy));
    }
    EXPECT_THAT(Entries(log_), HasSubstr("ERROR:  [FTP]  Error 2 initializing ftp transfer. Failed initialization\n"));
}

TEST_F(FtpUploadTest, WithoutServerSettingsNothingIsTaken) {
    CFtpUpload upload;
    const auto mine = files_.Write("a.html", "a");
    EXPECT_FALSE(upload.Upload(mine));
    EXPECT_FALSE(upload.Enqueue(mine));
    EXPECT_TRUE(std::filesystem::exists(mine));
}

// --- debug mode: every libcurl message, but never the password ---------------------------------

TEST_F(FtpUploadTest, DebugModeLogsTheConversationWithoutThePassword) {
    FtpServer server;
    CServerSettings settings = server.Settings(L"debug", L"a.html");
    settings.SetDebugMode(true);
    CFtpUpload upload(&settings);
    ASSERT_TRUE(upload.Upload(HandedOverCopy("<html/>")));
    upload.WaitUntilIdle();
    ASSERT_EQ(upload.GetResultCode(), 0);
    settings.SetPassword(L"Väärin#2011");  // and a failing login
    ASSERT_TRUE(upload.Upload(HandedOverCopy("<html/>")));
    upload.WaitUntilIdle();
    ASSERT_EQ(upload.GetResultCode(), 67);

    const std::string text = Entries(log_);
    EXPECT_THAT(text, HasSubstr(" [FTP]  CURL Easy init\n"));
    EXPECT_THAT(text, HasSubstr(" [FTP] USER norvalo\n"));
    EXPECT_THAT(text, HasSubstr(" [FTP] PASS ****\n"));
    // The bytes go under a hidden name of their own, which then takes the file's name.
    EXPECT_THAT(text, testing::ContainsRegex(" \\[FTP\\] STOR \\.a\\.html\\.[0-9a-f]{16}\\.part\n"));
    EXPECT_THAT(text, testing::ContainsRegex(" \\[FTP\\] RNFR \\.a\\.html\\.[0-9a-f]{16}\\.part\n"));
    EXPECT_THAT(text, HasSubstr(" [FTP] RNTO a.html\n"));
    EXPECT_THAT(text, HasSubstr(" [FTP] 7 bytes of data sent\n"));
    EXPECT_THAT(text, HasSubstr(" [FTP]  CURL easy cleanup\n"));
    EXPECT_THAT(log_.Text(), Not(HasSubstr(server.Password())));
    EXPECT_THAT(log_.Text(), Not(HasSubstr(EncodeWindows1252(L"Väärin#2011"))));
    EXPECT_THAT(log_.Text(), Not(HasSubstr(ToUtf8(L"Väärin#2011"))));
    EXPECT_THAT(log_.Text(), Not(HasSubstr("<html/>"))) << "the file's bytes stay out of the log";
}

TEST(FtpMaskPasswordTest, HidesThePassCommandInAnyCaseAndEveryOccurrence) {
    EXPECT_EQ(MaskPassword("PASS salainen\r\n", "salainen"), "PASS ****\r\n");
    EXPECT_EQ(MaskPassword("pass salainen\r\n", ""), "pass ****\r\n");
    EXPECT_EQ(MaskPassword("  Pass x y z\n", ""), "  Pass ****\n");
    EXPECT_EQ(MaskPassword("PASS\r\n", ""), "PASS\r\n");
    EXPECT_EQ(MaskPassword("PASV\r\n", "x1"), "PASV\r\n");
    EXPECT_EQ(MaskPassword("PASSIVE mode\r\n", ""), "PASSIVE mode\r\n");
    EXPECT_EQ(MaskPassword("USER me\r\nPASS s3cret\r\nTYPE I\r\n", "s3cret"),
              "USER me\r\nPASS ****\r\nTYPE I\r\n");
    EXPECT_EQ(MaskPassword("530 Login incorrect for s3cret\r\n", "s3cret"), "530 Login incorrect for ****\r\n");
    EXPECT_EQ(MaskPassword("aaaa", "aa"), "********");
}

TEST(FtpUrlTest, TheTransferUrlEncodesWhatAUrlCannotCarry) {
    CServerSettings settings;
    settings.SetHost(L"FTP://Palvelin.fi");
    settings.SetServerFolder(L"/tulokset/kevät 2011");
    settings.SetFileName(L"/tp#1?.html");
    EXPECT_EQ(settings.GetURL(), L"FTP://Palvelin.fi/tulokset/kevät 2011/tp#1?.html");
    EXPECT_EQ(TransferUrl(settings), "FTP://Palvelin.fi/tulokset/kev%C3%A4t%202011/tp%231%3F.html");
    settings.SetFileName(L"a%20b.html");
    EXPECT_EQ(TransferUrl(settings), "FTP://Palvelin.fi/tulokset/kev%C3%A4t%202011/a%20b.html");
}

TEST(FtpUrlTest, TheLoggedUrlHidesAPasswordWrittenIntoTheHost) {
    EXPECT_EQ(LoggedUrl(L"ftp://pekka:salainen@palvelin.fi/a/b.html"), L"ftp://pekka:****@palvelin.fi/a/b.html");
    EXPECT_EQ(LoggedUrl(L"ftp://pekka@palvelin.fi/a/b.html"), L"ftp://pekka@palvelin.fi/a/b.html");
    EXPECT_EQ(LoggedUrl(L"ftp://palvelin.fi/a@b:c.html"), L"ftp://palvelin.fi/a@b:c.html");
}

// The log names the port the transfer goes to: a server on another port than 21 is told apart.
TEST(FtpUrlTest, TheLoggedAddressNamesThePortOfTheTransfer) {
    struct Case {
        const wchar_t* host;
        unsigned port;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {L"palvelin.fi", 21, L"ftp://palvelin.fi:21/tulokset/tp.html"},
        {L"ftp://palvelin.fi", 2121, L"ftp://palvelin.fi:2121/tulokset/tp.html"},
        // A port written into the host gives way to the setting, as in the transfer.
        {L"palvelin.fi:990", 2121, L"ftp://palvelin.fi:2121/tulokset/tp.html"},
        {L"pekka:salainen@palvelin.fi", 21, L"ftp://pekka:****@palvelin.fi:21/tulokset/tp.html"},
        {L"[::1]", 2121, L"ftp://[::1]:2121/tulokset/tp.html"},
        {L"sftp://palvelin.fi", 21, L"sftp://palvelin.fi:22/tulokset/tp.html"},
    };
    for (const auto& c : cases) {
        CServerSettings settings;
        settings.SetHost(c.host);
        settings.SetPort(c.port);
        settings.SetServerFolder(L"/tulokset");
        settings.SetFileName(L"tp.html");
        EXPECT_EQ(LoggedAddress(settings), c.logged) << c.host;
    }
}

// --- the connection test -----------------------------------------------------------------------

TEST_F(FtpUploadTest, TheConnectionTestLeavesNoFileOnTheServerNorHere) {
    FtpServer server;
    CServerSettings settings = server.Settings(L"/testi/kansio", L"tp.html");
    RecordingReporter reporter;
    EXPECT_TRUE(TestConnection(settings, reporter));
    EXPECT_THAT(reporter.shown, ElementsAre("info: Yhteys palvelimeen muodostettu\nSalaamaton FTP — salasana "
                                            "lähetettiin salaamattomana"));
    EXPECT_THAT(server.Files(), IsEmpty()) << "deleted by the server after the transfer";
    EXPECT_TRUE(std::filesystem::is_directory(server.Home() / "testi" / "kansio"));
    EXPECT_THAT(server.Log(), HasSubstr("DELE "));
    EXPECT_THAT(server.Log(), HasSubstr("/testi/kansio/TMP"));
    // TearDown: nothing left in the temporary folder.
}

TEST_F(FtpUploadTest, TheConnectionTestReportsAWrongPassword) {
    FtpServer server;
    CServerSettings settings = server.Settings(L"", L"tp.html");
    settings.SetPassword(L"väärä");
    settings.SetDebugMode(true);
    RecordingReporter reporter;
    EXPECT_FALSE(TestConnection(settings, reporter));
    EXPECT_THAT(reporter.shown,
                ElementsAre("error: Yhteyden muodostaminen palvelimeen epäonnistui!!!\nLogin denied"));
    EXPECT_THAT(Entries(log_), HasSubstr(" [FTP] PASS ****\n"));
    EXPECT_THAT(log_.Text(), Not(HasSubstr(EncodeWindows1252(L"väärä"))));
    EXPECT_THAT(server.Files(), IsEmpty());
}

TEST_F(FtpUploadTest, TheConnectionTestNeedsAHostAndAFileName) {
    RecordingReporter reporter;
    CServerSettings settings;
    settings.SetFileName(L"tp.html");
    EXPECT_FALSE(TestConnection(settings, reporter));
    settings.SetHost(L"127.0.0.1");
    settings.SetFileName(L"");
    EXPECT_FALSE(TestConnection(settings, reporter));
    SetFtpLibraryStartupResult(2);
    settings.SetFileName(L"tp.html");
    EXPECT_FALSE(TestConnection(settings, reporter));
    EXPECT_THAT(reporter.shown, ElementsAre("error: Palvelimen osoitetta ei ole määritetty",
                                            "error: Tiedoston nimeä ei ole määritetty",
                                            "error: FTP-kirjaston alustaminen epäonnistui"));
}

TEST_F(FtpUploadTest, TheConnectionTestReportsATestFileThatCannotBeWritten) {
    ::setenv("TMPDIR", (temp_.Path() / "poissa").c_str(), 1);
    CServerSettings settings;
    settings.SetHost(L"127.0.0.1");
    settings.SetFileName(L"tp.html");
    RecordingReporter reporter;
    EXPECT_FALSE(TestConnection(settings, reporter));
    ::setenv("TMPDIR", temp_.Path().c_str(), 1);
    EXPECT_THAT(reporter.shown,
                ElementsAre("error: Testitiedostoon kirjoittaminen epäonnistui!!!\nNo such file or directory"));
}

TEST_F(FtpUploadTest, TheConnectionTestTimesOutAtTheSettingsTimeOut) {
    FtpServer::Options options;
    options.silent = true;
    FtpServer server(options);
    RecordingReporter reporter;
    const auto start = Clock::now();
    EXPECT_FALSE(TestConnection(server.Settings(L"", L"tp.html", 1), reporter));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(reporter.shown.size(), 1u);
    EXPECT_THAT(reporter.shown[0], HasSubstr("error: Yhteyden muodostaminen palvelimeen epäonnistui!!!\n"));
}

// --- temporary files and translations ----------------------------------------------------------

TEST_F(FtpUploadTest, TemporaryCopiesArePrivateAndUnpredictable) {
    const auto original = files_.Write("tulokset.ods", "zip");
    std::error_code error;
    CTempFileGuard a(CopyToPrivateTempFile(original, "norvalo-upload-", error));
    CTempFileGuard b(CopyToPrivateTempFile(original, "norvalo-upload-", error));
    ASSERT_FALSE(error);
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_EQ(a.Path().parent_path(), temp_.Path());
    EXPECT_EQ(a.Path().extension(), ".ods");
    EXPECT_TRUE(a.Path().filename().string().starts_with("norvalo-upload-"));
    struct stat st {};
    ASSERT_EQ(::stat(a.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(a.Path()), "zip");

    EXPECT_TRUE(CopyToPrivateTempFile(files_.Path() / "poissa", "x", error).empty());
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST_F(FtpUploadTest, ErrorTextsFollowTheChosenLanguage) {
    CTranslator translator(test::SourceTreePath("data/i18n"), {{L"EN_US", L"English (United States)"}});
    ASSERT_TRUE(translator.SelectTranslation(translator.FindTranslation(L"EN_US")));
    SetTranslator(&translator);
    SetFtpLibraryStartupResult(2);
    CServerSettings settings;
    settings.SetHost(L"127.0.0.1");
    settings.SetFileName(L"a.html");
    CFtpUpload upload(&settings);
    ASSERT_TRUE(upload.Upload(HandedOverCopy("x")));
    upload.WaitUntilIdle();
    EXPECT_EQ(upload.GetErrorText(), L"Uploading to the server failed. Initialising the FTP library failed");
    RecordingReporter reporter;
    TestConnection(CServerSettings(), reporter);
    EXPECT_THAT(reporter.shown, ElementsAre("error: The server address is not set"));

    // Every text of this Part has its English translation.
    for (const wchar_t* text :
         {L"Lataus palvelimelle epäonnistui", L"FTP-kirjaston alustus epäonnistui", L"Virhe FTP-kirjaston alustuksessa",
          L"Lataus peruutettu", L"Virhe", L"Palvelimen osoitetta ei ole määritetty",
          L"Tiedoston nimeä ei ole määritetty", L"FTP-kirjaston alustaminen epäonnistui",
          L"Testitiedostoon kirjoittaminen epäonnistui", L"Testitiedoston koon lukeminen epäonnistui",
          L"Yhteyden muodostaminen palvelimeen epäonnistui", L"Yhteys palvelimeen muodostettu",
          L"Tiedoston nimessä ei voi olla kansiota", L"Kansio annetaan kohdassa Hakemisto palvelimella",
          L"Tiedoston nimessä ei voi olla ohjausmerkkejä",
          L"Palvelin ei antanut nimetä ladattua tiedostoa sen omalle nimelle; vanha tiedosto jäi palvelimelle"})
        EXPECT_NE(translator.TranslateText(text), text) << ToUtf8(text);
    SetTranslator(nullptr);
}

}  // namespace
}  // namespace norvalo
