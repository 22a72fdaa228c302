#pragma once

#include <QString>
#include <QStringList>

#include "store/Library.h"

// The library's problems as `quipstack check` prints them and the editor's report lists them: one line per
// problem, "<path inside the library>: <what is wrong>" in French, in the popups' and the list's order.
// The rules are library::templateProblems(), library::nameClashes() and, in a COBOL category, the copy's own
// column rule (output::cobolColumnFaultsAsPasted); the walk is the store's.
namespace store {

// What is wrong inside one template's bytes: library::templateProblems(), and in a COBOL category the
// lines the window's notice counts when it shows the template at indentation 0 without a prefix (as it
// starts): read by the window's reader, "<User>" filled, "<Recup />" taken out as the copy takes it out.
//  - "ligne N : dépasse la colonne 72 (finit en colonne C)"
QStringList templateProblems(const QByteArray& bytes, bool cobol);

// Names of one level (the categories, or the languages of `category`) equal but for letter case.
QStringList folderNameProblems(const Library& library, const QString& category = {});

// Everything wrong in one language folder: names left out or refused, clashing names and sort keys,
// templates that cannot be read, and what templateProblems() finds in each readable one.
QStringList languageProblems(const Library& library, const QString& category, const QString& language);

// The whole library: category names, then per category its language names and each language.
QStringList libraryProblems(const Library& library);

} // namespace store
