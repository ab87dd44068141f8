/*
 * The first start claims a per-user local socket and answers each later start's one-line
 * "activate" request with "ok", then emits ActivationRequested with the settings path sent; a
 * later start calls HandOverToRunningInstance before Listen and ends once answered. When the
 * socket fails, ActivateOtherInstanceWindow raises the other process's window directly.
 */
#include "ui/main/SingleInstance.h"

#include <unistd.h>

#include <QLocalSocket>
#include <QWindow>

#include "platform/ProcessLookup.h"
#include "platform/ProgramPaths.h"

namespace norvalo {

namespace {
// The request is one line: the word, then the settings file the later start was given.
constexpr char kActivate[] = "activate";
}

QString CSingleInstance::ServerName() {
    // The user id makes the name per user: for uid 1000 it is the instance name followed by
    // "-1000".
    return QStringLiteral("%1-%2").arg(QLatin1String(kInstanceName)).arg(::getuid());
}

bool CSingleInstance::HandOverToRunningInstance(const std::filesystem::path& settingsFile, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    // No server answering within the timeout means no instance runs, so the caller goes on
    // starting normally.
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray request(kActivate);
    if (!settingsFile.empty())
        request += ' ' + QByteArray::fromStdString(std::filesystem::absolute(settingsFile).string());
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The first instance answers once it has taken the request.
    return socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
}

bool CSingleInstance::Listen() {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(ServerName())) {
        if (server_.serverError() != QAbstractSocket::AddressInUseError) return false;
        // Someone listens, or an instance that crashed left its socket file: only a live one answers.
        QLocalSocket probe;
        probe.connectToServer(ServerName());
        // A connection within 500 ms means a live instance; otherwise the socket file is stale, so
        // it is removed and listening is tried once more.
        if (probe.waitForConnected(500)) return false;
        QLocalServer::removeServer(ServerName());
        if (!server_.listen(ServerName())) return false;
    }
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // Waits until a whole line has arrived; a later readyRead brings the rest.
                if (!client->canReadLine()) return;
                const QByteArray request = client->readLine().trimmed();
                if (!request.startsWith(kActivate)) return;
                client->write("ok\n");
                client->flush();
                emit ActivationRequested(QString::fromUtf8(request.mid(sizeof(kActivate) - 1).trimmed()));
            });
        }
    });
    return true;
}

bool ActivateOtherInstanceWindow() {
    const CProcessInfo process = FindProcess(ProgramFile().wstring());
    if (process.processId == 0 || process.mainWindow == 0) return false;
    QWindow* window = QWindow::fromWinId(static_cast<WId>(process.mainWindow));
    if (!window) return false;
    window->showNormal();
    window->raise();
    window->requestActivate();
    delete window;
    return true;
}

}  // namespace norvalo
