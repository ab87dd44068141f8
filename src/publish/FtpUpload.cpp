#include "publish/FtpUpload.h"

#include <curl/curl.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "base/AppLog.h"
#include "base/Translator.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/ProgramPaths.h"
#include "platform/TempFile.h"
#include "platform/TextCase.h"
#include "platform/WideFormat.h"
#include "publish/FtpLibrary.h"
#include "publish/TransferSecurity.h"

namespace norvalo {

namespace {

const std::wstring kTagText = CFtpUpload::kTag;

// The connection test's time-out is read as at most 20 seconds.
constexpr unsigned kMaxTestTimeout = 20;

std::wstring CurlText(int code) { return DecodeWindows1252(curl_easy_strerror(static_cast<CURLcode>(code))); }

std::wstring SystemText(const std::error_code& error) { return FromUtf8(error.message()); }

std::wstring UploadFailed() { return TranslateText(L"Lataus palvelimelle epäonnistui"); }

// "%s. %s": what failed and why.
std::wstring Failure(const std::wstring& why) { return FormatWide(L"%s. %s", UploadFailed(), why); }

// What libcurl's callbacks of one transfer work with.
struct TransferContext {
    CFtpUpload* uploader = nullptr;  // null for the connection test
    std::FILE* file = nullptr;
    std::string password;
    CTransferSecurity* security = nullptr;
    bool debug = false;  // libcurl's messages go to the application log
    // A connection that only tidies up after a transfer (removes or renames files there): the
    // uploader's Abort lets it finish; only the uploader's destruction ends it.
    bool tidying = false;
    // The server may hold (part of) the file: the upload command went out or its bytes were read.
    bool fileOpenedThere = false;
};

// Each line of a header message: the commands and replies of the control connection.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        visit(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

bool AsciiStartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != prefix[i]) return false;
    }
    return true;
}

// A "PASS" command line (any case, blanks before it allowed): its argument masked.
std::string MaskPassLine(std::string_view line) {
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    const std::string_view rest = line.substr(start);
    if (!AsciiStartsWithIgnoreCase(rest, "PASS")) return std::string(line);
    if (rest.size() > 4 && rest[4] != ' ' && rest[4] != '\t' && rest[4] != '\r' && rest[4] != '\n')
        return std::string(line);  // another word, such as "PASSIVE"
    size_t end = line.size();
    while (end > start && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
    if (end <= start + 4) return std::string(line);  // "PASS" alone: nothing to hide
    return std::string(line.substr(0, start + 4)) + " ****" + std::string(line.substr(end));
}

// Watches the control connection for the TLS upgrade on every transfer; writes libcurl's
// messages to the application log only in debug mode.
int DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* context) {
    auto* transfer = static_cast<TransferContext*>(context);
    const std::string_view header(data, ::strnlen(data, size));
    if (type == CURLINFO_HEADER_OUT)
        ForEachLine(header, [transfer](std::string_view line) {
            transfer->security->OnCommandSent(line);
            if (AsciiStartsWithIgnoreCase(line, "STOR ")) transfer->fileOpenedThere = true;
        });
    if (type == CURLINFO_HEADER_IN)
        ForEachLine(header, [transfer](std::string_view line) { transfer->security->OnReplyRead(line); });
    if (!transfer->debug) return 0;
    std::string text;
    switch (type) {
        case CURLINFO_TEXT:
        case CURLINFO_HEADER_IN:
        case CURLINFO_HEADER_OUT:
            // Up to the first zero byte, as a zero-terminated copy would read.
            text.assign(data, ::strnlen(data, size));
            text = MaskPassword(text, transfer->password);
            break;
        case CURLINFO_DATA_IN:
            text = std::to_string(size) + " bytes of data received";
            break;
        case CURLINFO_DATA_OUT:
            // The file's bytes themselves stay out of the log.
            text = std::to_string(size) + " bytes of data sent";
            break;
        default:
            return 0;  // also the TLS records, which would only repeat the data lines in another size
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return 0;
    CAppLog::GetInstance().WriteLine(kTagText + DecodeWindows1252(text));
    return 0;
}

// The uploader's read function: the file's bytes until the transfer is to end.
size_t ReadCallback(char* buffer, size_t size, size_t count, void* data) {
    auto* context = static_cast<TransferContext*>(data);
    context->fileOpenedThere = true;
    if (context->uploader->IsAbortRequested()) return CURL_READFUNC_ABORT;
    return context->file ? std::fread(buffer, size, count, context->file) : 0;
}

int ProgressCallback(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* context = static_cast<TransferContext*>(data);
    return (context->tidying ? context->uploader->IsStopping() : context->uploader->IsAbortRequested()) ? 1 : 0;
}

size_t PlainRead(char* buffer, size_t size, size_t count, void* context) {
    return std::fread(buffer, size, count, static_cast<TransferContext*>(context)->file);
}

bool IsUrlSafe(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    switch (c) {
        case '"': case '#': case '<': case '>': case '?': case '\\': case '^': case '`': case '{': case '|': case '}':
            return false;
        default:
            return true;
    }
}

// The options both the upload and the test set alike.
void SetCommonOptions(CURL* curl, const CServerSettings& settings, const std::string& url, unsigned timeout,
                      TransferContext& context) {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PORT, static_cast<long>(settings.GetTransferPort()));
    // Credentials go as options, never in the URL; without a user name libcurl logs in anonymously.
    if (!settings.GetUser().empty()) {
        const std::string user = ToUtf8(settings.GetUser());
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, context.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout));
    curl_easy_setopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, static_cast<long>(timeout));
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, 1L);
    // Worker threads: time-outs without signals.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    context.security->Apply(curl);
    // Always: the callback sees whether the server took the connection to TLS.
    context.debug = settings.GetDebugMode();
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, DebugCallback);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &context);
}

