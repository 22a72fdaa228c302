#include "ui/RadioTabStop.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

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
        if (event->type() == QEvent::KeyPress &&
            moveByKey(static_cast<QAbstractButton*>(watched), static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    // Qt moves through a group with Left and Right only, by where the members stand; Up and Down go to
    // the previous and next member as they stand from left to right, Home and End to the first and last.
    // The member reached is switched on, as a click does.
    bool moveByKey(QAbstractButton* from, int key) {
        if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home && key != Qt::Key_End)
            return false;
        QList<QAbstractButton*> row = members_;
        std::stable_sort(row.begin(), row.end(),
                         [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
        const qsizetype at = row.indexOf(from);
        qsizetype to = at;
        if (key == Qt::Key_Up)
            to = std::max<qsizetype>(0, at - 1);
        else if (key == Qt::Key_Down)
            to = std::min<qsizetype>(row.size() - 1, at + 1);
        else if (key == Qt::Key_Home)
            to = 0;
        else
            to = row.size() - 1;
        QAbstractButton* target = row.at(to);
        if (target != from || !target->isChecked()) {
            target->setFocus(Qt::TabFocusReason);
            if (!target->isChecked())
                target->click();
        }
        return true;
    }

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
