#include "FirstFrameExit.h"

#include <cstdlib>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class FirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The frame is flushed once this paint returns; leave right after, without tear-down.
            QTimer::singleShot(0, [] { std::_Exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};
} // namespace

void exitAfterFirstFrame(QWidget* window) {
    window->installEventFilter(new FirstPaint(window));
}