// After a successful FTP transfer that asked for TLS when offered: say in the log when the server
// did not offer it.
void LogPlainFallback(const CServerSettings& settings, const CTransferSecurity& security) {
    if (settings.IsSftp() || settings.GetSecurity() != FtpSecurity::TlsWhenOffered) return;
    if (security.Used() != UsedProtection::PlainFtp) return;
    CAppLog::GetInstance().PrintWarning(L"%s The server did not offer TLS: the password was sent unencrypted\r\n",
                                        kTagText);
}

void LogFailureDetail(const CTransferSecurity& security, int code) {
    const std::wstring detail = security.FailureLogDetail(code);
    if (!detail.empty()) CAppLog::GetInstance().PrintError(L"%s %s\r\n", kTagText, detail);
}

// SFTP paths start at the root of the server's file system; "~" makes the folder relative to the
// login folder, as an FTP path is.
void MakeSftpPathRelativeToHome(std::string& url, size_t pathStart) {
    if (url.compare(pathStart, 3, "/~/") != 0) url.insert(pathStart + 1, "~/");
}

// A path in an SFTP command: from the login folder (an SFTP server resolves a relative path
// against it), quoted for the blanks a folder may hold.
std::string SftpCommandPath(const CServerSettings& target, const std::string& name) {
    std::string path = ToUtf8(target.GetServerFolder());
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.starts_with("~/")) path.erase(0, 2);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    std::string quoted;
    for (char c : path) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "\"" + quoted + "\"";
}

// The command that removes the file `name` of the settings' folder: FTP's runs in the folder the
// transfer went to, SFTP's names the path from the login folder.
std::string RemoveCommand(const CServerSettings& target, const std::string& name) {
    if (!target.IsSftp()) return "DELE " + name;
    return "rm " + SftpCommandPath(target, name);
}

// The commands that rename the file `from` of the settings' folder to `to` in the same folder.
std::vector<std::string> RenameCommands(const CServerSettings& target, const std::string& from, const std::string& to) {
    if (!target.IsSftp()) return {"RNFR " + from, "RNTO " + to};
    return {"rename " + SftpCommandPath(target, from) + " " + SftpCommandPath(target, to)};
}

// Commands for libcurl, freed with the list.
class CCommandList {
public:
    explicit CCommandList(const std::vector<std::string>& commands) {
        for (const std::string& command : commands) list_ = curl_slist_append(list_, command.c_str());
    }
    ~CCommandList() { curl_slist_free_all(list_); }
    CCommandList(const CCommandList&) = delete;
    CCommandList& operator=(const CCommandList&) = delete;
    curl_slist* Get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

}  // namespace

