#include "ui/RadioTabStop.h"

#include <QAbstractButton>
#include <QEvent>

#include <algorithm>

namespace ui {

namespace {

class CheckedTabStop : public QObject {
public:
    CheckedTabStop(const QList<QAbstractButton*>& members, QObject* parent)
        : QObject(parent)
        , members_(members) {
        for (QAbstractButton* member : members_) {
            member->installEventFilter(this);
            connect(member, &QAbstractButton::toggled, this, [this](bool on) {
                if (on)
                    apply();
            });
        }
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A member takes the stop for itself when it gets the focus; give it back once the focus leaves.
        if (event->type() == QEvent::FocusOut)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        const bool anyOn = std::any_of(members_.cbegin(), members_.cend(),
                                       [](const QAbstractButton* member) { return member->isChecked(); });
        if (!anyOn)
            return; // Qt's own rule then stands
        for (QAbstractButton* member : members_) {
            const Qt::FocusPolicy policy = member->focusPolicy();
            member->setFocusPolicy(member->isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                       : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    }

    QList<QAbstractButton*> members_;
};

} // namespace

void keepCheckedMemberAsTabStop(const QList<QAbstractButton*>& members) {
    if (!members.isEmpty())
        new CheckedTabStop(members, members.first());
}

} // namespace ui
