#include "cli/NameMatch.h"

#include <algorithm>
#include <limits>
#include <QSet>
#include <vector>

namespace cli {

namespace {

qsizetype editDistance(QStringView a, QStringView b) {
    std::vector<qsizetype> row(std::size_t(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[std::size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[std::size_t(j)];
            const qsizetype change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[std::size_t(j)] = std::min({above + 1, row[std::size_t(j - 1)] + 1, change});
            diagonal = above;
        }
    }
    return row[std::size_t(b.size())];
}

} // namespace

QStringList closestNames(const QStringList& names, const QString& wanted, int count) {
    const QString folded = wanted.toCaseFolded();
    struct Scored {
        qsizetype score;
        qsizetype index;
    };
    std::vector<Scored> scored;
    // A hash, not a list: a big folder asked for a misspelt name must not cost the square of its size.
    QSet<QString> seen;
    seen.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).isEmpty() || seen.contains(names.at(i)))
            continue;
        seen.insert(names.at(i));
        const QString name = names.at(i).toCaseFolded();
        // Beginning with or holding what was typed ranks above any number of edits.
        const qsizetype score = name.startsWith(folded) ? 0
                                : name.contains(folded) ? 1
                                                        : 2 + editDistance(name, folded);
        scored.push_back({score, i});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.score < b.score; });
    // Names that hold what was typed say enough; edits are only counted when none does.
    const qsizetype worst =
        !scored.empty() && scored.front().score <= 1 ? 1 : std::numeric_limits<qsizetype>::max();
    QStringList closest;
    for (const Scored& s : scored) {
        if (closest.size() == count || s.score > worst)
            break;
        closest.append(names.at(s.index));
    }
    return closest;
}

} // namespace cli