// --- helpers -----------------------------------------------------------------------------------

std::string TransferUrl(const CServerSettings& settings) {
    const std::string url = ToUtf8(settings.GetURL());
    const size_t scheme = url.find("://");
    const size_t pathStart = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (pathStart == std::string::npos) return url;
    std::string out = url.substr(0, pathStart);
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = pathStart; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (IsUrlSafe(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (settings.IsSftp()) MakeSftpPathRelativeToHome(out, pathStart);
    return out;
}

std::wstring LoggedUrl(const std::wstring& url) {
    const size_t scheme = url.find(L"://");
    const size_t hostStart = scheme == std::wstring::npos ? 0 : scheme + 3;
    const size_t hostEnd = std::min(url.find(L'/', hostStart), url.size());
    const size_t at = url.rfind(L'@', hostEnd == 0 ? 0 : hostEnd - 1);
    if (at == std::wstring::npos || at < hostStart || at >= hostEnd) return url;
    const size_t colon = url.find(L':', hostStart);
    if (colon == std::wstring::npos || colon > at) return url;
    return url.substr(0, colon + 1) + L"****" + url.substr(at);
}

std::wstring LoggedAddress(const CServerSettings& settings) {
    const std::wstring url = LoggedUrl(settings.GetURL());
    const size_t scheme = url.find(L"://");
    const size_t authorityStart = scheme == std::wstring::npos ? 0 : scheme + 3;
    const size_t authorityEnd = std::min(url.find(L'/', authorityStart), url.size());
    const size_t at = url.rfind(L'@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    const size_t hostStart = at == std::wstring::npos || at < authorityStart ? authorityStart : at + 1;
    // A bracketed IPv6 address holds colons of its own; the port's colon comes after the bracket.
    const size_t bracket = url[hostStart] == L'[' ? url.find(L']', hostStart) : std::wstring::npos;
    const size_t portSearch = bracket == std::wstring::npos || bracket > authorityEnd ? hostStart : bracket;
    const size_t colon = url.find(L':', portSearch);
    const size_t hostEnd = colon < authorityEnd ? colon : authorityEnd;
    return url.substr(0, hostEnd) + L":" + std::to_wstring(settings.GetTransferPort()) + url.substr(authorityEnd);
}

std::string MaskPassword(std::string_view message, std::string_view password) {
    std::string out;
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find('\n', start);
        end = end == std::string_view::npos ? message.size() : end + 1;
        out += MaskPassLine(message.substr(start, end - start));
        start = end;
    }
    if (!password.empty()) {
        for (size_t found = out.find(password); found != std::string::npos; found = out.find(password, found + 4))
            out.replace(found, password.size(), "****");
    }
    return out;
}

// --- CFtpUpload --------------------------------------------------------------------------------

CFtpUpload::CFtpUpload(const CServerSettings* serverSettings) : serverSettings_(serverSettings) {}

CFtpUpload::~CFtpUpload() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        abort_ = true;
        DropQueueLocked();
    }
    changed_.notify_all();
    if (!worker_.joinable()) return;
    if (worker_.get_id() == boost::this_thread::get_id())
        worker_.detach();  // destroyed by a listener on the worker: it ends after this call
    else
        worker_.join();
}

void CFtpUpload::AddListener(IFtpUploadListener* listener) {
    std::lock_guard guard(listenersLock_);
    CListenerImpl::AddListener(listener);
}

void CFtpUpload::RemoveListener(IFtpUploadListener* listener) {
    std::lock_guard guard(listenersLock_);
    CListenerImpl::RemoveListener(listener);
}

void CFtpUpload::SetServerSettings(const CServerSettings* serverSettings) {
    std::lock_guard guard(lock_);
    serverSettings_ = serverSettings;
}

bool CFtpUpload::Upload(const std::filesystem::path& localPath, bool deleteAfterTransfer) {
    return Hand(localPath, deleteAfterTransfer, true);
}

bool CFtpUpload::Enqueue(const std::filesystem::path& localPath, bool deleteAfterTransfer,
                         std::shared_ptr<CPreviousFileCheck> check) {
    return Hand(localPath, deleteAfterTransfer, false, std::move(check));
}

