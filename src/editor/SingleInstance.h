#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace editor {

// One editor per user and display. The first one listens on a local socket named after both; a later
// start hands its arguments to it and ends. The socket lives in the user's own runtime folder when there
// is one, and only the user may connect.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);

    // The socket's name for this user and display (DISPLAY, or WAYLAND_DISPLAY, or none).
    static QString socketName();

    // True when another editor took `arguments` (it is then brought to the front, with this start's
    // XDG_ACTIVATION_TOKEN when it has one); false when this one is the first: it listens from now on and
    // emits `arrived` for each later start, the start's activation token set in the environment first.
    bool handOver(const QStringList& arguments);

signals:
    void arrived(const QStringList& arguments);

private:
    void takeConnection();
    QLocalServer* server_ = nullptr;
};

} // namespace editor
