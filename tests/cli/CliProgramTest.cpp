// norvalo-cli as a new user and a careless one meet it: the program itself, run under LANG=C, with
// file names beyond ASCII, files that are no plain files, outputs that are its own inputs, links,
// read-only files and folders, a full disk and an output that cannot be written. For each: the exit
// code, what standard error says, and that nothing the user had is lost or changed.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LogGenerator.h"
#include "cli/CliMain.h"
#include "support/PlaylogBuilder.h"
#include "support/SmallTmpfs.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using namespace std::chrono_literals;
using test::ReadFile;
using ::testing::HasSubstr;
using ::testing::Not;

// What one run left behind, filled by FinishProgram. status is the exit code, or 128 plus the
// signal number for a run ended by a signal, as a shell reports it. out stays empty when the run's
// standard output went to RunOptions::output instead of the captured file.
struct Outcome {
    int status = -1;  // -1: still running when the time was up (then killed)
    std::string out;
    std::string err;
};

// How one run is set up. folder must be set before StartProgram; the fixture's Run sets it. The
// defaults give a run with /dev/null as input, the test's own user and a 20 second limit.
struct RunOptions {
    std::filesystem::path folder;             // the working folder; also holds the captured output
    std::filesystem::path output;             // standard output goes here instead of a file of ours
    int input = -1;                           // standard input, else /dev/null
    bool unprivileged = false;                // as "nobody" when this process is root
    std::chrono::milliseconds timeout = 20s;  // a program still running then is a hang
    std::filesystem::path program = NORVALO_CLI_PROGRAM;  // a copy elsewhere has its log beside it
};

// StartProgram writes standard output to this path and FinishProgram reads it back from the same
// path. The hidden ".stdout" is used unless output names another path, such as /dev/full.
std::filesystem::path OutputFile(const RunOptions& options) {
    return options.output.empty() ? options.folder / ".stdout" : options.output;
}
// Standard error is always captured in the working folder, even when standard output is
// redirected, so every run's messages can be checked.
std::filesystem::path ErrorFile(const RunOptions& options) { return options.folder / ".stderr"; }

// Starts the program in the C locale with an environment of its own.
pid_t StartProgram(const std::vector<std::string>& args, const RunOptions& options) {
    // Every string and pointer array is built before fork. Between fork and execve the child then
    // only makes system calls and allocates nothing.
    const auto outFile = OutputFile(options);
    const auto errFile = ErrorFile(options);
    // HOME and both XDG folders point into the test's folder, so anything the program keeps under
    // them stays there and is removed with it.
    const std::string home = "HOME=" + options.folder.string();
    const std::string state = "XDG_STATE_HOME=" + (options.folder / ".state").string();
    const std::string config = "XDG_CONFIG_HOME=" + (options.folder / ".config").string();
    // argv[0] is the program's path; execve also takes it as the file to run.
    std::vector<std::string> arguments = {options.program.string()};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Each pointer comes from data() of a string in arguments. The pointers stay valid only
    // because arguments is not changed after this loop.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // This environment replaces the test's own entirely. LANG=C and LC_ALL=C take away any UTF-8
    // locale, so the non-ASCII file names must work without one.
    std::vector<std::string> environment = {"LANG=C", "LC_ALL=C", "PATH=/usr/bin:/bin", home, state, config};
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        // A descriptor passed in as input is inherited across fork; otherwise the child opens
        // /dev/null for itself.
        const int in = options.input >= 0 ? options.input : ::open("/dev/null", O_RDONLY);
        // O_TRUNC empties the capture of any earlier run. For /dev/full the open succeeds and only
        // the program's writes fail, with ENOSPC.
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // Exit code 126 marks a failure to set up the child's descriptors or folder, and 127 a
        // failed execve. Both differ from the 0, 1 and 2 the tests expect, so they show up as
        // failed checks.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        // chdir comes after the captures are opened. Relative names in a test's arguments, such as
        // "tulokset.html", resolve against the test's folder.
        if (::chdir(options.folder.c_str()) != 0) ::_exit(126);
        // The order is needed: supplementary groups and the group are dropped while the process is
        // still root, because after setuid it could no longer change them. The uid is changed
        // last. A failure to drop ends the child instead of running it as root.
        if (options.unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent returns at once. The caller must pass the pid to FinishProgram, which reaps the
    // child and collects what it wrote.
    return child;
}

// Waits for the program's end; one still running when the time is up is killed.
Outcome FinishProgram(pid_t child, const RunOptions& options) {
    // The child is polled with WNOHANG every 5 ms rather than waited for in a blocking call, so
    // the deadline can be kept.
    Outcome outcome;
    const auto end = std::chrono::steady_clock::now() + options.timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            // For example, a run killed by SIGKILL gives 128 + 9 = 137. That is the value the kill
            // test expects with 128 + SIGKILL.
            outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Past the deadline the child is killed and then reaped with a blocking waitpid, so no
        // zombie is left. status keeps its -1.
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    // The captured files are read only after the child has ended, so everything it wrote is there.
    // With a redirected output there is nothing of ours to read, and out stays empty.
    if (options.output.empty()) outcome.out = ReadFile(OutputFile(options));
    outcome.err = ReadFile(ErrorFile(options));
    return outcome;
}

// Starts the program and blocks until it ends or its time is up.
Outcome RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
    return FinishProgram(StartProgram(args, options), options);
}

