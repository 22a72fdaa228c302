#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// What `quipstack check` and the editor's report find wrong in a library, one French line each. The walk of
// the library is the store's; these rules look at what it hands over: one template's bytes, one folder's
// names. The encoding is the reader's own rule (library::templateEncoding).
namespace library {

// Problems inside one template's bytes, read as the window reads it (Windows-1252 or UTF-8, any line
// endings), those of the whole file first, then line by line:
//  - "fins de ligne mêlées (N CR+LF, N LF, N CR)"
//  - "UTF-8 et Windows-1252 mêlés : …" (a line written in UTF-8 in a file read as Windows-1252)
//  - "ligne N : octet nul (0x00) …"
//  - "ligne N : octets qui ne sont pas de l'UTF-8 après la marque UTF-8 …" (shown and copied as U+FFFD; the
//    editor opens such a file read-only)
//  - "ligne N : l'octet 0xXX n'a pas de caractère en Windows-1252" (a file read as Windows-1252)
// COBOL columns are the copy's own rule (output/CobolColumns), asked by store::templateProblems().
QStringList templateProblems(QByteArrayView bytes);

struct NamedProblem {
    QString name;
    QString problem;
    friend bool operator==(const NamedProblem& a, const NamedProblem& b) {
        return a.name == b.name && a.problem == b.problem;
    }
};

// Names of one folder that clash: two names equal but for letter case or Unicode normalisation (the
// program compares names so, and such a pair cannot live on every file system; "é" composed or not looks
// the same twice), a name whose bytes are not UTF-8, and, among the listed names of a language, two with one
// sort key (characters 1-4, letter case ignored) or one title (letter case and normalisation ignored: the
// list shows two rows alike and `print` takes the first). One problem per later name of a clash, in
// `names` order sorted as the list sorts.
QList<NamedProblem> nameClashes(const QStringList& names, bool languageFolder);

} // namespace library
