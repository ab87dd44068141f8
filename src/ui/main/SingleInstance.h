#pragma once
// One running instance per user: the first start listens on a local socket named after the
// program's instance name and the user; a later start connects, asks the first to come to the
// front, and ends.
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <filesystem>

namespace norvalo {

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kInstanceName = "NORVALO_8F30039E_50C1_46fa_8C68_B32D3C693A87";
    // The socket's name for this user.
    static QString ServerName();

    // True when another instance took the request to come to the front. `settingsFile` is the
    // settings file this start would have used; the running instance says when it is not its own.
    static bool HandOverToRunningInstance(const std::filesystem::path& settingsFile, int timeoutMs = 1000);
    // Starts listening; false when another live instance already listens (a socket left behind by
    // an instance that ended without cleaning up is taken over).
    bool Listen();

signals:
    // A later start asked this instance to come to the front; `settingsFile` is the settings file
    // that start was given (empty from a start that named none).
    void ActivationRequested(const QString& settingsFile);

private:
    QLocalServer server_;
};

// The fallback when the socket fails: the other instance's process and main window (by this
// executable's path) are looked up and its window brought to the front; false when none is found.
bool ActivateOtherInstanceWindow();

}  // namespace norvalo
