#include "library/ObjectNames.h"

#include <algorithm>

namespace library {

namespace {
const QString kEightHyphens = QStringLiteral("--------");
}

bool isListedName(const QString& name) {
    return name.size() >= 5 && name.at(4) == u'-';
}

bool isSeparatorRowName(const QString& name) {
    return QStringView(name).mid(4, 8) == kEightHyphens;
}

bool isSeparatorTitleName(const QString& name) {
    return QStringView(name).mid(5, 8) == kEightHyphens;
}

QString objectTitle(const QString& name) {
    return name.size() < 9 ? QString() : name.mid(5, name.size() - 9);
}

bool objectNameLess(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

QList<ObjectRow> objectRows(const QStringList& entryNames) {
    QStringList listed;
    listed.reserve(entryNames.size());
    std::copy_if(entryNames.cbegin(), entryNames.cend(), std::back_inserter(listed), isListedName);
    std::sort(listed.begin(), listed.end(), objectNameLess);

    QList<ObjectRow> rows;
    rows.reserve(listed.size());
    for (const QString& name : std::as_const(listed))
        rows.append({isSeparatorRowName(name) ? kSeparatorRowText : objectTitle(name), name});
    return rows;
}

} // namespace library
