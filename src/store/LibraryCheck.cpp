#include "store/LibraryCheck.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "library/LibraryFolders.h"
#include "library/LibraryProblems.h"
#include "library/NameRule.h"
#include "library/ObjectNames.h"
#include "library/ShapedTemplate.h"
#include "library/TemplateText.h"
#include "output/CobolColumns.h"
#include "platform/FileProblem.h"
#include "platform/FolderEntries.h"
#include "platform/TextFiles.h"

namespace store {

namespace {

QString unreadable(platform::FileProblem problem) {
    switch (problem) {
    case platform::FileProblem::Missing:
        return QStringLiteral("non lu : disparu pendant la vérification");
    case platform::FileProblem::DanglingLink:
        return QStringLiteral("non lu : lien symbolique vers un fichier qui n'existe pas");
    case platform::FileProblem::LinkLoop:
        return QStringLiteral("non lu : lien symbolique qui mène à lui-même (une boucle de liens)");
    case platform::FileProblem::NotAFile:
        return QStringLiteral("non lu : ce n'est pas un fichier");
    case platform::FileProblem::TooLarge:
        return QStringLiteral("non lu : plus gros que la limite de 32 Mio");
    case platform::FileProblem::NoPermission:
        return QStringLiteral("non lu : la lecture n'est pas permise");
    case platform::FileProblem::None:
    case platform::FileProblem::ReadError:
        break;
    }
    return QStringLiteral("non lu : le système n'a pas pu le lire");
}

QString refusedName(const QString& name) {
    const bool f = name.startsWith(u'F', Qt::CaseInsensitive);
    const bool txt = name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    if (!f && !txt)
        return QStringLiteral("non lu : le nom ne commence pas par « F » et ne finit pas par « .txt »");
    return f ? QStringLiteral("non lu : le nom ne finit pas par « .txt »")
             : QStringLiteral("non lu : le nom ne commence pas par « F »");
}

// The editor's one name rule (library/NameRule.h), worded for the report; empty for a name it takes.
// `what` is "nom", or "titre" for an object, whose title is what the editor names.
QString nameProblem(QStringView name, const QString& what) {
    const library::NameCheck check = library::checkName(name);
    const QString refused = what + QStringLiteral(" refusé : ");
    switch (check.fault) {
    case library::NameFault::None:
        return {};
    case library::NameFault::Empty:
        return refused + QStringLiteral("il est vide");
    case library::NameFault::Slash:
        return refused + QStringLiteral("il contient « / »");
    case library::NameFault::Control:
        return refused +
               QStringLiteral("il contient le caractère de contrôle U+%1")
                   .arg(QString::number(check.character.unicode(), 16).toUpper().rightJustified(4, u'0'));
    case library::NameFault::WindowsCharacter:
        return refused + QStringLiteral("un partage Windows refuse le caractère « %1 »").arg(check.character);
    case library::NameFault::EdgeSpace:
        return refused + QStringLiteral("il commence ou finit par une espace");
    case library::NameFault::TrailingDot:
        return refused + QStringLiteral("un partage Windows refuse un nom qui finit par « . »");
    }
    return {};
}

} // namespace

QStringList templateProblems(const QByteArray& bytes, bool cobol) {
    QStringList problems = library::templateProblems(bytes);
    if (!cobol)
        return problems;
    // The window's first look at the template: indentation 0, no prefix, so the head is empty.
    const library::ShapedTemplate read = library::shapeTemplate(bytes, QStringView());
    for (const output::CobolColumnFault& fault : output::cobolColumnFaultsAsPasted(read.toPaste, 0))
        problems << (fault.kind == output::CobolColumnFault::Kind::PastLastColumn
                         ? QStringLiteral("ligne %1 : dépasse la colonne %2 (finit en colonne %3)")
                               .arg(fault.line)
                               .arg(output::kCobolLastColumn)
                               .arg(fault.column)
                         : QStringLiteral("ligne %1 : l'indicateur « %2 » passe en colonne %3, hors de la "
                                          "colonne %4")
                               .arg(fault.line)
                               .arg(fault.indicator)
                               .arg(fault.column)
                               .arg(output::kCobolIndicatorColumn));
    return problems;
}

// The problems of one language folder, in the list's order (entries left out of the list sorted the same
// way), each line prefixed with the entry's path inside the library.

QStringList languageProblems(const Library& library, const QString& category, const QString& language) {
    QStringList lines;
    const QString where = category + u'/' + language;
    if (!library::listsObjects(language)) {
        lines << where + QStringLiteral(": ne liste aucun objet : le nom du langage commence par « . »");
        return lines;
    }
    const ObjectListing listing = library.objects(category, language);
    if (!listing.listed) {
        lines << where + QStringLiteral(": non lu : le dossier du langage ne peut pas être listé");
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
        found.append({hidden.name, QStringLiteral("non listé : le cinquième caractère n'est pas un tiret")});
        const QString nameFault = nameProblem(hidden.name, QStringLiteral("nom"));
        if (!nameFault.isEmpty())
            found.append({hidden.name, nameFault});
    }
    for (const library::ObjectRow& row : listing.rows) {
        names << row.fileName;
        // An object's title is what the editor names: "F010-Fin..txt" is refused there as "Fin." is.
        const bool titled = row.kind == library::RowKind::Template;
        const QString nameFault = nameProblem(titled ? library::objectTitle(row.fileName) : row.fileName,
                                              titled ? QStringLiteral("titre") : QStringLiteral("nom"));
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
        for (const QString& problem : templateProblems(*bytes, cobol))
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
        const QString nameFault = nameProblem(name, QStringLiteral("nom"));
        if (!nameFault.isEmpty())
            lines << where + name + QStringLiteral(": ") + nameFault;
    }
    for (const library::NamedProblem& clash : library::nameClashes(names, false))
        lines << where + clash.name + QStringLiteral(": ") + clash.problem;
    return lines;
}

QStringList libraryProblems(const Library& library) {
    QStringList lines = folderNameProblems(library);
    for (const QString& category : library.categories().names) {
        lines += folderNameProblems(library, category);
        for (const QString& language : library.languages(category).names)
            lines += languageProblems(library, category, language);
    }
    return lines;
}

} // namespace store