// Only the first occurrence is replaced. If from is absent, the text comes back unchanged, so a
// setting the caller meant to change keeps its shipped value.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A log of three network games between ICE and OWL, the shipped settings naming both teams, and the
// shipped style sheet, in a folder whose name holds ä, ö, å, a blank and a character past the BMP.
class CliProgramTest : public ::testing::Test {
protected:
    // The log, style sheet and settings are written under kPlace, so every path the tests pass
    // holds non-ASCII bytes and blanks.
    CliProgramTest() {
        test::PlaylogBuilder log;
        log.SessionStart();
        log.NetworkGameBetween("[ICE]Pekka", 900, "[OWL]Matti", 400);
        log.NetworkGameBetween("[OWL]Matti", 800, "[ICE]Pekka", 700);
        log.NetworkGameBetween("[ICE]Pekka", 600, "[OWL]Matti", 500);
        log.SessionEnd(120, 3);
        logText = log.Text();
        // The style sheet must exist before ShippedSettings runs, because that function writes
        // css's path into the settings text.
        logPath = folder.Write(kPlace + "playlog \xC3\xA4.txt", logText);
        css = folder.Write(kPlace + "tyyli \xC3\xA5.css", ReadFile(test::SourceTreePath("data/data/teamlaystyles.css")));
        settingsText = ShippedSettings(true);
        settingsPath = folder.Write(kPlace + "liiga \xC3\xB6.settings", settingsText);
        ::chmod(folder.Path().c_str(), 0755);  // an ordinary user may come in
    }

    // Reads the shipped settings from the source tree. withTeams fills the empty team list with
    // ICE and OWL. The style sheet reference is always pointed at the fixture's copy, so the
    // settings work from any working folder.
    std::string ShippedSettings(bool withTeams) const {
        std::string text = ReadFile(test::SourceTreePath("data/Norvalo.settings"));
        if (withTeams)
            text = Replaced(text, "<teamnames/>", "<teamnames><teamname>ICE</teamname><teamname>OWL</teamname></teamnames>");
        return Replaced(text, "./data/teamlaystyles.css", css.string());
    }

    // options is taken by value, so the fixture's folder always replaces any folder the caller
    // set.
    Outcome Run(const std::vector<std::string>& args, RunOptions options = {}) const {
        options.folder = folder.Path();
        return RunProgram(args, options);
    }

    // An absolute path under the non-ASCII subfolder. Its folder already exists because the
    // constructor wrote files into it.
    std::string Place(const std::string& name) const { return (folder.Path() / (kPlace + name)).string(); }

    // The trailing slash lets the name be put straight in front of a file name, as in kPlace +
    // "playlog ä.txt".
    static inline const std::string kPlace = "\xC3\xA4 \xC3\xB6 \xC3\xA5 \xF0\x9D\x84\x9E/";  // "ä ö å 𝄞/"
    test::TempFolder folder;
    // Kept so tests can check afterwards that the log on disk is byte for byte what was written.
    std::string logText;
    std::filesystem::path logPath;
    std::filesystem::path css;
    // Kept for the same comparison on the settings file after runs that must not change it.
    std::string settingsText;
    std::filesystem::path settingsPath;
};

// Each case runs the real program under LANG=C with non-ASCII paths. It must succeed, print its
// expected text and say nothing on standard error.
TEST_F(CliProgramTest, EveryCommandThatReadsALogTakesAnyFileNameUnderTheCLocale) {
    const std::string log = logPath.string();
    const std::string settings = settingsPath.string();
    const struct {
        std::vector<std::string> args;
        std::string expected;  // in standard output
    } cases[] = {
        {{"parse", log}, "Competitions: 3"},
        {{"parse", "--json", log}, "\"ok\":true"},
        {{"standings", "--settings", settings, "--json", log}, "\"games\":3"},
        {{"export", "--settings", settings, "--html", Place("tulokset \xF0\x9F\x90\x9F.html"), log}, "tulokset"},
        {{"export", "--settings", settings, "--ods", Place("tulokset \xC3\xA4.ods"), log}, "tulokset"},
        {{"settings", "show", settings}, "teamplaycss"},
    };
    for (const auto& c : cases) {
        // The trace names the command and its first argument, so a failing case can be told apart.
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const auto result = Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_THAT(result.out, HasSubstr(c.expected));
        EXPECT_EQ(result.err, "");
    }
    // The HTML page writes ä as the reference &#xE4; and its blanks as &nbsp;. The text checked is
    // the count of three games from the fixture's log.
    EXPECT_THAT(ReadFile(Place("tulokset \xF0\x9F\x90\x9F.html")), HasSubstr("Pelej&#xE4;&nbsp;pelattu:&nbsp;3"));
    // An ODS file is a ZIP archive, and every ZIP archive starts with the bytes "PK".
    EXPECT_EQ(ReadFile(Place("tulokset \xC3\xA4.ods")).substr(0, 2), "PK");
}

