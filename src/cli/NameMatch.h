#pragma once

#include <QString>
#include <QStringList>

namespace cli {

// The names closest to one that matched nothing, best first, at most `count`: names that begin with it,
// then names that hold it, then the fewest edits, letter case ignored throughout.
QStringList closestNames(const QStringList& names, const QString& wanted, int count = 3);

} // namespace cli
