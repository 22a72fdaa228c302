#include "ui/WPPapier.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>

#include "platform/Clipboard.h"
#include "ui/MonoFont.h"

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
    , ChPPapier_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("WPPapier"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Presse-papier"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(728, 488);

    ChPPapier_->setObjectName(QStringLiteral("ChPPapier"));
    ChPPapier_->setReadOnly(true);
    ChPPapier_->setFont(monospacedFont());
    ChPPapier_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ChPPapier_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ChPPapier_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ChPPapier_->setTabChangesFocus(true);
    ChPPapier_->setUndoRedoEnabled(false);
    // The selection shows only while the area has the focus.
    QPalette palette = ChPPapier_->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    ChPPapier_->setPalette(palette);
    ChPPapier_->setGeometry(kMargin, kMargin, width() - 2 * kMargin, height() - 2 * kMargin);
    Event_Open();
}

WPPapier* WPPapier::current() {
    return theViewer();
}

WPPapier* WPPapier::showViewer() {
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
    ChPPapier_->setPlainText(text ? *text : QStringLiteral("Contenu inconnu !"));
}

bool WPPapier::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return QWidget::event(event);
}

void WPPapier::resizeEvent(QResizeEvent* event) {
    ChPPapier_->setGeometry(kMargin, kMargin, event->size().width() - 2 * kMargin,
                            event->size().height() - 2 * kMargin);
}

} // namespace ui