// The program leaves a parse's records to the end of the process instead of freeing them; what it
// prints on both of its outputs is what the command prints in process, where everything is freed,
// for a log large enough to be read ahead and for one that fails half way.
TEST_F(CliProgramTest, TheProgramsParsePrintsWhatTheCommandPrints) {
    // A fixed seed makes both generated logs the same on every run. 3 MiB makes the large one far
    // bigger than one read.
    loggen::LogGenOptions options;
    options.seed = 7;
    options.targetBytes = 3 * 1024 * 1024;
    const auto large = folder.Write("large.txt", loggen::GenerateLog(options));
    // The same options plus structural faults give a log whose parse fails; the test expects exit
    // code 1 for it.
    options.structuralFaults = true;
    const auto faulty = folder.Write("faulty.txt", loggen::GenerateLog(options));
    for (const auto& log : {large, faulty}) {
        // All four combinations of --safe and --json are run for both logs: eight comparisons in
        // all.
        for (const std::vector<std::string>& flags : std::vector<std::vector<std::string>>{{}, {"--safe"}, {"--json"}, {"--safe", "--json"}}) {
            std::vector<std::string> args = {"parse"};
            args.insert(args.end(), flags.begin(), flags.end());
            args.push_back(log.string());
            SCOPED_TRACE(log.filename().string() + " " + ::testing::PrintToString(flags));
            std::istringstream in;
            std::ostringstream out;
            std::ostringstream err;
            // RunCli runs the same command inside this process with an empty standard input. Its
            // exit code and both outputs are the reference the program must match exactly.
            const int status = RunCli(args, in, out, err);
            EXPECT_EQ(status, log == faulty ? 1 : 0);
            const auto program = Run(args);
            EXPECT_EQ(program.status, status);
            EXPECT_EQ(program.out, out.str());
            EXPECT_EQ(program.err, err.str());
        }
    }
}

// The team play follows the log by its name and writes its results file under a name of the same
// kind when it is stopped.
TEST_F(CliProgramTest, TheTeamPlayFollowsALogAndWritesResultsUnderAnyFileName) {
    // The results file of the team play also gets a non-ASCII name under kPlace.
    const std::string target = Place("tilanne \xC3\xA4.html");
    std::string text = Replaced(settingsText, "<save>false</save>", "<save>true</save>");
    text = Replaced(text, "<targetfile/>", "<targetfile>" + target + "</targetfile>");
    const auto settings = folder.Write(kPlace + "ilta \xC3\xA5.settings", text);

    RunOptions options;
    options.folder = folder.Path();
    // 30 seconds leaves time for the program to stop after the 20 second wait for its start.
    options.timeout = 30s;
    const pid_t program = StartProgram({"teamplay", "--settings", settings.string(), logPath.string()}, options);
    ASSERT_GT(program, 0);
    // The program is stopped as a user stops it, once it has started.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (ReadFile(OutputFile(options)).find("Team play started") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ::kill(program, SIGINT);
    const auto result = FinishProgram(program, options);
    EXPECT_THAT(result.out, HasSubstr("Team play started"));
    // A team play stopped by SIGINT must still end with exit code 0 and write its results.
    EXPECT_EQ(result.status, 0) << result.err;
    // "</html>" is written only near the end of a page, so finding it shows the page was written
    // to its end.
    EXPECT_THAT(ReadFile(target), HasSubstr("</html>"));
    EXPECT_THAT(result.err, Not(HasSubstr("filesystem error")));
}

TEST_F(CliProgramTest, AnOutputThatCannotBeWrittenFailsTheRun) {
    // Where there is no /dev/full, the test cannot make every write fail, so it is skipped.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The help and version cases print little. Their failed writes must be noticed as well, not
    // only those of a long JSON output.
    const std::vector<std::vector<std::string>> cases = {
        {"parse", "--json", logPath.string()},  // far more than one buffer
        {"standings", "--settings", settingsPath.string(), "--json", logPath.string()},
        {"settings", "show", settingsPath.string()},
        {"parse", "--help"},
        {"--version"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + " " + args.back());
        RunOptions options;
        options.output = "/dev/full";
        const auto result = Run(args, options);
        EXPECT_EQ(result.status, 1);
        // Every case ends with the same single line, with the system's reason for ENOSPC in the C
        // locale.
        EXPECT_EQ(result.err, "norvalo-cli: standard output could not be written: No space left on device\n");
    }
}

