#include "platform/MessageBox.h"

#include <QAccessible>

#include <QMessageBox>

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
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageHook(MessageHook h) {
    hook() = std::move(h);
}

namespace {
AnnounceHook& announceHook() {
    static AnnounceHook h;
    return h;
}
} // namespace

void announce(QWidget* source) {
    if (announceHook())
        announceHook()(source);
    QAccessibleEvent said(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&said);
}

void setAnnounceHook(AnnounceHook h) {
    announceHook() = std::move(h);
}

} // namespace platform
