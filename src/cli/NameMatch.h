#pragma once

#include <QString>
#include <QStringList>

namespace cli {

// The names closest to one that matched nothing, best first, at most `count`, letter case ignored: the
// names that begin with it, then those that hold it; only when there are none, the fewest edits.
QStringList closestNames(const QStringList& names, const QString& wanted, int count = 3);

} // namespace cli