bool CFtpUpload::Hand(const std::filesystem::path& localPath, bool deleteAfterTransfer, bool onlyWhenIdle,
                      std::shared_ptr<CPreviousFileCheck> check) {
    std::unique_lock guard(lock_);
    if (stopping_ || !serverSettings_) return false;
    if (onlyWhenIdle && (running_ || !queue_.empty())) return false;
    Job job{localPath, deleteAfterTransfer, CServerSettings(), std::move(check)};
    job.settings.CopyFrom(*serverSettings_);
    CAppLog::GetInstance().Print(L"%s Uploading local file %s to remote server %s.\r\n", kTagText,
                                 PathToText(localPath), LoggedAddress(job.settings));
    if (onlyWhenIdle) running_ = true;  // running from the hand-over, as the caller expects
    queue_.push_back(std::move(job));
    if (!worker_.joinable()) {
        try {
            worker_ = boost::thread(&CFtpUpload::WorkerLoop, this);
        } catch (...) {
            queue_.pop_back();
            running_ = false;
            throw;  // the thread library's resource error, to the caller
        }
    }
    guard.unlock();
    changed_.notify_all();
    return true;
}

bool CFtpUpload::IsBusy() const {
    std::lock_guard guard(lock_);
    return workerBusy_ || !queue_.empty();
}

size_t CFtpUpload::QueuedCount() const {
    std::lock_guard guard(lock_);
    return queue_.size();
}

void CFtpUpload::Abort() {
    {
        std::lock_guard guard(lock_);
        DropQueueLocked();
        if (workerBusy_) abort_ = true;
    }
    changed_.notify_all();
}

size_t CFtpUpload::DropQueued() {
    std::lock_guard guard(lock_);
    const size_t dropped = queue_.size();
    DropQueueLocked();
    return dropped;
}

void CFtpUpload::DropQueueLocked() {
    for (const Job& job : queue_) {
        if (!job.deleteAfterTransfer) continue;
        std::error_code ignored;
        std::filesystem::remove(job.localPath, ignored);
    }
    queue_.clear();
}

bool CFtpUpload::WaitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    const auto idle = [this] { return !workerBusy_ && queue_.empty(); };
    if (timeout == std::chrono::milliseconds::max()) {
        changed_.wait(guard, idle);
        return true;
    }
    return changed_.wait_for(guard, timeout, idle);
}

std::wstring CFtpUpload::GetErrorText() const {
    std::lock_guard guard(errorLock_);
    return errorText_;
}

void CFtpUpload::SetErrorText(std::wstring text) {
    std::lock_guard guard(errorLock_);
    errorText_ = std::move(text);
}

void CFtpUpload::WorkerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock guard(lock_);
            changed_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            workerBusy_ = true;
            running_ = true;
            abort_ = false;
        }
        Run(job);
        {
            std::lock_guard guard(lock_);
            workerBusy_ = false;
        }
        changed_.notify_all();
    }
}

void CFtpUpload::Run(const Job& job) {
    {
        std::lock_guard guard(listenersLock_);
        Notify([&job](IFtpUploadListener& l) { l.OnUploadStarted(job.settings); });
    }
    SetErrorText({});
    const int result = Transfer(job);
    resultCode_ = result;
    // Whatever happened: the copy handed over for this transfer is not left behind.
    if (job.deleteAfterTransfer) {
        std::error_code ignored;
        std::filesystem::remove(job.localPath, ignored);
    }
    running_ = false;
    const bool success = result == 0;
    std::lock_guard guard(listenersLock_);
    Notify([&job, success](IFtpUploadListener& l) { l.OnUploadFinished(job.settings, success); });
}

// --- replacing the file on the server -----------------------------------------------------------