TEST_F(CliProgramTest, EveryCommandHasItsHelpAndTheProgramItsVersion) {
    // Each name and flag is copied into a std::string so it can be joined with + for the trace and
    // the expected text.
    for (const std::string command : {"parse", "settings", "standings", "export", "teamplay", "upload", "ftp-test",
                                      "screenshot"}) {
        for (const std::string flag : {"--help", "-h"}) {
            SCOPED_TRACE(command + " " + flag);
            // Help wins wherever it stands among the options, even after a file name.
            const auto result = Run({command, "--settings", "x.settings", flag});
            EXPECT_EQ(result.status, 0);
            // rfind(..., 0) == 0 checks that the output starts with the usage line.
            EXPECT_EQ(result.out.rfind("usage: norvalo-cli " + command, 0), 0u) << result.out;
            EXPECT_THAT(result.out, HasSubstr("\noptions:\n"));
            EXPECT_THAT(result.out, HasSubstr("\nexample:\n  norvalo-cli " + command));
            EXPECT_EQ(result.err, "");
        }
    }
    const auto version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // MatchesRegex must match the whole output, so the output must be exactly one line with three
    // numbers.
    EXPECT_THAT(version.out, ::testing::MatchesRegex("norvalo-cli [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    EXPECT_EQ(Run({"--help"}).status, 0);
}

// Options end at "--": after it a file may be called "-h" or "--json"; bad usage says so in one way.
TEST_F(CliProgramTest, DoubleDashEndsTheOptionsAndBadUsageHasOnePrefix) {
    // The relative names resolve in the working folder, where StartProgram's chdir puts the
    // program.
    folder.Write("-h", logText);
    folder.Write("--json", logText);
    for (const std::string name : {"-h", "--json"}) {
        const auto result = Run({"parse", "--", name});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_THAT(result.out, HasSubstr("Competitions: 3"));
    }
    // Each message must be followed at once by the usage line of its command.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } usage[] = {
        {{"parse", "--bogus", "x"}, "norvalo-cli parse: unknown option '--bogus'\n"},
        {{"parse", "-x", "x"}, "norvalo-cli parse: unknown option '-x'\n"},
        {{"standings", logPath.string()}, "norvalo-cli standings: --settings FILE is needed\n"},
        {{"export", "--settings", "a", "--first", "x", "b"}, "norvalo-cli export: --first needs a whole number, not 'x'\n"},
        {{"teamplay", "--settings", "a", "--count", "2", "b"}, "norvalo-cli teamplay: --count goes with --from-entry\n"},
        {{"settings", "list"}, "norvalo-cli settings: unknown action 'list'\n"},
        {{"upload", "a", "b"}, "norvalo-cli upload: unexpected argument 'b'\n"},
        {{"screenshot", "--now"}, "norvalo-cli screenshot: unexpected argument '--now'\n"},
    };
    for (const auto& c : usage) {
        const auto result = Run(c.args);
        // Bad usage gives exit code 2, which is kept apart from exit code 1 for a failed run.
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_EQ(result.err.rfind(c.message + "usage: norvalo-cli " + c.args.front(), 0), 0u) << result.err;
    }
}

// A named pipe would block the program for ever; "-" and a pipe on standard input are no log.
TEST_F(CliProgramTest, WhatIsNoPlainFileIsRefusedAtOnceWithAClearMessage) {
    // The named pipe is made in the test's folder and is removed with it.
    const auto pipe = folder.Path() / "putki";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string log = logPath.string();
    const std::string settings = settingsPath.string();
    // The tail every refusal of the pipe ends with; the commands differ only in the prefix.
    const std::string named = pipe.string() + ": cannot be read: Is a named pipe, not a regular file\n";
    // The settings commands put this heading before the reason when the settings cannot be loaded.
    const std::string settingsHeading = "Ohjelman asetusten lataus ep\xC3\xA4onnistui!!!\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"parse", pipe.string()}, 1, "norvalo-cli parse: " + named},
        {{"standings", "--settings", settings, pipe.string()}, 1, "norvalo-cli standings: " + named},
        {{"export", "--settings", settings, "--ods", "a.ods", pipe.string()}, 1, "norvalo-cli export: " + named},
        {{"teamplay", "--settings", settings, pipe.string()}, 1, "norvalo-cli teamplay: " + named},
        {{"settings", "show", pipe.string()}, 1, "norvalo-cli settings: " + settingsHeading + named},
        {{"standings", "--settings", pipe.string(), log}, 1, "norvalo-cli standings: " + settingsHeading + named},
        {{"export", "--settings", settings, "--html", pipe.string(), log}, 1,
         "norvalo-cli export: the results file " + pipe.string() +
             " cannot be replaced: Is a named pipe, not a regular file\n"},
        {{"export", "--settings", settings, "--html", "/dev/null", log}, 1,
         "norvalo-cli export: the results file /dev/null cannot be replaced: Is a device, not a regular file\n"},
        {{"parse", folder.Path().string()}, 1, "norvalo-cli parse: " + folder.Path().string() + ": cannot be read: Is a directory\n"},
        {{"parse", "-"}, 2, "norvalo-cli parse: '-' cannot stand for standard input or output: give the log as a file name"},
        {{"export", "--settings", settings, "--html", "-", log}, 2, "norvalo-cli export: '-' cannot stand for standard"},
        {{"settings", "rewrite", "-"}, 2, "norvalo-cli settings: '-' cannot stand for standard"},
    };
    // Only the start of standard error is compared, so the three '-' cases can give just a prefix
    // of their message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto result = Run(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
    }
    // /dev/stdin is what standard input is: here a pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    RunOptions fromPipe;
    fromPipe.input = fds[0];
    const auto piped = Run({"parse", "/dev/stdin"}, fromPipe);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "norvalo-cli parse: /dev/stdin: cannot be read: Is a named pipe, not a regular file\n");
}

