#pragma once
// libcurl's process-wide start-up and clean-up, done once at program start. The start-up result
// is kept: the uploader and the connection test fail at once, with their own texts, after a
// failed start-up, which is never retried.
namespace norvalo {

// Writes "CURL Global init", starts the library and keeps the result (0 = success); a failure is
// logged as "Error %d initializing curl. %s". Call once, before any other thread starts.
int InitializeFtpLibrary();
// "CURL global cleanup" and the library's clean-up, when the start-up succeeded.
void ReleaseFtpLibrary();
// The kept result: 0 until a start-up fails.
int GetFtpLibraryStartupResult();
// For tests: pretend the start-up gave this result.
void SetFtpLibraryStartupResult(int result);

// The start-up for the life of the object (the desktop program's application object, the command line).
class CFtpLibrary {
public:
    CFtpLibrary() { InitializeFtpLibrary(); }
    ~CFtpLibrary() { ReleaseFtpLibrary(); }
    CFtpLibrary(const CFtpLibrary&) = delete;
    CFtpLibrary& operator=(const CFtpLibrary&) = delete;
};

}  // namespace norvalo
