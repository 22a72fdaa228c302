/*
 * Looks up the line-ending table by value or by command-line name and joins its names into one
 * text, each function walking the table in its declared order.
 */
#include "output/Choices.h"

namespace output {

const LineEndingChoice& lineEndingChoice(LineEnding value) {
    for (const LineEndingChoice& choice : kLineEndings)
        if (choice.value == value)
            return choice;
    // A value missing from the table falls back to the first entry.
    return kLineEndings[0];
}

std::optional<LineEnding> lineEndingNamed(QStringView name) {
    for (const LineEndingChoice& choice : kLineEndings)
        if (name.compare(choice.name, Qt::CaseInsensitive) == 0)
            return choice.value;
    return std::nullopt;
}

QString lineEndingNames(QLatin1String separator, QLatin1String lastSeparator) {
    QString names;
    const qsizetype count = std::size(kLineEndings);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            names += i + 1 == count ? lastSeparator : separator;
        names += kLineEndings[i].name;
    }
    return names;
}

} // namespace output