// Compared as files, not as names: a link or a hard link to the log is the log.
TEST_F(CliProgramTest, AnOutputThatIsOneOfTheInputsIsRefusedAndTheInputKept) {
    const std::string log = logPath.string();
    const std::string settings = settingsPath.string();
    // Both names point to the log's own file, and neither has the log's name. Only a check of the
    // files themselves, not of their names, finds the match.
    std::filesystem::create_symlink(logPath, folder.Path() / "linkki.html");
    std::filesystem::create_hard_link(logPath, folder.Path() / "kova.html");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"export", "--settings", settings, "--html", log, log}, "is the log " + log + " itself"},
        {{"export", "--settings", settings, "--html", "linkki.html", log}, "is the log " + log + " itself"},
        {{"export", "--settings", settings, "--ods", "kova.html", log}, "is the log " + log + " itself"},
        {{"export", "--settings", settings, "--ods", settings, log}, "is the settings file " + settings + " itself"},
        {{"export", "--settings", settings, "--html", css.string(), log}, "is the style sheet " + css.string() + " itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto result = Run(c.args);
        EXPECT_EQ(result.status, 1);
        // Each refusal ends with the same note that nothing was written.
        EXPECT_THAT(result.err, HasSubstr(c.message + "; nothing was written\n"));
        // Checked after every case, so one run that overwrote an input is caught at once.
        EXPECT_EQ(ReadFile(logPath), logText);
        EXPECT_EQ(ReadFile(settingsPath), settingsText);
    }
    // The team play's own results file is checked the same way before it starts.
    std::string text = Replaced(settingsText, "<save>false</save>", "<save>true</save>");
    text = Replaced(text, "<targetfile/>", "<targetfile>" + (folder.Path() / "kova.html").string() + "</targetfile>");
    const auto teamPlaySettings = folder.Write("ilta.settings", text);
    const auto teamPlay = Run({"teamplay", "--settings", teamPlaySettings.string(), log});
    EXPECT_EQ(teamPlay.status, 1);
    EXPECT_THAT(teamPlay.err, HasSubstr("is the log " + log + " itself"));
    EXPECT_EQ(ReadFile(logPath), logText);
}

// One rule for every file the program replaces: through a link the file is replaced and the link
// kept; a read-only file is refused and kept.
TEST_F(CliProgramTest, EveryReplacedFileFollowsLinksAndRefusesReadOnlyFiles) {
    const std::string log = logPath.string();
    const std::string settings = settingsPath.string();
    // The real file starts as "vanha". Both export links point to it, so each case checks only how
    // the file now starts.
    const auto real = folder.Write("oikeat/tulokset", "vanha");
    const auto realSettings = folder.Write("oikeat/asetukset.settings", settingsText);
    // Links with relative names whose targets lie in another folder, "oikeat".
    std::filesystem::create_symlink(real, folder.Path() / "tulokset.html");
    std::filesystem::create_symlink(real, folder.Path() / "tulokset.ods");
    std::filesystem::create_symlink(realSettings, folder.Path() / "linkki.settings");
    const struct {
        std::vector<std::string> args;
        std::filesystem::path link;
        std::filesystem::path file;
        std::string content;  // what the replaced file starts with
    } throughLinks[] = {
        {{"export", "--settings", settings, "--html", "tulokset.html", log}, "tulokset.html", real, "<!DOCTYPE html"},
        {{"export", "--settings", settings, "--ods", "tulokset.ods", log}, "tulokset.ods", real, "PK"},
        {{"settings", "rewrite", "linkki.settings"}, "linkki.settings", realSettings, "<?xml"},
    };
    for (const auto& c : throughLinks) {
        SCOPED_TRACE(c.args[1]);
        const auto result = Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        // The link must still be a link afterwards: the file behind it was replaced, not the link
        // by a regular file.
        EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / c.link));
        EXPECT_EQ(ReadFile(c.file).rfind(c.content, 0), 0u);
    }

    const auto readOnly = folder.Write("lukittu.html", "vanha");
    const auto readOnlySettings = folder.Write("lukittu.settings", settingsText);
    // Mode 0444 leaves no write bit even for the owner. The run must refuse the file by its mode,
    // also when the test runs as root, who could write it anyway.
    for (const auto& file : {readOnly, readOnlySettings}) ::chmod(file.c_str(), 0444);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } readOnlyCases[] = {
        {{"export", "--settings", settings, "--html", "lukittu.html", log},
         "norvalo-cli export: the results file lukittu.html cannot be replaced: The file is read-only\n"},
        {{"export", "--settings", settings, "--ods", "lukittu.html", log},
         "norvalo-cli export: the results file lukittu.html cannot be replaced: The file is read-only\n"},
        {{"settings", "rewrite", "lukittu.settings"},
         "norvalo-cli settings: Ohjelman asetusten tallennus ep\xC3\xA4onnistui!!!\nlukittu.settings: The file is read-only\n"},
    };
    for (const auto& c : readOnlyCases) {
        const auto result = Run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message);
    }
    // Both read-only files keep their contents after all three refusals.
    EXPECT_EQ(ReadFile(readOnly), "vanha");
    EXPECT_EQ(ReadFile(readOnlySettings), settingsText);
}

