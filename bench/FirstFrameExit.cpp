#include "FirstFrameExit.h"

#include <cstdlib>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window)
        : QObject(window)
        , window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The frame is flushed once this paint returns; leave right after, without tear-down.
            QTimer::singleShot(0, [] { std::_Exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
    bool seen_ = false;
};
} // namespace

void exitAfterFirstFrame(QWidget* window) {
    // On the application, installed last: asked before any filter the program installed there, so that the
    // end is queued before whatever the program queues at its first paint (work done after the frame).
    qApp->installEventFilter(new FirstPaint(window));
}
