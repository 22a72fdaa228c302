#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Rules over the file names of a language folder: which ones are listed, in what order, under which text.
// Positions in comments count characters from 1, as the names are described to library authors:
// characters 1-4 are the sort key, 5 a hyphen, 6 to length-4 the title, the last 4 the extension.
namespace library {

inline const QString kSeparatorRowText = QStringLiteral("-----------------------------");

// What a row of the list stands for. Only a Template row can be chosen: a separator is no object, and a
// refused row names an entry the reader would not read (its row is listed, dimmed, with the reason).
enum class RowKind { Template, Separator, Refused };

struct ObjectRow {
    QString text;     // what the list shows
    QString fileName; // the whole entry name, kept out of sight for the reader
    RowKind kind = RowKind::Template;
    QString refusal; // for a Refused row, why the reader does not read it (French, shown as a tooltip)
    friend bool operator==(const ObjectRow& a, const ObjectRow& b) {
        return a.text == b.text && a.fileName == b.fileName && a.kind == b.kind && a.refusal == b.refusal;
    }
};

// Listed when character 5 is a hyphen, unless it is one of our temporary files (library/TemporaryNames.h).
bool isListedName(const QString& name);

// Characters 5-12 are eight hyphens: the list shows a separator row.
bool isSeparatorRowName(const QString& name);

// Characters 6-13 are eight hyphens: reading such an entry leaves the window title without an object title.
bool isSeparatorTitleName(const QString& name);

// The name without its first five and last four characters; empty for a name shorter than nine.
QString objectTitle(const QString& name);

// Letter case ignored, ties broken by code point so every platform gives one order.
bool objectNameLess(const QString& a, const QString& b);

// Sorts `names` in objectNameLess's order, faster than std::sort with it on a long list of ASCII names.
void sortObjectNames(QStringList& names);

// Why the reader refuses an entry by its name alone, in French; empty when it reads it (a name beginning
// with "F" and ending in ".txt", letter case ignored).
QString nameRefusal(const QString& name);

// The rows of the list for the entries of a language folder, in listing order.
QList<ObjectRow> objectRows(const QStringList& entryNames);

} // namespace library