// Permissions as an ordinary user meets them (root passes them by).
TEST_F(CliProgramTest, AsAnOrdinaryUserReadOnlyFoldersAndFilesOfOthersAreRefused) {
    // Files the test writes belong to the user running it, so they belong to another user only
    // when the test runs as root and the program as nobody.
    if (::geteuid() != 0) GTEST_SKIP() << "the files must belong to another user: run as root to test this";
    const std::string log = logPath.string();
    std::filesystem::create_directory(folder.Path() / "lukittu");
    ::chmod((folder.Path() / "lukittu").c_str(), 0555);
    // Anyone may create files in this folder, but the files written into it below belong to root.
    std::filesystem::create_directory(folder.Path() / "yhteinen");
    ::chmod((folder.Path() / "yhteinen").c_str(), 0777);
    const auto others = folder.Write("yhteinen/tulokset.html", "vanha");
    const auto othersSettings = folder.Write("yhteinen/muiden.settings", settingsText);
    // With mode 0600 only root can read this settings file; nobody's attempt must fail with
    // EACCES.
    const auto secret = folder.Write("salainen.settings", settingsText);
    ::chmod(secret.c_str(), 0600);
    ::chmod((folder.Path() / kPlace).c_str(), 0755);
    ::chmod(settingsPath.c_str(), 0644);
    ::chmod(logPath.c_str(), 0644);
    const std::string settings = settingsPath.string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"export", "--settings", settings, "--html", "lukittu/tulokset.html", log},
         "norvalo-cli export: the results file lukittu/tulokset.html was not written: Unable to write file: Permission denied\n"},
        {{"export", "--settings", settings, "--html", "yhteinen/tulokset.html", log},
         "norvalo-cli export: the results file yhteinen/tulokset.html cannot be replaced: The file is read-only\n"},
        {{"settings", "rewrite", "yhteinen/muiden.settings"},
         "norvalo-cli settings: Ohjelman asetusten tallennus ep\xC3\xA4onnistui!!!\nyhteinen/muiden.settings: The file is read-only\n"},
        {{"settings", "show", "salainen.settings"},
         "norvalo-cli settings: Ohjelman asetusten lataus ep\xC3\xA4onnistui!!!\nsalainen.settings: cannot be read: Permission denied\n"},
    };
    for (const auto& c : cases) {
        RunOptions options;
        // Each case drops to nobody in the child, after the folders were prepared as root.
        options.unprivileged = true;
        const auto result = Run(c.args, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message);
    }
    EXPECT_EQ(ReadFile(others), "vanha");
    EXPECT_EQ(ReadFile(othersSettings), settingsText);
    // A failed write to the locked folder must not leave a file behind in it, such as a
    // half-written results file.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "lukittu"));
}

// Runs `command` as the ordinary user "nobody" through runuser, as another user on the machine would.
bool RunAsNobody(const std::string& command) {
    // The command's output is discarded. Any failure, including a missing runuser, shows only as a
    // nonzero status and so as false.
    const std::string line = "runuser -u nobody -- " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// The program run by root with fs.protected_symlinks off: links another user planted in a shared
// sticky folder lead no results file and no settings file to a file only root may write.
TEST_F(CliProgramTest, AsRootALinkAnotherUserPlantedIsNotFollowedByAnyReplacedFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user can only be planted for a test run as root";
    const std::string log = logPath.string();
    const std::string settings = settingsPath.string();
    std::filesystem::create_directory(folder.Path() / "jaettu");
    // Mode 01777, like /tmp: anyone may create entries, and the sticky bit keeps each entry with
    // its owner.
    ASSERT_EQ(::chmod((folder.Path() / "jaettu").c_str(), 01777), 0);  // like /tmp
    const auto secret = folder.Write("salainen", "vain rootille\n");
    const auto rootSettings = folder.Write("root.settings", settingsText);
    // Mode 0600: these are the files only root may write, which the planted links lead to.
    for (const auto& file : {secret, rootSettings}) ::chmod(file.c_str(), 0600);
    // The links are made by nobody, so they belong neither to root, who runs the program, nor to
    // the folder's owner, which is root.
    for (const std::string name : {"tulokset.html", "tulokset.ods", "tilanne.html"})
        ASSERT_TRUE(RunAsNobody("ln -s " + secret.string() + " " + (folder.Path() / "jaettu" / name).string()))
            << "runuser could not plant a link as nobody";
    ASSERT_TRUE(
        RunAsNobody("ln -s " + rootSettings.string() + " " + (folder.Path() / "jaettu/liiga.settings").string()));
    // The team play's results file is the planted tilanne.html link, named relative to the working
    // folder.
    std::string text = Replaced(settingsText, "<save>false</save>", "<save>true</save>");
    text = Replaced(text, "<targetfile/>", "<targetfile>jaettu/tilanne.html</targetfile>");
    const auto teamPlaySettings = folder.Write("ilta.settings", text);

    // Every refusal ends with the same sentence about the link; only the prefix of each command
    // differs.
    auto refusal = [](const std::string& prefix, const std::string& link) {
        return prefix + "The symbolic link " + link +
               " was not followed: it belongs neither to this program's user nor to its folder's owner\n";
    };
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"export", "--settings", settings, "--html", "jaettu/tulokset.html", log},
         refusal("norvalo-cli export: the results file jaettu/tulokset.html cannot be replaced: ",
                 "jaettu/tulokset.html")},
        {{"export", "--settings", settings, "--ods", "jaettu/tulokset.ods", log},
         refusal("norvalo-cli export: the results file jaettu/tulokset.ods cannot be replaced: ",
                 "jaettu/tulokset.ods")},
        {{"teamplay", "--settings", teamPlaySettings.string(), log},
         refusal("norvalo-cli teamplay: the results file jaettu/tilanne.html cannot be replaced: ",
                 "jaettu/tilanne.html")},
        {{"settings", "rewrite", "jaettu/liiga.settings"},
         refusal("norvalo-cli settings: Ohjelman asetusten tallennus ep\xC3\xA4onnistui!!!\njaettu/liiga.settings: ",
                 "jaettu/liiga.settings")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto result = Run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message);
    }
    // The targets keep their contents and all four links are still there, so no replaced file
    // followed or removed a planted link.
    EXPECT_EQ(ReadFile(secret), "vain rootille\n");
    EXPECT_EQ(ReadFile(rootSettings), settingsText);
    for (const std::string name : {"tulokset.html", "tulokset.ods", "tilanne.html", "liiga.settings"})
        EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "jaettu" / name)) << name;
}

