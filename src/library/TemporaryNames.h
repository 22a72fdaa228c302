#pragma once

#include <QString>

namespace library {

// The names of our own temporary files: "<name>.quipstack-<host>-<pid>.tmp", written beside a file while
// it is saved and renamed over it (or removed) at the end. They are nobody's templates: never listed,
// never checked, never committed. Header only, so that the platform code writing them shares the rule.
constexpr QLatin1String kTemporaryTag(".quipstack-");
constexpr QLatin1String kTemporaryEnd(".tmp");

inline bool isTemporaryFileName(const QString& name) {
    return name.endsWith(kTemporaryEnd) && name.indexOf(kTemporaryTag) > 0;
}

} // namespace library
