/*
 * Starts and ends libcurl's process-wide state and keeps the start-up result where any thread can
 * read it.
 */
#include "publish/FtpLibrary.h"

#include <curl/curl.h>

#include <atomic>
#include <string>

#include "base/AppLog.h"
#include "platform/CodePage.h"

namespace norvalo {

namespace {
// The result is atomic because transfers on worker threads read it; g_initialized is touched only
// by start-up and clean-up.
std::atomic<int> g_startupResult{0};
bool g_initialized = false;
}  // namespace

int InitializeFtpLibrary() {
    auto& log = CAppLog::GetInstance();
    log.WriteLine(L"CURL Global init");
    const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
    g_startupResult = static_cast<int>(result);
    g_initialized = result == CURLE_OK;
    if (result != CURLE_OK)
        log.PrintError(L"Error %d initializing curl. %s\r\n", static_cast<int>(result),
                       DecodeWindows1252(curl_easy_strerror(result)));
    return static_cast<int>(result);
}

void ReleaseFtpLibrary() {
    // Clean-up runs only after a successful start-up, and only once, since the flag is reset
    // afterwards.
    if (!g_initialized) return;
    CAppLog::GetInstance().WriteLine(L"CURL global cleanup");
    curl_global_cleanup();
    g_initialized = false;
}

int GetFtpLibraryStartupResult() { return g_startupResult; }

void SetFtpLibraryStartupResult(int result) { g_startupResult = result; }

}  // namespace norvalo
