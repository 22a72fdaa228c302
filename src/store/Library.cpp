/*
 * Implements the read side of the library. Paths are built from the root, the category and the
 * language. Popup rows and object lists come fresh from the folder entries on each call, and one
 * template is read into shaped text. A failed read goes from platform::FileProblem to ReadFailure
 * to French text, either as the reason alone or with a head. objects and read check the folders
 * before touching any file.
 */
#include "store/Library.h"

#include <optional>

#include "library/LibraryFolders.h"
#include "library/TemplateText.h"
#include "library/TemporaryNames.h"
#include "platform/AppFolder.h"
#include "platform/FileProblem.h"
#include "platform/FolderEntries.h"
#include "platform/TemplateLocks.h"
#include "platform/TextFiles.h"

namespace store {

QString defaultLibraryRoot() {
    return platform::childPath(platform::applicationFolder(), library::kLibraryFolderName);
}

// Each failure has one fixed French phrase; None gives an empty string.
QString readFailureReason(ReadFailure failure) {
    switch (failure) {
    case ReadFailure::None:
        return {};
    case ReadFailure::NoLanguageFolder:
        return QStringLiteral("le dossier du langage n'existe plus");
    case ReadFailure::RefusedName:
        return QStringLiteral("le nom doit commencer par F et finir par .txt");
    case ReadFailure::Missing:
        return QStringLiteral("ce gabarit n'existe plus");
    case ReadFailure::DanglingLink:
        return QStringLiteral("ce gabarit est un lien vers un fichier qui n'existe pas");
    case ReadFailure::LinkLoop:
        return QStringLiteral("ce gabarit est un lien qui mène à lui-même (une boucle de liens)");
    case ReadFailure::NotAFile:
        return QStringLiteral("ce gabarit n'est pas un fichier");
    case ReadFailure::TooLarge:
        return QStringLiteral("ce gabarit dépasse 32 Mio");
    case ReadFailure::NoPermission:
        return QStringLiteral("la lecture de ce gabarit n'est pas permise");
    case ReadFailure::ReadError:
        return QStringLiteral("la lecture de ce gabarit a échoué");
    }
    return {};
}

// A missing language folder reads as not found, and every other failure as not read. Example:
// Missing gives "Non lu : ce gabarit n'existe plus.".
QString readFailureText(ReadFailure failure) {
    if (failure == ReadFailure::None)
        return {};
    const QString head = failure == ReadFailure::NoLanguageFolder ? QStringLiteral("Gabarit non trouvé : ")
                                                                  : QStringLiteral("Non lu : ");
    return head + readFailureReason(failure) + u'.';
}

// None cannot describe a read that has already failed, so it falls through with ReadError to the
// catch-all.
ReadFailure readFailureOf(platform::FileProblem problem) {
    switch (problem) {
    case platform::FileProblem::Missing:
        return ReadFailure::Missing;
    case platform::FileProblem::DanglingLink:
        return ReadFailure::DanglingLink;
    case platform::FileProblem::LinkLoop:
        return ReadFailure::LinkLoop;
    case platform::FileProblem::NotAFile:
        return ReadFailure::NotAFile;
    case platform::FileProblem::TooLarge:
        return ReadFailure::TooLarge;
    case platform::FileProblem::NoPermission:
        return ReadFailure::NoPermission;
    case platform::FileProblem::None: // readable again a moment later: still, this read failed
    case platform::FileProblem::ReadError:
        break;
    }
    return ReadFailure::ReadError;
}

// The system is asked after the read, so the answer describes the path as it is now. A file that
// has become readable again therefore still yields ReadError.
ReadFailure readFailureAt(const QString& path) {
    return readFailureOf(platform::fileProblem(path, library::kTemplateSizeLimit));
}

Library::Library(QString root)
    : root_(std::move(root)) {}

bool Library::rootIsFolder() const {
    return platform::isFolder(root_);
}

// A failed creation shows only through the second exists check.
bool Library::prepareRoot() const {
    if (!platform::exists(root_))
        platform::createFolder(root_);
    return platform::exists(root_);
}

void Library::prepareCategory(const QString& category) const {
    const QString folder = categoryPath(category);
    if (!platform::exists(folder))
        platform::createFolder(folder);
}

QString Library::categoryPath(const QString& category) const {
    return platform::childPath(root_, category);
}

QString Library::languagePath(const QString& category, const QString& language) const {
    return platform::childPath(categoryPath(category), language);
}

// remembered and mayRestore pass straight to library::selectorRows along with freshly listed
// entries.
library::SelectorRows Library::categories(const QString& remembered, bool mayRestore) const {
    return library::selectorRows(platform::folderEntries(root_), library::SelectorLevel::Category, remembered,
                                 mayRestore);
}

library::SelectorRows Library::languages(const QString& category, const QString& remembered,
                                         bool mayRestore) const {
    return library::selectorRows(platform::folderEntries(categoryPath(category)),
                                 library::SelectorLevel::Language, remembered, mayRestore);
}

ObjectListing Library::objects(const QString& category, const QString& language) const {
    ObjectListing listing;
    // Checks run from the outside in: the root, the category name, the language folder, then
    // whether the language lists objects. listed stays false if any of them fails.
    if (!rootIsFolder() || category.isEmpty())
        return listing;
    const QString folder = languagePath(category, language);
    if (!platform::isFolder(folder) || !library::listsObjects(language))
        return listing;
    listing.listed = true;
    // One listing of names feeds both the rows and the hidden entries, so both describe the same
    // state of the folder.
    const QStringList names = platform::folderEntryNames(folder);
    listing.rows = library::objectRows(names);
    // Hidden gets each unlisted name that is not the program's own lock, temporary or
    // folder-marker file, each with the same French reason.
    for (const QString& name : names)
        if (!library::isListedName(name) && !platform::TemplateLocks::isLockFileName(name) &&
            !library::isTemporaryFileName(name) && name != library::kFolderMarkerName)
            listing.hidden.append(
                {name, QStringLiteral("Non listé : le cinquième caractère n'est pas un tiret")});
    return listing;
}

TemplateRead Library::read(const QString& category, const QString& language, const QString& fileName,
                           QStringView head) const {
    TemplateRead result;
    const QString folder = languagePath(category, language);
    // A missing folder is reported before the name is checked, so a refused name in a vanished
    // folder shows as not found.
    if (!platform::exists(folder)) {
        result.failure = ReadFailure::NoLanguageFolder;
        return result;
    }
    if (!library::isReadableTemplateName(fileName)) {
        result.failure = ReadFailure::RefusedName;
        return result;
    }
    const QString path = platform::childPath(folder, fileName);
    // The size limit is passed to the read itself. An empty result is then explained by asking the
    // system about the path.
    const std::optional<QByteArray> bytes = platform::readWholeFile(path, library::kTemplateSizeLimit);
    if (!bytes) {
        result.failure = readFailureAt(path);
        return result;
    }
    // Decoding, filling and shaping run as one pass over the file's bytes.
    result.text = library::shapeTemplate(*bytes, head);
    return result;
}

} // namespace store
