/*
 * Serves a team play's standings live: the constructor registers as the team play's listener,
 * Start builds the server's options from the live page settings, refuses an unusable style sheet,
 * adds a random token for any address that is not loopback, starts the server and publishes a
 * first snapshot. Changes reach the server through SchedulePublish, which posts at most one
 * pending Publish onto the event channel. Stop ends the server and forgets its token.
 */
#include "serve/LiveStandings.h"

#include <unistd.h>

#include "base/AppLog.h"
#include "platform/CodePage.h"
#include "platform/EventChannel.h"
#include "platform/FileDescriptor.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "serve/LiveAccess.h"
#include "serve/LiveSnapshot.h"
#include "teamplay/LivePageSettings.h"

namespace norvalo {

namespace {

bool IsWildcardAddress(const std::string& address) { return address == "0.0.0.0" || address == "::"; }

// The host part of the page's address as others type it.
std::string HostForAddress(const std::string& address) {
    std::string host = address;
    // A wildcard address is not something others can type, so the machine's host name is shown
    // instead, or "localhost" when it cannot be read or is empty.
    if (IsWildcardAddress(address)) {
        // Zeroed and read into one byte short, so the name always ends in a zero even when it is
        // cut off.
        char name[256] = {};
        host = ::gethostname(name, sizeof(name) - 1) == 0 && name[0] ? name : "localhost";
    }
    // An IPv6 address needs brackets before the port, as "::1" becomes "[::1]".
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return host;
}

// The overlay's style sheet as the server will read it: a plain file of a sensible size, so that a
// setting naming a device, a pipe or a folder is refused at once instead of at the first request.
bool CheckStyleSheet(const std::filesystem::path& path, std::string& error) {
    std::string text;
    std::error_code problem;
    if (ReadFileShownToOthers(path, text, problem)) return true;
    error = "the overlay's style sheet " + ToUtf8(PathToText(path)) +
            " cannot be used: " + ToUtf8(SystemErrorText(problem));
    return false;
}

}  // namespace

CLiveStandings::CLiveStandings(CTeamPlay& teamPlay, IEventChannel& channel)
    : teamPlay_(teamPlay), channel_(channel), runId_(MakeAccessToken().substr(0, 8)) {
    teamPlay_.AddListener(this);
}

CLiveStandings::~CLiveStandings() {
    *alive_ = false;
    teamPlay_.RemoveListener(this);
    Stop();
}

bool CLiveStandings::Start(const CLivePageSettings& settings, std::optional<unsigned> port, std::string& error) {
    // A second Start while serving keeps the running server and its settings.
    if (server_) return true;
    LiveServerOptions options;
    options.address = ToUtf8(settings.GetAddress());
    options.port = port.value_or(settings.GetPort());
    options.overlayStyleSheet = PathFromText(settings.GetStyleSheetFile());
    options.shippedStyleSheet = PathFromText(CLivePageSettings::DefaultStyleSheetFile());
    if (!CheckStyleSheet(options.overlayStyleSheet, error)) return false;
    // A loopback address serves only this machine; any other needs a token, and failing to make
    // one refuses to serve.
    if (!IsLoopbackAddress(options.address)) {
        options.token = MakeAccessToken();
        if (options.token.empty()) {
            error = "no random token could be made for the address " + options.address;
            return false;
        }
    }
    auto server = std::make_unique<CLiveServer>(options);
    if (!server->Start(error)) return false;
    // Kept only once started, so a failed start leaves Port and PageAddress reporting nothing
    // served.
    server_ = std::move(server);
    address_ = options.address;
    token_ = options.token;
    // Publishes at once so the first request already has standings to read.
    Publish();
    // The token is part of the address the user copies; the log keeps the address without it.
    CAppLog::GetInstance().Print(L"Live standings served at http://%s:%u/overlay\n", FromUtf8(HostForAddress(address_)),
                                 Port());
    return true;
}

void CLiveStandings::Stop() {
    if (!server_) return;
    server_->Stop();
    server_.reset();
    token_.clear();
    CAppLog::GetInstance().Print(L"Live standings no longer served\n");
}

unsigned CLiveStandings::Port() const { return server_ ? server_->Port() : 0; }

std::string CLiveStandings::PageAddress(const std::string& path) const {
    if (!server_) return {};
    std::string address = "http://" + HostForAddress(address_) + ":" + std::to_string(Port()) + path;
    if (!token_.empty()) address += "?token=" + token_;
    return address;
}

std::string CLiveStandings::OverlayAddress() const { return PageAddress("/overlay"); }

void CLiveStandings::SchedulePublish() {
    // Any number of changes before the channel gets to the posted task give one snapshot.
    if (!server_ || publishScheduled_) return;
    publishScheduled_ = true;
    channel_.Post([this, alive = alive_] {
        if (!*alive) return;
        // Cleared before publishing, so a change made after this point schedules another one.
        publishScheduled_ = false;
        Publish();
    });
}

void CLiveStandings::Publish() {
    if (!server_) return;
    server_->Publish(MakeLiveSnapshot(teamPlay_, ++version_, runId_));
}

}  // namespace norvalo
