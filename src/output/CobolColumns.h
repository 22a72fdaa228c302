#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace output {

// Fixed-format COBOL reads columns 1 to 72 only and takes column 7 as the indicator area; a compiler
// ignores what lies past column 72 without a word. These are the lines of a shaped text that would compile
// into something else than the template says.
inline constexpr int kCobolLastColumn = 72;
inline constexpr int kCobolIndicatorColumn = 7;

// Where Tab takes the cursor in a COBOL line: area A (column 8), area B (column 12), then every 4 columns,
// as the ruler shows them. Columns from 0 here: the next stop after `column`.
int nextCobolTabStop(int column);

struct CobolColumnFault {
    enum class Kind { PastLastColumn, IndicatorMoved };
    Kind kind;
    int line;        // 1-based, in the shaped text
    int column;      // PastLastColumn: the line's last column; IndicatorMoved: where the indicator now stands
    QChar indicator; // IndicatorMoved only
};

// `shaped` is the text as it will be pasted (line breaks CR, LF or CR LF), every line beginning with the
// `headLength` characters of prefix and indentation that the shaping put in front. Columns count
// characters, a tab advancing to the next stop of 8 as the compiler counts it. A template line whose
// column 7 holds an indicator ("*", "/", "-", "D" in any case) is reported when the head moved it.
QList<CobolColumnFault> cobolColumnFaults(QStringView shaped, qsizetype headLength);
// The same faults for the text to paste as the plain copy gives it (clipboardTextFor with no merge: the
// placeholders filled at copy time removed), line by line, without a copy of the whole text.
QList<CobolColumnFault> cobolColumnFaultsAsPasted(QStringView toPaste, qsizetype headLength);

// The count of each kind, in French, for the window: empty when there is none.
QString cobolFaultSummary(const QList<CobolColumnFault>& faults);

// One line per fault, in English, for the command line's warnings (no "quipstack:" in front).
QString cobolFaultLine(const CobolColumnFault& fault);

} // namespace output
