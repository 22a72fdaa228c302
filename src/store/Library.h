#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "library/ObjectNames.h"
#include "library/SelectorRows.h"
#include "library/ShapedTemplate.h"
#include "platform/FileProblem.h"

// The template library on disk, "Gabarit" / category / language / one file per object, as every front end
// sees it: the window, the command line and the library editor walk it only through this class.
//
// Read side: the categories and languages as the popups list them, the objects of a language as the list
// shows them (order, titles, separators, refused rows with their reason, entries left out with theirs),
// and the read of one template into its shaped text. Nothing is cached: each call asks the file system.
namespace store {

// "Gabarit" in the application folder; empty when that folder cannot be named.
QString defaultLibraryRoot();

// Why reading a template gave no text.
enum class ReadFailure {
    None,
    NoLanguageFolder, // the category or language folder is gone (or the root)
    RefusedName,      // the name does not begin with "F" or does not end in ".txt"
    Missing,          // no such entry any more
    DanglingLink,     // a symbolic link to nothing
    LinkLoop,         // symbolic links that lead back to themselves
    NotAFile,         // a folder, a pipe or a device named like a template
    TooLarge,         // more than library::kTemplateSizeLimit
    NoPermission,     // the user may not read it
    ReadError,        // any other failure of the system
};

// What the display says in place of a template that could not be read: one short French sentence.
QString readFailureText(ReadFailure failure);
// The same reason alone, in lower case and without a full stop, for a sentence of the caller's own.
QString readFailureReason(ReadFailure failure);

// Why a template named as the reader reads could not be read, from what the system says of its path.
ReadFailure readFailureOf(platform::FileProblem problem);
// Why the template at this path cannot be read, asked of the system after a read failed.
ReadFailure readFailureAt(const QString& path);

struct TemplateRead {
    ReadFailure failure = ReadFailure::None;
    library::ShapedTemplate text; // empty unless ok()
    bool ok() const { return failure == ReadFailure::None; }
};

// An entry of a language folder that the list leaves out (its fifth character is no hyphen).
struct HiddenEntry {
    QString name;
    QString reason; // French, for the editor
};

struct ObjectListing {
    bool listed = false;            // the language folder can be listed: the list shows a heading
    QList<library::ObjectRow> rows; // in the list's order; see library::RowKind
    QList<HiddenEntry> hidden;      // in the folder's order
};

class Library {
public:
    // `root` is the library folder itself ("…/Gabarit"); an empty root is a library that cannot be used.
    explicit Library(QString root);

    const QString& root() const { return root_; }
    bool rootIsFolder() const;
    // Creates the root when it is missing (a failure is not reported); true when it exists afterwards.
    bool prepareRoot() const;
    // Creates a category folder that has gone missing since it was listed; a failure is not reported.
    void prepareCategory(const QString& category) const;

    // Empty when a name is empty.
    QString categoryPath(const QString& category) const;
    QString languagePath(const QString& category, const QString& language) const;

    // The popup rows, and the row of `remembered` when `mayRestore` (library::selectorRows).
    library::SelectorRows categories(const QString& remembered = {}, bool mayRestore = false) const;
    library::SelectorRows languages(const QString& category, const QString& remembered = {},
                                    bool mayRestore = false) const;

    // The object list of one language. Not listed (no heading, no rows) when the root is no folder, the
    // category is empty, the language folder is no folder or its name begins with ".".
    ObjectListing objects(const QString& category, const QString& language) const;

    // Reads the template `fileName` of a language and shapes it with `head` (output::lineHead): decoded,
    // line breaks made single CRs, "<User>" filled, `head` before every line.
    TemplateRead read(const QString& category, const QString& language, const QString& fileName,
                      QStringView head) const;

private:
    QString root_;
};

} // namespace store
