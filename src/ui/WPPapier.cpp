/*
 * One clipboard window per application, held in a function-local QPointer that becomes null once
 * the window deletes itself on close, so showViewer then builds a new one. The window holds a
 * wrapping TextDisplay inset by kMargin on every side and kept so on each resize. It rereads the
 * clipboard when built and each time it becomes active, and shows a fixed notice when
 * clipboardText returns no text.
 */
#include "ui/WPPapier.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>

#include "platform/Clipboard.h"
#include "ui/MonoFont.h"
#include "ui/TextDisplay.h"

namespace ui {

namespace {
constexpr int kMargin = 6;

QPointer<WPPapier>& theViewer() {
    static QPointer<WPPapier> viewer;
    return viewer;
}
} // namespace

WPPapier::WPPapier()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , ChPPapier_(new TextDisplay(TextDisplay::Lines::Wrapped, this)) {
    setObjectName(QStringLiteral("WPPapier"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Presse-papier"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(728, 488);

    ChPPapier_->setObjectName(QStringLiteral("ChPPapier"));
    ChPPapier_->setTextFont(monospacedFont());
    ChPPapier_->setGeometry(kMargin, kMargin, width() - 2 * kMargin, height() - 2 * kMargin);
    // A window that only shows something closes on Esc, as dialogs do.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    Event_Open();
}

WPPapier* WPPapier::current() {
    return theViewer();
}

WPPapier* WPPapier::showViewer() {
    // The pointer is null both before the first call and after a closed window has deleted itself.
    if (!theViewer())
        theViewer() = new WPPapier;
    WPPapier* viewer = theViewer();
    // show() and raise() leave a minimised window iconic.
    viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

void WPPapier::MaffichPP() {
    const std::optional<QString> text = platform::clipboardText();
    ChPPapier_->showText(text ? *text : QStringLiteral("Contenu inconnu !"));
}

bool WPPapier::event(QEvent* event) {
    // The refresh runs before the base class handles activation, and the event still goes on to
    // it.
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return QWidget::event(event);
}

void WPPapier::resizeEvent(QResizeEvent* event) {
    // The display follows the window's new size, kMargin in from each edge, as the constructor
    // first placed it.
    ChPPapier_->setGeometry(kMargin, kMargin, event->size().width() - 2 * kMargin,
                            event->size().height() - 2 * kMargin);
}

} // namespace ui
