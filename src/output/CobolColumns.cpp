/*
 * Checks text line by line against COBOL fixed columns: a line ending past kCobolLastColumn, and
 * an indicator of the template's own line that the head has pushed off kCobolIndicatorColumn.
 * Lines split at CR, LF or CR LF and are numbered from 1. cobolColumnFaultsAsPasted counts columns
 * with the copy-time placeholders removed, as the plain copy pastes them. The summary and
 * per-fault texts turn the fault list into messages.
 */
#include "output/CobolColumns.h"

#include <algorithm>

#include <QStringList>

#include "library/Placeholders.h"

namespace output {

namespace {

// Tabs count to the next multiple of 8: column 5 then a tab gives 8, column 8 then a tab gives 16.
constexpr int kCompilerTabStop = 8;

bool isIndicator(QChar c) {
    return c == u'*' || c == u'/' || c == u'-' || c == u'D' || c == u'd';
}

// The column the line's last character stands in (0 for an empty line).
int lastColumn(QStringView line) {
    int column = 0;
    for (const QChar c : line) {
        // A surrogate pair counts as one column, since its low half adds nothing.
        if (c == u'\t')
            column = (column / kCompilerTabStop + 1) * kCompilerTabStop;
        else if (!c.isLowSurrogate())
            ++column;
    }
    return column;
}

// `line` is the line, or at least its first headLength + kCobolIndicatorColumn characters; `last` is the
// column of the whole line's last character.
void checkLine(QStringView line, int last, int number, qsizetype headLength,
               QList<CobolColumnFault>& faults) {
    // Uses the whole line's last column, so this check is made even when there is no head.
    if (last > kCobolLastColumn)
        faults.append({CobolColumnFault::Kind::PastLastColumn, number, last, QChar()});
    // With no head, or a line shorter than the head, only the column check is made.
    if (headLength <= 0 || line.size() < headLength)
        return;
    const QStringView own = line.mid(headLength);
    // The indicator area of the template's own line: six characters of sequence area before it, no tab.
    const qsizetype at = kCobolIndicatorColumn - 1;
    // The character at index kCobolIndicatorColumn - 1 of the line's own text is an indicator only
    // when no tab precedes it; with a head of 3 spaces and no tabs it stands at
    // kCobolIndicatorColumn + 3.
    if (own.size() > at && isIndicator(own.at(at)) && !own.left(at).contains(u'\t')) {
        const int now = lastColumn(line.left(headLength + at + 1));
        if (now != kCobolIndicatorColumn)
            faults.append({CobolColumnFault::Kind::IndicatorMoved, number, now, own.at(at)});
    }
}

// checkLine() on a line as the plain copy pastes it (the placeholders filled at copy time removed): its
// last column counted past the tags, and only its start built without them.
void checkPastedLine(QStringView line, int number, qsizetype headLength, QList<CobolColumnFault>& faults) {
    // Keeps only the head and enough of the own line for checkLine's indicator test; a negative
    // head counts as 0.
    const qsizetype startLength = std::max<qsizetype>(0, headLength) + kCobolIndicatorColumn;
    QString start;
    int column = 0;
    for (qsizetype i = 0; i < line.size();) {
        // A copy-time tag adds neither characters nor columns: "AB<Recup />C" counts 3 columns.
        if (const qsizetype tag = line.at(i) == u'<' ? library::copyTagAt(line.mid(i)) : 0) {
            i += tag;
            continue;
        }
        const QChar c = line.at(i++);
        if (start.size() < startLength)
            start += c;
        if (c == u'\t')
            column = (column / kCompilerTabStop + 1) * kCompilerTabStop;
        else if (!c.isLowSurrogate())
            ++column;
    }
    // checkLine gets the whole pasted line's column but only its start as text.
    checkLine(start, column, number, headLength, faults);
}

} // namespace

// Columns from 0: anything below 7 goes to 7 (area A), below 11 to 11 (area B), then every 4: 11
// gives 15, 14 gives 15, 15 gives 19.
int nextCobolTabStop(int column) {
    constexpr int kAreaA = 7; // column 8, from 0
    constexpr int kAreaB = 11;
    constexpr int kStep = 4;
    if (column < kAreaA)
        return kAreaA;
    if (column < kAreaB)
        return kAreaB;
    return kAreaB + ((column - kAreaB) / kStep + 1) * kStep;
}

QList<CobolColumnFault> cobolColumnFaults(QStringView shaped, qsizetype headLength) {
    QList<CobolColumnFault> faults;
    int number = 1;
    qsizetype start = 0;
    // Runs to size inclusive, so the last line, even an empty one after a final break, is checked.
    for (qsizetype i = 0; i <= shaped.size(); ++i) {
        if (i < shaped.size() && shaped.at(i) != u'\r' && shaped.at(i) != u'\n')
            continue;
        const QStringView line = shaped.mid(start, i - start);
        checkLine(line, lastColumn(line), number++, headLength, faults);
        // CR LF ends one line, not two.
        if (i + 1 < shaped.size() && shaped.at(i) == u'\r' && shaped.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    return faults;
}

QList<CobolColumnFault> cobolColumnFaultsAsPasted(QStringView toPaste, qsizetype headLength) {
    QList<CobolColumnFault> faults;
    int number = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= toPaste.size(); ++i) {
        if (i < toPaste.size() && toPaste.at(i) != u'\r' && toPaste.at(i) != u'\n')
            continue;
        const QStringView line = toPaste.mid(start, i - start);
        // Only a line with a '<' can hold a copy-time tag, so the other lines skip the slower
        // walk.
        if (line.contains(u'<'))
            checkPastedLine(line, number++, headLength, faults);
        else
            checkLine(line, lastColumn(line), number++, headLength, faults);
        if (i + 1 < toPaste.size() && toPaste.at(i) == u'\r' && toPaste.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    return faults;
}

// Counts each kind and joins the phrases with " ; "; an empty list gives an empty text.
QString cobolFaultSummary(const QList<CobolColumnFault>& faults) {
    qsizetype past = 0;
    qsizetype moved = 0;
    for (const CobolColumnFault& fault : faults)
        (fault.kind == CobolColumnFault::Kind::PastLastColumn ? past : moved) += 1;
    QStringList parts;
    if (past == 1)
        parts.append(QStringLiteral("1 ligne dépasse la colonne 72"));
    else if (past > 1)
        parts.append(QStringLiteral("%1 lignes dépassent la colonne 72").arg(past));
    if (moved == 1)
        parts.append(QStringLiteral("1 indicateur a quitté la colonne 7"));
    else if (moved > 1)
        parts.append(QStringLiteral("%1 indicateurs ont quitté la colonne 7").arg(moved));
    return parts.join(QLatin1String(" ; "));
}

// The indicator warning shows the character found and the column it now stands in.
QString cobolFaultLine(const CobolColumnFault& fault) {
    if (fault.kind == CobolColumnFault::Kind::PastLastColumn)
        return QStringLiteral("warning: line %1 ends at column %2, past column 72 (the compiler ignores "
                              "columns 73 and beyond)")
            .arg(fault.line)
            .arg(fault.column);
    return QStringLiteral("warning: line %1: the indicator '%2' stands in column %3, not in column 7")
        .arg(fault.line)
        .arg(fault.indicator)
        .arg(fault.column);
}

} // namespace output
