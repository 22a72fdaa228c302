#pragma once

#include <QList>

class QAbstractButton;

namespace ui {

// Qt makes an exclusive radio group one Tab stop, but the stop is whichever member last had the focus
// (at first the first one in the focus chain), so Tab could land on a member that is off and Space would
// then turn it on. This keeps the member that is on as the group's Tab stop whenever the focus is outside
// the group.
void keepCheckedMemberAsTabStop(const QList<QAbstractButton*>& members);

} // namespace ui