namespace {

int Perform(CURL* curl, bool debug) {
    const int result = static_cast<int>(curl_easy_perform(curl));
    if (debug) CAppLog::GetInstance().Print(L"%s CURL easy cleanup\r\n", kTagText);
    curl_easy_cleanup(curl);
    return result;
}

// A name for a file beside `fileName` in its folder that no one else picks: hidden (a dot first),
// the file's own name, a random number and `suffix`.
std::wstring NameBeside(const std::wstring& fileName, const wchar_t* suffix) {
    std::random_device random;
    const unsigned long long number = (static_cast<unsigned long long>(random()) << 32) ^ random();
    return FormatWide(L".%s.%016llx%s", fileName, number, suffix);
}

// Runs `commands` on a connection of its own, after the login: in the target's folder for FTP,
// with paths from the login folder for SFTP. libcurl's result.
int RunCommands(CFtpUpload& uploader, const CServerSettings& target, CTransferSecurity& security,
                const std::vector<std::string>& commands) {
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    CServerSettings folder;
    folder.CopyFrom(target);
    folder.SetFileName({});
    TransferContext context{&uploader, nullptr, ToUtf8(target.GetPassword()), &security};
    context.tidying = true;
    const std::string url = TransferUrl(folder);
    SetCommonOptions(curl, folder, url, target.GetTimeout(), context);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, 0L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
    const CCommandList list(commands);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, list.Get());
    return Perform(curl, target.GetDebugMode());
}

// A transfer that failed may have left its temporary file on the server: it is removed when the
// server lets it be (on a connection of its own, with its own security state so that the
// failure's reason stays the transfer's). A removal that fails is only logged.
void RemoveTemporaryFile(CFtpUpload& uploader, const CServerSettings& target, const std::wstring& temporary) {
    auto& log = CAppLog::GetInstance();
    CTransferSecurity security(target, UserKnownHostsFile());
    const int result = RunCommands(uploader, target, security, {RemoveCommand(target, ToUtf8(temporary))});
    if (result == 0)
        log.Print(L"%s The incomplete file %s was removed from the server\r\n", kTagText, temporary);
    else
        log.PrintWarning(L"%s The incomplete file %s could not be removed from the server. Error %d. %s\r\n", kTagText,
                         temporary, result, CurlText(result));
}

// Some servers refuse to rename a file over one that exists (OpenSSH's SFTP server does; libcurl
// offers no other SFTP rename). Then the old file steps aside under a name of its own, the new one
// takes the name, and the old one is removed. Should the new one not get the name, the old one gets
// it back: the name never holds a part of a file, only for a moment nothing. libcurl's result.
int RenameWithTheOldFileAside(CFtpUpload& uploader, const CServerSettings& target, CTransferSecurity& security,
                              const std::wstring& temporary) {
    auto& log = CAppLog::GetInstance();
    const std::string finalName = ToUtf8(target.GetFileName());
    const std::wstring aside = NameBeside(target.GetFileName(), L".old");
    log.PrintWarning(L"%s The server did not rename %s over %s; the old file is moved aside first\r\n", kTagText,
                     temporary, target.GetFileName());
    int result = RunCommands(uploader, target, security, RenameCommands(target, finalName, ToUtf8(aside)));
    if (result != 0) return result;  // the old file stands as it was
    result = RunCommands(uploader, target, security, RenameCommands(target, ToUtf8(temporary), finalName));
    if (result != 0) {
        CTransferSecurity restoring(target, UserKnownHostsFile());
        if (RunCommands(uploader, target, restoring, RenameCommands(target, ToUtf8(aside), finalName)) != 0)
            log.PrintError(L"%s The previous file could not be given its name back; it is on the server as %s\r\n",
                           kTagText, aside);
        return result;
    }
    CTransferSecurity removing(target, UserKnownHostsFile());
    if (const int removed = RunCommands(uploader, target, removing, {RemoveCommand(target, ToUtf8(aside))});
        removed != 0)
        log.PrintWarning(L"%s The previous file %s could not be removed from the server. Error %d. %s\r\n", kTagText,
                         aside, removed, CurlText(removed));
    return 0;
}

