/*
 * Builds the lines of the library check report, one per problem, each as "<path>: <problem>".
 * libraryProblems walks the root, then each category and its languages, adding folder name faults
 * and each language's object problems. Within a language it gathers (name, problem) pairs from
 * hidden entries, refused rows, name rules, failed reads, template contents and name clashes.
 * COBOL column faults are added where the category wants the ruler. The pairs are then stably
 * sorted by object name, so the lines of one entry stay together in the list's order.
 */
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

// The window's own sentence (a dimmed row's tip, an entry left out, a read that failed) as the rest of a
// report line.
QString asReportText(QString sentence) {
    // Lowercases the first character and drops one final full stop. Example: "Non lu : x." becomes
    // "non lu : x".
    if (!sentence.isEmpty())
        sentence[0] = sentence[0].toLower();
    if (sentence.endsWith(u'.'))
        sentence.chop(1);
    return sentence;
}

// The editor's one name rule (library/NameRule.h), worded for the report; empty for a name it takes.
// `what` is "nom", or "titre" for an object, whose title is what the editor names.
QString nameProblem(QStringView name, const QString& what) {
    // The fault is worded after "nom refusé : " or "titre refusé : ", and a name that passes gives
    // an empty string.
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
        // A control character is shown as at least four upper-case hex digits: a tab, 0x9, gives
        // "U+0009".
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

// COBOL column faults are added to the library's own template problems only when cobol is true.
// Each fault is either a line running past the last column or an indicator moved out of its
// column.
QStringList templateProblems(const QByteArray& bytes, bool cobol) {
    QStringList problems = library::templateProblems(bytes);
    if (!cobol)
        return problems;
    // The window's first look at the template: indentation 0, no prefix, so the head is empty.
    const library::ShapedTemplate read = library::shapeTemplate(bytes, QStringView());
    // Faults are measured on the text as it would be pasted at indentation 0.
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
    // A language whose name starts with "." lists nothing, so it gives this one line and no other.
    if (!library::listsObjects(language)) {
        lines << where + QStringLiteral(": ne liste aucun objet : le nom du langage commence par « . »");
        return lines;
    }
    const ObjectListing listing = library.objects(category, language);
    // The name allows a listing, so the folder itself could not be listed.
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
        // Hidden entries also join names, so clashes between them and listed objects are found.
        names << hidden.name;
        found.append({hidden.name, asReportText(hidden.reason)});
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
        // Separators are checked for their name only. Refused rows report their refusal and are
        // not read.
        if (row.kind == library::RowKind::Separator)
            continue;
        if (row.kind == library::RowKind::Refused) {
            found.append({row.fileName, asReportText(row.refusal)});
            continue;
        }
        // Each template is read in full and checked. A read that fails is explained from the
        // path's current state, in the window's own wording.
        const QString path = platform::childPath(folder, row.fileName);
        const std::optional<QByteArray> bytes = platform::readWholeFile(path, library::kTemplateSizeLimit);
        if (!bytes) {
            found.append({row.fileName, asReportText(readFailureText(readFailureOf(
                                            platform::fileProblem(path, library::kTemplateSizeLimit))))});
            continue;
        }
        for (const QString& problem : templateProblems(*bytes, cobol))
            found.append({row.fileName, problem});
    }
    // Names in the folder that could not be decoded join the clash check as well.
    names += platform::undecodableEntryNames(folder);
    for (const library::NamedProblem& clash : library::nameClashes(names, true))
        found.append({clash.name, clash.problem});
    // The stable sort keeps the found order within one entry, so a name fault stays before a
    // content problem of the same file.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return library::objectNameLess(a.first, b.first); });
    for (const auto& [name, problem] : std::as_const(found))
        lines << where + u'/' + name + QStringLiteral(": ") + problem;
    return lines;
}

QStringList folderNameProblems(const Library& library, const QString& category) {
    // An empty category checks the root's category names with no prefix. Otherwise it checks that
    // category's language names, each prefixed with "category/".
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

// Root names come first, then for each category its language names followed by each of its
// languages' problems.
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
