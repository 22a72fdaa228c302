#include "editor/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/PrivatePlaces.h"

namespace editor {

namespace {
constexpr int kWaitMs = 2000;
// A start sends a library path and a place: anything longer is no start of ours.
constexpr qint64 kMessageBound = 64 * 1024;
constexpr char kTaken = 't';
constexpr char kRefused = 'r';

QString safePart(QString text) {
    for (QChar& c : text)
        if (!c.isLetterOrNumber())
            c = u'_';
    return text;
}
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

QString SingleInstance::socketName() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    const auto folder = platform::privateRuntimeFolder();
    return folder ? QDir(*folder).filePath(QStringLiteral("quipstack-param-%1").arg(safePart(display)))
                  : QString();
}

SingleInstance::Start SingleInstance::handOver(const QStringList& arguments) {
    refusal_.clear();
    const QString name = socketName();
    if (name.isEmpty())
        return Start::First;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(kWaitMs) && platform::peerIsThisUser(socket.socketDescriptor())) {
        QByteArray message;
        QDataStream out(&message, QIODevice::WriteOnly);
        // The activation token the desktop gave this start (xdg_activation_v1): with it, the editor that
        // takes the arguments may come to the front on Wayland, where a window cannot raise itself.
        out << arguments << qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
        socket.write(message);
        if (socket.waitForBytesWritten(kWaitMs)) {
            // The other editor answers once it has judged the arguments, then lets the connection go.
            QByteArray answer;
            while (socket.waitForReadyRead(kWaitMs) || socket.bytesAvailable() > 0) {
                answer += socket.readAll();
                if (socket.state() != QLocalSocket::ConnectedState || answer.size() > kMessageBound)
                    break;
            }
            answer += socket.readAll();
            if (answer.startsWith(kRefused)) {
                refusal_ = QString::fromUtf8(answer.mid(1));
                return Start::Refused;
            }
            return Start::HandedOver;
        }
    }
    socket.abort();
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket left by an editor that was killed: nobody answered above, so it is dead. The folder is
        // the user's alone, so it is ours to remove.
        QLocalServer::removeServer(name);
        server_->listen(name);
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
    return Start::First;
}

void SingleInstance::stop() {
    delete server_;
    server_ = nullptr;
}

void SingleInstance::takeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!platform::peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    }
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    if (socket->bytesAvailable() > kMessageBound) {
        socket->abort();
        return;
    }
    QDataStream stream(socket);
    stream.startTransaction();
    QStringList arguments;
    QString token;
    stream >> arguments >> token;
    if (!stream.commitTransaction())
        return; // the rest of the message is still on its way
    // The whole message is in: the socket has nothing more to give and goes with its process. What the
    // start asks may wait for the user (a question whose dialog runs an event loop, in which the socket
    // could be deleted), so it is acted upon from the event loop, never from inside this signal.
    socket->disconnect(this);
    const QString refusal = judge_ ? judge_(arguments) : QString();
    socket->write(refusal.isEmpty() ? QByteArray(1, kTaken) : kRefused + refusal.toUtf8());
    socket->disconnectFromServer();
    QMetaObject::invokeMethod(
        this,
        [this, arguments, refusal, token] {
            // Qt's Wayland window takes the token from there at its next activation request, and uses it
            // once; a start without one leaves none of an earlier start behind.
            if (token.isEmpty())
                qunsetenv("XDG_ACTIVATION_TOKEN");
            else
                qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
            emit arrived(arguments, refusal);
        },
        Qt::QueuedConnection);
}

} // namespace editor
