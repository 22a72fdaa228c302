#include "settings/ShellPath.h"

namespace settings {

QString shellQuoted(const QString& path) {
    QString quoted = path;
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace settings
