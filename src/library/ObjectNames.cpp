#include "library/ObjectNames.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "library/TemporaryNames.h"

namespace library {

namespace {
constexpr QLatin1String kEightHyphens("--------");

// Names are described to library authors in characters; a character outside the Basic Multilingual Plane
// takes two UTF-16 units, so positions are counted in code points here.
bool startsPair(QStringView s, qsizetype i) {
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
}

qsizetype codePointCount(QStringView s) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < s.size(); i += startsPair(s, i) ? 2 : 1)
        ++count;
    return count;
}

// The UTF-16 index where code point `n` (from 0) begins; the size when the string has n code points or fewer.
qsizetype unitOf(QStringView s, qsizetype n) {
    qsizetype i = 0;
    for (; n > 0 && i < s.size(); --n)
        i += startsPair(s, i) ? 2 : 1;
    return i;
}

bool hasSurrogates(QStringView s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isSurrogate(); });
}

QStringView codePointMid(QStringView s, qsizetype from, qsizetype count) {
    const qsizetype begin = unitOf(s, from);
    return s.mid(begin, unitOf(s.mid(begin), count));
}
} // namespace

bool isListedName(const QString& name) {
    const qsizetype fifth = unitOf(name, 4);
    return fifth < name.size() && name.at(fifth) == u'-' && !isTemporaryFileName(name);
}

bool isSeparatorRowName(const QString& name) {
    // Without a surrogate among the first four units, characters 5-12 are units 4-11.
    if (!hasSurrogates(QStringView(name).left(4)))
        return QStringView(name).mid(4, 8) == kEightHyphens;
    return codePointMid(name, 4, 8) == kEightHyphens;
}

bool isSeparatorTitleName(const QString& name) {
    return codePointMid(name, 5, 8) == kEightHyphens;
}

QString objectTitle(const QString& name) {
    if (!hasSurrogates(name)) // nearly every name: one unit a character
        return name.size() < 9 ? QString() : name.mid(5, name.size() - 9);
    const qsizetype length = codePointCount(name);
    return length < 9 ? QString() : codePointMid(name, 5, length - 9).toString();
}

bool objectNameLess(const QString& a, const QString& b) {
    // Names are nearly always ASCII, and a language of 10,000 templates is sorted at every start: ASCII
    // letters are folded here, unit by unit, as Qt's case-insensitive comparison folds them; the first
    // unit outside ASCII hands the pair to that comparison.
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= 0x80 || y >= 0x80) {
            const int folded = QString::compare(a, b, Qt::CaseInsensitive);
            return folded != 0 ? folded < 0 : a < b;
        }
        x = x >= u'A' && x <= u'Z' ? char16_t(x + (u'a' - u'A')) : x;
        y = y >= u'A' && y <= u'Z' ? char16_t(y + (u'a' - u'A')) : y;
        if (x != y)
            return x < y;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

namespace {
// The positions `chosen` of `names`, ordered as objectNameLess orders their names. A language of 10,000
// templates is sorted at every start: each ASCII name is folded once, into a key of bytes in a buffer
// shared by all; two keys compare byte by byte as objectNameLess compares their names unit by unit, then by
// length, ties broken by the names themselves. A pair with a name outside ASCII is compared by
// objectNameLess.
std::vector<qsizetype> objectNameOrder(const QStringList& names, std::vector<qsizetype> chosen) {
    struct Entry {
        quint64 head; // the key's first eight bytes, the first one highest, zeros after a shorter key
        qsizetype start;
        qsizetype length; // -1: a name outside ASCII, without a key
        qsizetype index;
    };
    qsizetype total = 0;
    for (const qsizetype index : chosen)
        total += names.at(index).size();
    std::string keys;
    keys.reserve(size_t(total));
    std::vector<Entry> entries;
    entries.reserve(chosen.size());
    for (const qsizetype index : chosen) {
        const QString& name = names.at(index);
        Entry entry{0, qsizetype(keys.size()), name.size(), index};
        for (const QChar c : name) {
            const char16_t unit = c.unicode();
            if (unit >= 0x80) {
                keys.resize(size_t(entry.start));
                entry.length = -1;
                break;
            }
            keys.push_back(char(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit));
        }
        // Heads that differ order their keys; equal heads leave it to the whole keys.
        for (qsizetype k = 0; k < 8; ++k)
            entry.head = (entry.head << 8) | (k < entry.length ? quint8(keys[size_t(entry.start + k)]) : 0U);
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& x, const Entry& y) {
        if (x.length < 0 || y.length < 0)
            return objectNameLess(names.at(x.index), names.at(y.index));
        if (x.head != y.head)
            return x.head < y.head;
        const int keyOrder =
            std::memcmp(keys.data() + x.start, keys.data() + y.start, size_t(std::min(x.length, y.length)));
        if (keyOrder != 0)
            return keyOrder < 0;
        if (x.length != y.length)
            return x.length < y.length;
        return names.at(x.index) < names.at(y.index);
    });
    for (size_t i = 0; i < entries.size(); ++i)
        chosen[i] = entries[i].index;
    return chosen;
}

} // namespace

void sortObjectNames(QStringList& names) {
    std::vector<qsizetype> all(size_t(names.size()));
    std::iota(all.begin(), all.end(), qsizetype(0));
    QStringList sorted;
    sorted.reserve(names.size());
    for (const qsizetype index : objectNameOrder(names, std::move(all)))
        sorted.append(names.at(index));
    names = std::move(sorted);
}

QString nameRefusal(const QString& name) {
    const bool startsWithF = name.startsWith(u'F', Qt::CaseInsensitive);
    const bool endsWithTxt = name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    if (startsWithF && endsWithTxt)
        return {};
    if (!startsWithF && !endsWithTxt)
        return QStringLiteral("Non lu : le nom ne commence pas par F et ne finit pas par .txt");
    return startsWithF ? QStringLiteral("Non lu : le nom ne finit pas par .txt")
                       : QStringLiteral("Non lu : le nom ne commence pas par F");
}

QList<ObjectRow> objectRows(const QStringList& entryNames) {
    // The listed names are picked and ordered by their positions: no name is copied until it is a row's.
    std::vector<qsizetype> listed;
    listed.reserve(size_t(entryNames.size()));
    for (qsizetype i = 0; i < entryNames.size(); ++i)
        if (isListedName(entryNames.at(i)))
            listed.push_back(i);

    QList<ObjectRow> rows;
    rows.reserve(qsizetype(listed.size()));
    for (const qsizetype index : objectNameOrder(entryNames, std::move(listed))) {
        const QString& name = entryNames.at(index);
        if (isSeparatorRowName(name)) {
            rows.append({kSeparatorRowText, name, RowKind::Separator, {}});
            continue;
        }
        QString refusal = nameRefusal(name);
        const RowKind kind = refusal.isEmpty() ? RowKind::Template : RowKind::Refused;
        rows.append({objectTitle(name), name, kind, std::move(refusal)});
    }
    return rows;
}

} // namespace library