// Sends what the context reads (`size` bytes) with `curl` (which it cleans up) under a temporary
// name in the target's folder and renames it over the target once the server has the whole file,
// so that the file under the target's name is always the old one or the new one, whole; a transfer
// that fails removes its temporary file when it can. libcurl's result.
int SendReplacing(CURL* curl, CFtpUpload& uploader, const CServerSettings& target, CTransferSecurity& security,
                  TransferContext& context, curl_off_t size) {
    const std::wstring temporary = NameBeside(target.GetFileName(), L".part");
    CServerSettings staged;
    staged.CopyFrom(target);
    staged.SetFileName(temporary);
    const std::string url = TransferUrl(staged);
    SetCommonOptions(curl, staged, url, target.GetTimeout(), context);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, size);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, &context);
    // Also while waiting for the server, not only between reads of the file.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
    // Run by libcurl only after the server has confirmed the whole file.
    const CCommandList rename(RenameCommands(target, ToUtf8(temporary), ToUtf8(target.GetFileName())));
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, rename.Get());

    int result = Perform(curl, target.GetDebugMode());
    if (result == CURLE_QUOTE_ERROR) result = RenameWithTheOldFileAside(uploader, target, security, temporary);
    if (result != 0 && context.fileOpenedThere) RemoveTemporaryFile(uploader, target, temporary);
    return result;
}

}  // namespace

int CFtpUpload::Transfer(const Job& job) {
    auto& log = CAppLog::GetInstance();
    const CServerSettings& settings = job.settings;
    const bool debug = settings.GetDebugMode();

    if (const std::wstring problem = settings.FileNameProblem(); !problem.empty()) {
        SetErrorText(Failure(problem));
        log.PrintError(L"%s Not uploaded: the file name %s is not a plain name in the server folder\r\n", kTagText,
                       settings.GetFileName());
        return kNotAttempted;
    }
    const int startup = GetFtpLibraryStartupResult();
    if (startup != 0) {
        SetErrorText(Failure(TranslateText(L"FTP-kirjaston alustus epäonnistui")));
        log.PrintError(L"%s Error %d initializing ftp transfer. %s\r\n", kTagText, startup, CurlText(startup));
        return kNotAttempted;
    }
    if (debug) log.Print(L"%s CURL Easy init\r\n", kTagText);
    CURL* curl = curl_easy_init();
    if (!curl) {
        // (The program this follows released the library's global state here as well; that would
        // pull it from under every other transfer of the process, so it is not done.)
        SetErrorText(Failure(TranslateText(L"Virhe FTP-kirjaston alustuksessa")));
        log.PrintError(L"%s Failed to retrieve ftp transfer handle\r\n", kTagText);
        return kNotAttempted;
    }

    int result = kNotAttempted;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(job.localPath, error);
    CTransferSecurity security(settings, UserKnownHostsFile());
    TransferContext context{this, nullptr, ToUtf8(settings.GetPassword()), &security};
    std::wstring certificateProblem;
    std::wstring certificateLog;
    if (!error && !security.CheckTrustedCertificate(certificateProblem, certificateLog)) {
        SetErrorText(Failure(certificateProblem));
        log.PrintError(L"%s %s\r\n", kTagText, certificateLog);
    } else if (!error) {
        context.file = std::fopen(job.localPath.c_str(), "rb");
        if (!context.file) error = std::error_code(errno, std::generic_category());
    }
    if (error) {
        SetErrorText(Failure(SystemText(error)));
        log.Print(L"%s Failed to determine local filesize. %s\r\n", kTagText, SystemText(error));
    } else if (context.file && job.check && !job.check->IsDone() && (result = KeepPreviousFile(job, security)) != 0) {
        // The file on the server was not kept: it is not replaced either.
    } else if (context.file) {
        log.Print(L"%s Performing upload\r\n", kTagText);
        result = SendReplacing(std::exchange(curl, nullptr), *this, settings, security, context,
                               static_cast<curl_off_t>(size));
        if (result != 0) {
            if (result == kAborted)
                SetErrorText(Failure(TranslateText(L"Lataus peruutettu")));
            else if (result == CURLE_QUOTE_ERROR)
                SetErrorText(FormatWide(L"%s. %s: %d. %s", UploadFailed(), TranslateText(L"Virhe"), result,
                                        TranslateText(L"Palvelin ei antanut nimetä ladattua tiedostoa sen omalle "
                                                      L"nimelle; vanha tiedosto jäi palvelimelle")));
            else
                SetErrorText(FormatWide(L"%s. %s: %d. %s", UploadFailed(), TranslateText(L"Virhe"), result,
                                        security.FailureReason(result)));
            log.PrintError(L"%s Error %d uploading file. %s\r\n", kTagText, result, CurlText(result));
            LogFailureDetail(security, result);
        } else {
            log.Print(L"%s File successfully uploaded\r\n", kTagText);
            LogPlainFallback(settings, security);
        }
        std::fclose(context.file);
        context.file = nullptr;
    }
    if (context.file) std::fclose(context.file);
    if (curl) {
        if (debug) log.Print(L"%s CURL easy cleanup\r\n", kTagText);
        curl_easy_cleanup(curl);
    }
    return result;
}

