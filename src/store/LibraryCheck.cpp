#include "store/LibraryCheck.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "library/LibraryFolders.h"
#include "library/LibraryProblems.h"
#include "library/NameRule.h"
#include "library/ObjectNames.h"
#include "library/TemplateText.h"
#include "platform/FileProblem.h"
#include "platform/FolderEntries.h"
#include "platform/TextFiles.h"
#include "store/GitAttributesCheck.h"

namespace store {

namespace {

QString unreadable(platform::FileProblem problem) {
    switch (problem) {
    case platform::FileProblem::Missing:
        return QStringLiteral("not read: gone while the library was checked");
    case platform::FileProblem::NotAFile:
        return QStringLiteral("not read: not a file");
    case platform::FileProblem::TooLarge:
        return QStringLiteral("not read: larger than the 32 MiB limit");
    case platform::FileProblem::NoPermission:
        return QStringLiteral("not read: permission denied");
    case platform::FileProblem::None:
    case platform::FileProblem::ReadError:
        break;
    }
    return QStringLiteral("not read: the system could not read it");
}

QString refusedName(const QString& name) {
    const bool f = name.startsWith(u'F', Qt::CaseInsensitive);
    const bool txt = name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    if (!f && !txt)
        return QStringLiteral("not read: the name does not begin with \"F\" nor end in \".txt\"");
    return f ? QStringLiteral("not read: the name does not end in \".txt\"")
             : QStringLiteral("not read: the name does not begin with \"F\"");
}

// The editor's one name rule (library/NameRule.h), worded for the report; empty for a name it takes.
QString nameProblem(QStringView name) {
    const library::NameCheck check = library::checkName(name);
    switch (check.fault) {
    case library::NameFault::None:
        return {};
    case library::NameFault::Empty:
        return QStringLiteral("name refused: it is empty");
    case library::NameFault::Slash:
    case library::NameFault::Control:
        return QStringLiteral("name refused: it holds the control character U+%1")
            .arg(check.character.unicode(), 4, 16, QChar(u'0'));
    case library::NameFault::WindowsCharacter:
        return QStringLiteral("name refused: a Windows share cannot hold \"%1\"").arg(check.character);
    case library::NameFault::EdgeSpace:
        return QStringLiteral("name refused: it begins or ends with a space");
    case library::NameFault::TrailingDot:
        return QStringLiteral("name refused: a Windows share cannot hold a name ending in \".\"");
    }
    return {};
}

// The problems of one language folder, in the list's order (entries left out of the list sorted the same
// way), each line prefixed with the entry's path inside the library.
} // namespace

QStringList languageProblems(const Library& library, const QString& category, const QString& language) {
    QStringList lines;
    const QString where = category + u'/' + language;
    if (!library::listsObjects(language)) {
        lines << where + QStringLiteral(": lists no objects: the language's name begins with \".\"");
        return lines;
    }
    const ObjectListing listing = library.objects(category, language);
    if (!listing.listed) {
        lines << where + QStringLiteral(": not read: the language folder cannot be listed");
        return lines;
    }
    const bool cobol = library::wantsCobolRuler(category);
    const QString folder = library.languagePath(category, language);
    QList<std::pair<QString, QString>> found; // entry name, problem
    QStringList names;
    for (const HiddenEntry& hidden : listing.hidden) {
        // Dot names are hidden on purpose: lock files, ".gitattributes".
        if (hidden.name.startsWith(u'.'))
            continue;
        names << hidden.name;
        found.append({hidden.name, QStringLiteral("not listed: character 5 is not a hyphen")});
        const QString nameFault = nameProblem(hidden.name);
        if (!nameFault.isEmpty())
            found.append({hidden.name, nameFault});
    }
    for (const library::ObjectRow& row : listing.rows) {
        names << row.fileName;
        // An object's title is what the editor names: "F010-Fin..txt" is refused there as "Fin." is.
        const QString nameFault = nameProblem(
            row.kind == library::RowKind::Template ? library::objectTitle(row.fileName) : row.fileName);
        if (!nameFault.isEmpty())
            found.append({row.fileName, nameFault});
        if (row.kind == library::RowKind::Separator)
            continue;
        if (row.kind == library::RowKind::Refused) {
            found.append({row.fileName, refusedName(row.fileName)});
            continue;
        }
        const QString path = platform::childPath(folder, row.fileName);
        const std::optional<QByteArray> bytes = platform::readWholeFile(path, library::kTemplateSizeLimit);
        if (!bytes) {
            found.append(
                {row.fileName, unreadable(platform::fileProblem(path, library::kTemplateSizeLimit))});
            continue;
        }
        for (const QString& problem : library::templateProblems(*bytes, cobol))
            found.append({row.fileName, problem});
    }
    names += platform::undecodableEntryNames(folder);
    for (const library::NamedProblem& clash : library::nameClashes(names, true))
        found.append({clash.name, clash.problem});
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return library::objectNameLess(a.first, b.first); });
    for (const auto& [name, problem] : std::as_const(found))
        lines << where + u'/' + name + QStringLiteral(": ") + problem;
    return lines;
}

QStringList folderNameProblems(const Library& library, const QString& category) {
    const QString where = category.isEmpty() ? QString() : category + u'/';
    QStringList names = category.isEmpty() ? library.categories().names : library.languages(category).names;
    names +=
        platform::undecodableEntryNames(category.isEmpty() ? library.root() : library.categoryPath(category));
    QStringList lines;
    for (const QString& name : names) {
        const QString nameFault = nameProblem(name);
        if (!nameFault.isEmpty())
            lines << where + name + QStringLiteral(": ") + nameFault;
    }
    for (const library::NamedProblem& clash : library::nameClashes(names, false))
        lines << where + clash.name + QStringLiteral(": ") + clash.problem;
    return lines;
}

QStringList libraryProblems(const Library& library) {
    QStringList lines = gitAttributesProblems(library.root());
    lines += folderNameProblems(library);
    for (const QString& category : library.categories().names) {
        lines += folderNameProblems(library, category);
        for (const QString& language : library.languages(category).names)
            lines += languageProblems(library, category, language);
    }
    return lines;
}

} // namespace store
