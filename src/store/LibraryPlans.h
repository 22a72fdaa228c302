#pragma once

#include <functional>
#include <QString>
#include <QStringList>

#include "store/FileSteps.h"

// Every change the editor makes to the library's tree, as a plan: computed from the folders as they are on
// disk at that moment (never from what a view listed earlier), then carried out whole or not at all
// (store::carryOut). A plan names itself for the undo history, says what the library's history records,
// and where the view goes once it is done or undone. A refused plan says why and has no step.
namespace store {

class Library;

// A row of the library: a category, a language of it, an entry of that language (empty parts above).
struct EntryPlace {
    QString category;
    QString language;
    QString fileName;
    bool operator==(const EntryPlace& o) const {
        return category == o.category && language == o.language && fileName == o.fileName;
    }
    bool operator!=(const EntryPlace& o) const { return !(*this == o); }
};

struct Plan {
    QString refusal;   // why nothing is done; empty for a plan that can be carried out
    QString text;      // for the undo history: "Renommer « Lecture »"
    QString message;   // for the library's history: "Renomme Cobol/Batch/Lecture en Cobol/Batch/Entrée"
    QStringList paths; // every path the steps touch, for the library's history
    QList<FileStep> steps;
    EntryPlace done;       // the row to show once done
    EntryPlace undone;     // and once undone
    int templateCount = 0; // a trashed category or language: the templates that go with it

    bool ok() const { return refusal.isEmpty(); }
    static Plan refused(const QString& why) {
        Plan plan;
        plan.refusal = why;
        return plan;
    }
};

// Who else edits a template ("Marie sur poste-3"), or empty: a template another editor holds is never
// renamed, moved or trashed under it.
using HeldBy = std::function<QString(const QString& templatePath)>;

class LibraryPlans {
public:
    explicit LibraryPlans(const Library& library, HeldBy heldBy = {});

    Plan newCategory(const QString& name) const;
    Plan newLanguage(const QString& category, const QString& name) const;
    // Why a command that asks for a name (or a place) would be refused whatever the answer: the window
    // says it instead of asking. Empty when the answer decides.
    QString newLanguageRefusal(const QString& category) const;
    QString newObjectRefusal(const EntryPlace& at) const;
    QString renameRefusal(const EntryPlace& at) const;
    QString moveToRefusal(const EntryPlace& at) const;
    // After the entry `at` names, or last in its language.
    Plan newObject(const EntryPlace& at, const QString& title) const;
    Plan newSeparator(const EntryPlace& at) const;
    // A category, a language or an object (its key kept).
    Plan rename(const EntryPlace& at, const QString& newName) const;
    // The copy just after the original.
    Plan duplicate(const EntryPlace& at) const;
    Plan trash(const EntryPlace& at) const;
    // Up (negative) or down among the listed entries of its language.
    Plan move(const EntryPlace& at, int steps) const;
    // Last in another language.
    Plan moveTo(const EntryPlace& at, const QString& category, const QString& language) const;
    // Dropped on a row: its place in the same language, the end of another language; on a category, its
    // language of the same name, else its only one.
    Plan drop(const EntryPlace& at, const EntryPlace& target) const;
    // A dimmed entry renamed to a listed name, last in its language.
    Plan makeValid(const EntryPlace& at) const;
    // A template deleted from the library, found in its history, brought back with `bytes` under its
    // former name (its folders made again when gone); last in its language under a new key when its key
    // is another's now.
    Plan bringBack(const EntryPlace& was, const QByteArray& bytes) const;

    // "Cobol/Batch/Paragraphe": a place as the history's messages name it.
    static QString nameInHistory(const EntryPlace& place);

private:
    QString path(const EntryPlace& place) const;
    QStringList listed(const EntryPlace& language) const;
    QStringList allNames(const EntryPlace& language) const;
    QString holderRefusal(const QStringList& paths) const;
    Plan withNew(const EntryPlace& at, const QString& title, const QByteArray& bytes, bool separator,
                 int row) const;

    const Library& library_;
    HeldBy heldBy_;
};

} // namespace store