// --- keeping the file on the server -------------------------------------------------------------

namespace {

// The bytes received by a download, up to what a results file could be.
struct Received {
    CFtpUpload* uploader = nullptr;
    std::string bytes;
};
constexpr size_t kLargestKeptFile = 64u * 1024 * 1024;

size_t WriteCallback(char* data, size_t size, size_t count, void* context) {
    auto* received = static_cast<Received*>(context);
    if (received->uploader->IsAbortRequested() || received->bytes.size() + size * count > kLargestKeptFile) return 0;
    received->bytes.append(data, size * count);
    return size * count;
}

// Downloads the file the settings name into `bytes`; libcurl's result (CURLE_REMOTE_FILE_NOT_FOUND
// when there is none).
int Download(CFtpUpload& uploader, const CServerSettings& settings, CTransferSecurity& security, std::string& bytes) {
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    TransferContext context{&uploader, nullptr, ToUtf8(settings.GetPassword()), &security};
    const std::string url = TransferUrl(settings);
    SetCommonOptions(curl, settings, url, settings.GetTimeout(), context);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    Received received{&uploader, {}};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    const int result = Perform(curl, settings.GetDebugMode());
    bytes = std::move(received.bytes);
    return result;
}

// Sends `bytes` as the file the settings name (through a temporary name, as every upload);
// libcurl's result.
int UploadBytes(CFtpUpload& uploader, const CServerSettings& settings, CTransferSecurity& security,
                const std::string& bytes) {
    CURL* curl = curl_easy_init();
    if (!curl) return CURLE_FAILED_INIT;
    std::FILE* file = ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!file && !bytes.empty()) {
        curl_easy_cleanup(curl);
        return CURLE_READ_ERROR;
    }
    TransferContext context{&uploader, file, ToUtf8(settings.GetPassword()), &security};
    const int result =
        SendReplacing(curl, uploader, settings, security, context, static_cast<curl_off_t>(bytes.size()));
    if (file) std::fclose(file);
    return result;
}

}  // namespace

int CFtpUpload::KeepPreviousFile(const Job& job, CTransferSecurity& security) {
    auto& log = CAppLog::GetInstance();
    const auto fail = [&](int code, const std::wstring& why) {
        SetErrorText(FormatWide(
            L"%s. %s", TranslateText(L"Edellisen tiimipelin tulossivua ei voitu säilyttää palvelimella"), why));
        log.PrintError(L"%s Could not keep the previous file on the server: %s\r\n", kTagText,
                       code == kNotAttempted ? why : CurlText(code));
        return code;
    };
    std::string previous;
    int code = Download(*this, job.settings, security, previous);
    if (code == CURLE_REMOTE_FILE_NOT_FOUND) {
        job.check->SetDone();
        return 0;
    }
    if (code != 0) return fail(code, security.FailureReason(code));

    const std::wstring fileName = job.settings.GetFileName();
    for (unsigned attempt = 1; attempt <= job.check->Attempts(); ++attempt) {
        const std::wstring name = job.check->NameToKeep(previous, fileName, attempt);
        if (name.empty()) break;
        CServerSettings dated;
        dated.CopyFrom(job.settings);
        dated.SetFileName(name);
        std::string there;
        code = Download(*this, dated, security, there);
        if (code == CURLE_REMOTE_FILE_NOT_FOUND) {
            code = UploadBytes(*this, dated, security, previous);
            if (code != 0) return fail(code, security.FailureReason(code));
            log.Print(L"%s The previous file on the server was kept as %s\r\n", kTagText, LoggedUrl(dated.GetURL()));
            break;
        }
        if (code != 0) return fail(code, security.FailureReason(code));
        if (there == previous) {
            log.Print(L"%s The previous file on the server was kept before as %s\r\n", kTagText,
                      LoggedUrl(dated.GetURL()));
            break;
        }
        if (attempt == job.check->Attempts()) return fail(kNotAttempted, L"Every dated name on the server is taken");
    }
    job.check->SetDone();
    return 0;
}

