/*
 * A label whose text screen readers announce. A factory, installed once per process by the first
 * strip, gives every NoticeStrip an accessible interface with the Notification role whose name is
 * the label's current text. say() hides and re-shows the strip when its text changes, so the
 * showing is raised again.
 */
#include "ui/NoticeStrip.h"

#include <QAccessibleWidget>

namespace ui {

namespace {
// Qt's label is heard as static text: a reader says it only when it comes to it.
class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget* strip)
        : QAccessibleWidget(strip, QAccessible::Notification) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// Qt passes the class name of the object's meta-object; for any other class this returns null, and
// Qt uses its default interface.
QAccessibleInterface* noticeAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("ui::NoticeStrip") && object && object->isWidgetType())
        return new NoticeAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

NoticeStrip::NoticeStrip(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // A function-local static runs the install once, at the first construction, however many
    // strips are made.
    static const bool heard = [] {
        QAccessible::installFactory(noticeAccessible);
        return true;
    }();
    Q_UNUSED(heard)
}

void NoticeStrip::say(const QString& text) {
    // Only a changed text on a visible strip is hidden first; the same text again is left shown
    // and raises nothing new. An empty text leaves the strip hidden.
    if (text != this->text() && !isHidden())
        hide();
    setText(text);
    setVisible(!text.isEmpty());
}

} // namespace ui