// The record of a run survives the next start, also of a run killed outright; asking for the
// version or help touches no log at all; every entry ends its line.
TEST_F(CliProgramTest, TheApplicationLogOfTheRunBeforeIsKeptEvenAfterAKill) {
    // The program is copied into its own folder, because it keeps its application log beside
    // itself. The test's logs then start with no earlier files.
    const auto install = folder.Path() / "asennus";
    std::filesystem::create_directory(install);
    std::filesystem::copy_file(NORVALO_CLI_PROGRAM, install / "norvalo-cli");
    const auto appLog = install / "norvalo-cli.log";
    const auto previousLog = install / "norvalo-cli.log.1";
    RunOptions options;
    options.program = install / "norvalo-cli";
    options.folder = folder.Path();

    std::string text = Replaced(settingsText, "<save>false</save>", "<save>true</save>");
    text = Replaced(text, "<targetfile/>", "<targetfile>" + Place("tilanne.html") + "</targetfile>");
    const auto settings = folder.Write("ilta.settings", text);
    // A team play is started so that the application log holds its tracking entry before the kill.
    const pid_t killed = StartProgram({"teamplay", "--settings", settings.string(), logPath.string()}, options);
    ASSERT_GT(killed, 0);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (ReadFile(OutputFile(options)).find("Team play started") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ::kill(killed, SIGKILL);
    EXPECT_EQ(FinishProgram(killed, options).status, 128 + SIGKILL);
    const std::string killedRun = ReadFile(appLog);
    // The killed run's log has the tracking entry but no exit entry; that is the state the next
    // start must keep.
    ASSERT_THAT(killedRun, HasSubstr("File tracking started"));
    EXPECT_THAT(killedRun, Not(HasSubstr("Application exit")));

    // Version and help runs must neither write to the log nor rotate it to norvalo-cli.log.1.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--help"}, {"parse", "--help"}}) {
        SCOPED_TRACE(args.front() + " " + args.back());
        EXPECT_EQ(RunProgram(args, options).status, 0);
        EXPECT_EQ(ReadFile(appLog), killedRun);
        EXPECT_FALSE(std::filesystem::exists(previousLog));
    }

    // A real run rotates the killed run's log to norvalo-cli.log.1 unchanged and starts a fresh
    // log. That log ends with an exit entry in CRLF form and has no tracking entry.
    const auto restart = RunProgram({"parse", logPath.string()}, options);
    EXPECT_EQ(restart.status, 0) << restart.err;
    EXPECT_EQ(ReadFile(previousLog), killedRun);
    const std::string newRun = ReadFile(appLog);
    EXPECT_THAT(newRun, HasSubstr("Application exit\r\n"));
    EXPECT_THAT(newRun, Not(HasSubstr("File tracking started")));
    // Every entry is a line of its own: a stamp only ever follows a line end.
    for (const std::string& run : {killedRun, newRun}) {
        ASSERT_FALSE(run.empty());
        EXPECT_EQ(run.back(), '\n');
        // Each "] " is traced back to the nearest '['. A stamp "[dd.mm.yyyy hh:mm:ss" is 1 + 10 +
        // 1 + 8 = 20 characters long, so its ']' lies exactly 20 past its '['.
        for (size_t at = run.find("] ", 1); at != std::string::npos; at = run.find("] ", at + 1)) {
            const size_t stamp = run.rfind('[', at);
            if (stamp == std::string::npos || at - stamp != 20) continue;  // not a "[dd.mm.yyyy hh:mm:ss]"
            // On failure, up to 120 characters around the stamp are printed to show where a line
            // end is missing.
            EXPECT_TRUE(stamp == 0 || run[stamp - 1] == '\n') << run.substr(stamp > 80 ? stamp - 80 : 0, 120);
        }
    }
}