// --- the connection test -----------------------------------------------------------------------

bool TestConnection(const CServerSettings& settings, IFtpTestReporter& reporter) {
    if (Trim(settings.GetHost()).empty()) {
        reporter.ShowError(TranslateText(L"Palvelimen osoitetta ei ole määritetty"));
        return false;
    }
    if (Trim(settings.GetFileName()).empty()) {
        reporter.ShowError(TranslateText(L"Tiedoston nimeä ei ole määritetty"));
        return false;
    }
    if (const std::wstring problem = settings.FileNameProblem(); !problem.empty()) {
        reporter.ShowError(problem);
        return false;
    }
    CURL* curl = GetFtpLibraryStartupResult() == 0 ? curl_easy_init() : nullptr;
    if (!curl) {
        reporter.ShowError(TranslateText(L"FTP-kirjaston alustaminen epäonnistui"));
        return false;
    }

    std::error_code error;
    CTempFileGuard testFile(CreatePrivateTempFile("TMP", "", "Norvalo testfile", error));
    CServerSettings target;
    target.CopyFrom(settings);
    CTransferSecurity security(target, UserKnownHostsFile());
    TransferContext context{nullptr, nullptr, ToUtf8(settings.GetPassword()), &security};
    if (!error) {
        context.file = std::fopen(testFile.Path().c_str(), "rb");
        if (!context.file) error = std::error_code(errno, std::generic_category());
    }
    if (error) {
        curl_easy_cleanup(curl);
        reporter.ShowError(FormatWide(L"%s!!!\n%s", TranslateText(L"Testitiedostoon kirjoittaminen epäonnistui"),
                                      SystemText(error)));
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(testFile.Path(), error);
    if (error) {
        std::fclose(context.file);
        curl_easy_cleanup(curl);
        reporter.ShowError(FormatWide(L"%s!!!\n%s", TranslateText(L"Testitiedoston koon lukeminen epäonnistui"),
                                      SystemText(error)));
        return false;
    }

    if (std::wstring problem, logText; !security.CheckTrustedCertificate(problem, logText)) {
        std::fclose(context.file);
        curl_easy_cleanup(curl);
        CAppLog::GetInstance().PrintError(L"%s %s\r\n", kTagText, logText);
        reporter.ShowError(
            FormatWide(L"%s!!!\n%s", TranslateText(L"Yhteyden muodostaminen palvelimeen epäonnistui"), problem));
        return false;
    }

    const std::wstring name = PathToText(testFile.Path().filename());
    target.SetFileName(name);
    const std::string url = TransferUrl(target);
    SetCommonOptions(curl, target, url, std::min(settings.GetTimeout(), kMaxTestTimeout), context);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, PlainRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &context);
    // The server deletes the test file as soon as it has it.
    const std::string deleteCommand = RemoveCommand(target, ToUtf8(name));
    curl_slist* commands = curl_slist_append(nullptr, deleteCommand.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands);

    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(commands);
    std::fclose(context.file);
    curl_easy_cleanup(curl);
    testFile.Remove();

    if (result != CURLE_OK) {
        LogFailureDetail(security, result);
        reporter.ShowError(FormatWide(L"%s!!!\n%s", TranslateText(L"Yhteyden muodostaminen palvelimeen epäonnistui"),
                                      security.FailureReason(result)));
        return false;
    }
    // Which protection carried the password: a plain connection is a warning, not good news.
    const UsedProtection used = security.Used();
    const std::wstring text =
        FormatWide(L"%s\n%s", TranslateText(L"Yhteys palvelimeen muodostettu"), UsedProtectionText(used));
    if (used == UsedProtection::PlainFtp) {
        LogPlainFallback(target, security);
        reporter.ShowWarning(text);
    } else {
        reporter.ShowInformation(text);
    }
    return true;
}

}  // namespace norvalo
