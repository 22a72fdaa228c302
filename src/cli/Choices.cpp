#include "cli/Choices.h"

#include <algorithm>
#include <iterator>

#include "output/Shaping.h"

namespace cli {

namespace {
struct LineEndingName {
    QLatin1String name;
    output::LineEnding value;
};

constexpr LineEndingName kLineEndings[] = {
    {QLatin1String("cr"), output::LineEnding::CR},
    {QLatin1String("crlf"), output::LineEnding::CRLF},
    {QLatin1String("lf"), output::LineEnding::LF},
};
} // namespace

std::optional<output::LineEnding> lineEndingNamed(const QString& name) {
    for (const LineEndingName& ending : kLineEndings)
        if (name.compare(ending.name, Qt::CaseInsensitive) == 0)
            return ending.value;
    return std::nullopt;
}

QString lineEndingNames(const QString& between, const QString& beforeLast) {
    QString names;
    const qsizetype count = qsizetype(std::size(kLineEndings));
    for (qsizetype i = 0; i < count; ++i)
        names += (i == 0 ? QString() : i + 1 == count ? beforeLast : between) + kLineEndings[i].name;
    return names;
}

std::optional<int> indentLevelNamed(const QString& name) {
    bool ok = false;
    const int level = name.toInt(&ok);
    const bool digitsOnly = !name.isEmpty() && std::all_of(name.cbegin(), name.cend(),
                                                           [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digitsOnly || level > highestIndentLevel())
        return std::nullopt;
    return level;
}

int highestIndentLevel() {
    return output::kLevelCount - 1;
}

} // namespace cli