TEST_F(CliProgramTest, AFullDiskOrAMissingStyleSheetKeepsThePreviousResults) {
    const std::string log = logPath.string();
    // The style sheet path is pointed at a file that does not exist, so the export fails before
    // the page is written.
    const auto noStyle = folder.Write("ilman.settings", Replaced(settingsText, css.string(), "/poistettu.css"));
    const auto previous = folder.Write("tulokset.html", "edellinen sivu");
    const auto missing = Run({"export", "--settings", noStyle.string(), "--html", "tulokset.html", log});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "norvalo-cli export: the results file tulokset.html was not written: Could not read html "
                           "header file /poistettu.css: No such file or directory\n");
    // The failed export must leave the earlier page as it was.
    EXPECT_EQ(ReadFile(previous), "edellinen sivu");

    // If the small file system cannot be mounted, for example without the needed rights, the test
    // is skipped with the reason it gives.
    test::SmallTmpfs disk(64);
    if (!disk.IsMounted()) GTEST_SKIP() << disk.WhyNot();
    const auto page = disk.Path() / "tulokset.html";
    const auto sheet = disk.Path() / "tulokset.ods";
    // Both results files are first written while there is room. This gives each a previous version
    // for the full disk to threaten.
    for (const auto& file : {page, sheet})
        ASSERT_EQ(Run({"export", "--settings", settingsPath.string(), file.extension() == ".ods" ? "--ods" : "--html",
                       file.string(), log}).status, 0);
    const std::string pageBefore = ReadFile(page);
    const std::string sheetBefore = ReadFile(sheet);
    // From here on no write on the small file system can find room.
    disk.Fill();
    for (const auto& file : {page, sheet}) {
        const auto full = Run({"export", "--settings", settingsPath.string(), file.extension() == ".ods" ? "--ods" : "--html",
                               file.string(), log});
        EXPECT_EQ(full.status, 1);
        EXPECT_THAT(full.err, HasSubstr("norvalo-cli export: the results file " + file.string() + " was not written: "));
        EXPECT_THAT(full.err, HasSubstr("No space left on device\n"));
    }
    // Both files keep the contents from before the disk was filled.
    EXPECT_EQ(ReadFile(page), pageBefore);
    EXPECT_EQ(ReadFile(sheet), sheetBefore);
    // Any file the failed writes left behind, such as a temporary file, would raise the count
    // above three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.Path()), std::filesystem::directory_iterator()), 3);
}

TEST_F(CliProgramTest, AFileThatCannotBeReadIsNamedWithTheSystemsReason) {
    // An absolute path to a file that is never created in the test's folder.
    const std::string missing = (folder.Path() / "poissa.txt").string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"parse", missing}, "norvalo-cli parse: " + missing + ": cannot be read: No such file or directory\n"},
        {{"parse", "--json", missing}, "norvalo-cli parse: " + missing + ": cannot be read: No such file or directory\n"},
        {{"standings", "--settings", settingsPath.string(), missing},
         "norvalo-cli standings: " + missing + ": cannot be read: No such file or directory\n"},
        {{"settings", "show", "poissa.settings"},
         "norvalo-cli settings: Ohjelman asetusten lataus ep\xC3\xA4onnistui!!!\npoissa.settings: the file does not exist\n"},
        {{"export", "--settings", settingsPath.string(), "--html", "poissa/tulokset.html", logPath.string()},
         "norvalo-cli export: the results file poissa/tulokset.html was not written: Unable to write file: No such file "
         "or directory\n"},
    };
    // Every case ends with exit code 1 and exactly one line, naming the file and the reason. Only
    // the settings case uses its own wording, after the settings heading.
    for (const auto& c : cases) {
        const auto result = Run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message);
    }
}

// The shipped settings name no team: the user is told why nobody is counted and how to fix it.
TEST_F(CliProgramTest, RulesThatCountNobodyAreExplained) {
    // The shipped settings with their empty team list: rules under which no player is counted.
    const auto shipped = folder.Write("shipped.settings", ShippedSettings(false));
    const std::string log = logPath.string();
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"standings", "--settings", shipped.string(), log},
             {"export", "--settings", shipped.string(), "--html", "tulokset.html", log}}) {
        SCOPED_TRACE(args.front());
        const auto result = Run(args);
        // standings and export still succeed. They only warn, and the warning names the XML
        // elements to change.
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_THAT(result.err, HasSubstr("norvalo-cli " + args.front() + ": the team play rules of " + shipped.string() +
                                          " name no team and are not a public competition, so no player is counted.\n"));
        EXPECT_THAT(result.err, HasSubstr("<teamplay><teams><teamnames>"));
        EXPECT_THAT(result.err, HasSubstr("<publiccompetition>"));
    }
    // The team play refuses these rules outright, with exit code 1 and the same explanation.
    const auto teamPlay = Run({"teamplay", "--settings", shipped.string(), log});
    EXPECT_EQ(teamPlay.status, 1);
    EXPECT_THAT(teamPlay.err, HasSubstr("no player is counted"));
    EXPECT_THAT(teamPlay.err, HasSubstr("<teamplay><teams><teamnames>"));

    // With the two teams named, the same log gives no warning at all.
    const auto counted = Run({"standings", "--settings", settingsPath.string(), log});
    EXPECT_EQ(counted.err, "");
    // A public competition with no team named also counts players, so it must give no warning
    // either.
    const auto publicGame = folder.Write(
        "public.settings",
        Replaced(ShippedSettings(false), "<publiccompetition>false</publiccompetition>", "<publiccompetition>true</publiccompetition>"));
    EXPECT_EQ(Run({"standings", "--settings", publicGame.string(), log}).err, "");
}

}  // namespace
}  // namespace norvalo
