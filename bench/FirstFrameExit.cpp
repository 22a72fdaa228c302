// Loaded into a program with LD_PRELOAD (built as libfirst_frame_exit.so): ends the process as soon as its
// main window has painted its first frame, so that a process timer (/usr/bin/time) measures launch to first
// frame of the program exactly as the user starts it, with nothing of the program's own start-up left out.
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

// Waits for the first top-level window to be shown. Only then is the paint filter installed on the
// application: installed last, it is asked before any filter the program installed while building the
// window, so the end is queued before whatever the program queues at its first paint (work done after the
// frame).
class WindowShown : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowType() != Qt::Popup &&
                widget->windowType() != Qt::ToolTip) {
                QCoreApplication::instance()->removeEventFilter(this);
                QCoreApplication::instance()->installEventFilter(new FirstPaint(widget));
                deleteLater();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchForTheFirstWindow() {
    QCoreApplication::instance()->installEventFilter(new WindowShown);
}

} // namespace

// Run by Qt as soon as the application object exists.
Q_COREAPP_STARTUP_FUNCTION(watchForTheFirstWindow)
