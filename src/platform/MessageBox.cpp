#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QTextDocument>

namespace platform {

namespace {
MessageHook& hook() {
    static MessageHook h;
    return h;
}
} // namespace

void showMessage(QWidget* parent, const QString& text) {
    if (hook()) {
        hook()(text);
        return;
    }
    // The text names files, templates and git's own lines: markup in them is shown, never interpreted (an
    // image tag would have the box open any path, a FIFO or /dev/zero).
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

QString plainTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void setMessageHook(MessageHook h) {
    hook() = std::move(h);
}

} // namespace platform
