#pragma once

#include <functional>
#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace editor {

// One editor per user and display. The first one listens on a local socket named after the display, in a
// folder only the user can reach; a later start hands its arguments to it and ends. Where no such folder
// can be had, every start is an editor of its own: a socket another user could have planted is never
// spoken to. Both ends check that the other runs as the same user.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);

    // The socket's path for this user and display (DISPLAY, or WAYLAND_DISPLAY, or none); empty when there
    // is no private folder to put it in.
    static QString socketName();

    enum class Start {
        First,      // no other editor: this one listens from now on and emits `arrived` for later starts
        HandedOver, // another editor took the arguments and comes to the front (with this start's
                    // XDG_ACTIVATION_TOKEN when it has one, set in its environment before `arrived`)
        Refused,    // another editor took them but cannot do what they ask: `refusal()` says why
    };
    Start handOver(const QStringList& arguments);
    QString refusal() const { return refusal_; }

    // Judges a later start's arguments as they arrive, before its process is answered: an empty text
    // takes them, another refuses them with that reason. It must not wait for the user (no dialog): the
    // start is acted upon afterwards, from the event loop, through `arrived`.
    void setJudge(std::function<QString(const QStringList&)> judge) { judge_ = std::move(judge); }

    // Stops listening: a later start becomes an editor of its own (this one is ending).
    void stop();

signals:
    // A later start, emitted from the event loop once its process has its answer.
    void arrived(const QStringList& arguments, const QString& refusal);

private:
    void takeConnection();
    void readFrom(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    std::function<QString(const QStringList&)> judge_;
    QString refusal_;
};

} // namespace editor
