#include "editor/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace editor {

namespace {
constexpr int kWaitMs = 2000;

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
    const QString name = QStringLiteral("quipstack-param-%1-%2").arg(getuid()).arg(safePart(display));
    // Inside the user's runtime folder the name cannot be taken by another user; elsewhere Qt puts it in
    // the temporary folder, with the user's id in the name.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

bool SingleInstance::handOver(const QStringList& arguments) {
    const QString name = socketName();
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(kWaitMs)) {
        QByteArray message;
        QDataStream out(&message, QIODevice::WriteOnly);
        // The activation token the desktop gave this start (xdg_activation_v1): with it, the editor that
        // takes the arguments may come to the front on Wayland, where a window cannot raise itself.
        out << arguments << qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
        socket.write(message);
        if (socket.waitForBytesWritten(kWaitMs)) {
            // The other editor answers once it has taken the arguments.
            socket.waitForReadyRead(kWaitMs);
            return true;
        }
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket left by an editor that was killed: nobody answered above, so it is dead.
        QLocalServer::removeServer(name);
        server_->listen(name);
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
    return false;
}

void SingleInstance::takeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream stream(socket);
            stream.startTransaction();
            QStringList arguments;
            QString token;
            stream >> arguments >> token;
            if (!stream.commitTransaction())
                return;
            socket->write("ok");
            socket->flush();
            // Qt's Wayland window takes the token from there at its next activation request, and uses it
            // once; a start without one leaves none of an earlier start behind.
            if (token.isEmpty())
                qunsetenv("XDG_ACTIVATION_TOKEN");
            else
                qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
            emit arrived(arguments);
        });
    }
}

} // namespace editor
