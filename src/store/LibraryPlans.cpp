/*
 * Turns each edit of the library tree into a Plan: the file steps to run in order, the paths they
 * touch, a history text and message, and the places to select after (done) and before (undone).
 * The edits are new category, language, object or separator, rename, duplicate, trash, reorder,
 * move, giving a greyed entry a valid name, and bringing a trashed template back. Most planners
 * first classify the chosen place with kindOf() against the Library's current listings, and return
 * Plan::refused with a French reason when it does not fit. Where a sort key must be made free,
 * keyForRow() supplies the key and the renames of neighbours; those renames go first in the steps,
 * so the final create or rename lands on a free name. Plans that rename, move or remove existing
 * files ask the heldBy_ callback about the paths involved, and one held template stops the whole
 * plan.
 */
#include "store/LibraryPlans.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

#include "library/LibraryFolders.h"
#include "library/NameRule.h"
#include "library/ObjectNames.h"
#include "library/TemplateText.h"
#include "platform/TextFiles.h"
#include "store/Library.h"

namespace store {

namespace {
// Bounds firstAccepted(): candidates 1 to 999 are tried, so when every one is refused the caller
// gets an empty name and refuses the edit itself.
constexpr int kCandidates = 999; // "Titre 2" … "Titre 999": past that, the user names it
// Compared with the name in the file system's encoding (QFile::encodeName), not with its character
// count, so in UTF-8 an accented letter counts as two bytes.
constexpr int kNameBytesLimit = 255;

// What kindOf() finds at a place: None when any level of it is not in the current listing, Refused
// for a row the listing marks refused, Hidden for an entry only in the listing's hidden list.
enum class EntryKind { None, Category, Language, Template, Separator, Refused, Hidden };

// A separator row has no title of its own, so its file name stands in the history text and in
// messages.
QString titleOf(const QString& fileName) {
    return library::isSeparatorRowName(fileName) ? fileName : library::objectTitle(fileName);
}

// The pairs are bare file names inside `folder`; the steps keep the pairs' order, which is the
// order they will run in.
QList<FileStep> renameSteps(const QString& folder, const QList<QPair<QString, QString>>& renames) {
    QList<FileStep> steps;
    for (const auto& rename : renames)
        steps.append(
            FileStep::rename(QDir(folder).filePath(rename.first), QDir(folder).filePath(rename.second)));
    return steps;
}

// The entries the steps start from: those another editor must not hold.
QStringList sourcesOf(const QList<FileStep>& steps) {
    QStringList paths;
    for (const FileStep& step : steps)
        paths.append(step.path);
    return paths;
}

// Unlike sourcesOf(), rename targets count too, and a name that is both a target and a later
// source appears once: renames A→B then B→C give A, B, C.
QStringList pathsOf(const QList<FileStep>& steps) {
    QStringList paths;
    for (const FileStep& step : steps) {
        paths.append(step.path);
        if (step.kind == FileStep::Kind::Rename)
            paths.append(step.target);
    }
    paths.removeDuplicates();
    return paths;
}

// The place of the language folder that holds `at`, used to list its siblings and to build its
// path.
EntryPlace languageOf(const EntryPlace& at) {
    return {at.category, at.language, {}};
}

// The first of "base", "base 2"… that `refusal` accepts, the last candidate checked too; empty when none.
QString firstAccepted(const std::function<QString(int)>& candidate,
                      const std::function<QString(const QString&)>& refusal) {
    // Candidate 1 is the first tried: in makeValid() it is the bare base, so with "Titre" and
    // "Titre 2" refused, n = 3 gives "Titre 3".
    for (int n = 1; n <= kCandidates; ++n) {
        QString name = candidate(n);
        if (refusal(name).isEmpty())
            return name;
    }
    return {};
}
} // namespace

// heldBy_ may be empty; holderRefusal() then refuses nothing and every plan goes ahead without
// asking about other editors.
LibraryPlans::LibraryPlans(const Library& library, HeldBy heldBy)
    : library_(library)
    , heldBy_(std::move(heldBy)) {}

// Static so a refusal message can be built without an instance. A place with all three parts gives
// "category/language/<title>"; callers take its last section for the short label shown in a plan's
// text.
QString LibraryPlans::nameInHistory(const EntryPlace& place) {
    QStringList parts{place.category};
    if (!place.language.isEmpty())
        parts.append(place.language);
    if (!place.fileName.isEmpty())
        parts.append(titleOf(place.fileName));
    return parts.join(u'/');
}

// A file name given without a language is ignored and the category folder is returned.
QString LibraryPlans::path(const EntryPlace& place) const {
    if (place.language.isEmpty())
        return library_.categoryPath(place.category);
    const QString language = library_.languagePath(place.category, place.language);
    return place.fileName.isEmpty() ? language : QDir(language).filePath(place.fileName);
}

// Refused rows are left out, in the listing's order: this is the list that row numbers index and
// that keyForRow() picks a free key from.
QStringList LibraryPlans::listed(const EntryPlace& language) const {
    QStringList names;
    for (const library::ObjectRow& row : library_.objects(language.category, language.language).rows)
        if (row.kind != library::RowKind::Refused)
            names.append(row.fileName);
    return names;
}

// Every name in the folder, refused rows and hidden entries included, so a title check also
// rejects a title that would clash with a greyed entry.
QStringList LibraryPlans::allNames(const EntryPlace& language) const {
    const ObjectListing listing = library_.objects(language.category, language.language);
    QStringList names;
    for (const library::ObjectRow& row : listing.rows)
        names.append(row.fileName);
    for (const HiddenEntry& hidden : listing.hidden)
        names.append(hidden.name);
    return names;
}

namespace {
// Checks each level top-down against the live listings, so a place whose category, language or
// file has gone since it was selected gives None. File names match exactly; rows are searched
// before hidden entries.
EntryKind kindOf(const Library& library, const EntryPlace& at) {
    if (at.category.isEmpty())
        return EntryKind::None;
    if (!library.categories().names.contains(at.category))
        return EntryKind::None;
    if (at.language.isEmpty())
        return EntryKind::Category;
    const ObjectListing listing = library.objects(at.category, at.language);
    // A language must be both listed by objects() and present among the category's language names
    // to count.
    if (!listing.listed || !library.languages(at.category).names.contains(at.language))
        return EntryKind::None;
    if (at.fileName.isEmpty())
        return EntryKind::Language;
    for (const library::ObjectRow& row : listing.rows) {
        if (row.fileName != at.fileName)
            continue;
        switch (row.kind) {
        case library::RowKind::Template:
            return EntryKind::Template;
        case library::RowKind::Separator:
            return EntryKind::Separator;
        case library::RowKind::Refused:
            return EntryKind::Refused;
        }
    }
    for (const HiddenEntry& hidden : listing.hidden)
        if (hidden.name == at.fileName)
            return EntryKind::Hidden;
    return EntryKind::None;
}

// Names only the deepest part of the place, e.g. just the title for a template.
QString vanished(const EntryPlace& at) {
    return QStringLiteral("« %1 » n'existe plus.").arg(LibraryPlans::nameInHistory(at).section(u'/', -1));
}
} // namespace

// Paths are asked in order and the first one with a holder decides the message, which names that
// template's title and its holder.
QString LibraryPlans::holderRefusal(const QStringList& paths) const {
    if (!heldBy_)
        return {};
    for (const QString& templatePath : paths) {
        const QString holder = heldBy_(templatePath);
        if (!holder.isEmpty())
            return QStringLiteral("« %1 » est en cours de modification par %2 : rien n'est changé.")
                .arg(library::objectTitle(QFileInfo(templatePath).fileName()), holder);
    }
    return {};
}

namespace {
// A new folder is shared with the team even while empty (library/LibraryFolders.h).
FileStep folderMarker(const QString& folder) {
    return FileStep::createFile(QDir(folder).filePath(library::kFolderMarkerName), {});
}
} // namespace

// Unlike the other planners it starts from no selection, so undone stays empty. The folder is
// created before its marker file because the marker goes inside it.
Plan LibraryPlans::newCategory(const QString& name) const {
    const QString refusal = folderNameRefusal(name, library_.categories().names);
    if (!refusal.isEmpty())
        return Plan::refused(refusal);
    Plan plan;
    const QString folder = library_.categoryPath(name);
    plan.text = QStringLiteral("Nouvelle catégorie « %1 »").arg(name);
    plan.message = QStringLiteral("Ajoute %1").arg(name);
    plan.steps = {FileStep::createFolder(folder), folderMarker(folder)};
    plan.paths = {folder};
    plan.done = {name, {}, {}};
    return plan;
}

// The category must exist as a category now; a language or file selection inside it does not count
// here, as only the category name is passed.
QString LibraryPlans::newLanguageRefusal(const QString& category) const {
    if (category.isEmpty() || kindOf(library_, {category, {}, {}}) != EntryKind::Category)
        return QStringLiteral("Choisissez d'abord la catégorie du nouveau langage.");
    return {};
}

// undone is the parent category, the selection before the language existed.
Plan LibraryPlans::newLanguage(const QString& category, const QString& name) const {
    if (const QString refusal = newLanguageRefusal(category); !refusal.isEmpty())
        return Plan::refused(refusal);
    const QString refusal = folderNameRefusal(name, library_.languages(category).names);
    if (!refusal.isEmpty())
        return Plan::refused(refusal);
    Plan plan;
    const QString folder = library_.languagePath(category, name);
    plan.text = QStringLiteral("Nouveau langage « %1 »").arg(name);
    plan.message = QStringLiteral("Ajoute %1").arg(nameInHistory({category, name, {}}));
    plan.steps = {FileStep::createFolder(folder), folderMarker(folder)};
    plan.paths = {folder};
    plan.done = {category, name, {}};
    plan.undone = {category, {}, {}};
    return plan;
}

// Shared by newObject(), newSeparator() and duplicate(), and run dry by newObjectRefusal(). The
// new file takes the key for `row` among the listed names; neighbours' renames come first and only
// their sources are checked for holders, since the new file has none yet.
Plan LibraryPlans::withNew(const EntryPlace& at, const QString& title, const QByteArray& bytes,
                           bool separator, int row) const {
    const EntryPlace language = languageOf(at);
    const KeyChoice key = keyForRow(listed(language), row);
    const QString folder = path(language);
    const QString name = separator ? separatorFileName(key.key) : objectFileName(key.key, title);
    Plan plan;
    plan.steps = renameSteps(folder, key.renames);
    plan.refusal = holderRefusal(sourcesOf(plan.steps));
    if (!plan.ok())
        return Plan::refused(plan.refusal);
    plan.steps.append(FileStep::createFile(QDir(folder).filePath(name), bytes));
    plan.paths = pathsOf(plan.steps);
    plan.done = {at.category, at.language, name};
    plan.undone = at;
    return plan;
}

namespace {
// The row just after the selected entry, or the end when none is selected or it is not listed:
// with listed [a, b, c], "b" gives 2 and an empty name gives 3.
int rowAfter(const QStringList& listed, const QString& fileName) {
    const qsizetype at = listed.indexOf(fileName);
    return at >= 0 ? int(at) + 1 : int(listed.size());
}
} // namespace

// Builds the real plan with an empty title and keeps only its refusal, which tells in advance
// whether the renumbering would touch a held template.
QString LibraryPlans::newObjectRefusal(const EntryPlace& at) const {
    if (at.language.isEmpty() || kindOf(library_, languageOf(at)) != EntryKind::Language)
        return QStringLiteral(
            "Choisissez d'abord un langage (ou l'un de ses objets) : le nouvel objet s'y ajoute.");
    // The key and the renumbering it needs depend on the row only, never on the title.
    return withNew(at, {}, QByteArray(), false, rowAfter(listed(languageOf(at)), at.fileName)).refusal;
}

// The title is checked against every name in the folder, greyed entries included, after the place
// and renumbering pass.
Plan LibraryPlans::newObject(const EntryPlace& at, const QString& title) const {
    if (const QString refusal = newObjectRefusal(at); !refusal.isEmpty())
        return Plan::refused(refusal);
    const QString refusal = titleRefusal(title, allNames(languageOf(at)));
    if (!refusal.isEmpty())
        return Plan::refused(refusal);
    // New templates are Windows-1252 with CR LF, as the sample library: empty, they are both at once.
    Plan plan = withNew(at, title, QByteArray(), false, rowAfter(listed(languageOf(at)), at.fileName));
    plan.text = QStringLiteral("Nouvel objet « %1 »").arg(title);
    plan.message = QStringLiteral("Ajoute %1").arg(nameInHistory(plan.done));
    return plan;
}

// A separator has no title, so there is no title check; its file name comes from the key alone.
Plan LibraryPlans::newSeparator(const EntryPlace& at) const {
    if (at.language.isEmpty() || kindOf(library_, languageOf(at)) != EntryKind::Language)
        return Plan::refused(QStringLiteral("Choisissez d'abord un langage."));
    Plan plan = withNew(at, {}, QByteArray(), true, rowAfter(listed(languageOf(at)), at.fileName));
    plan.text = QStringLiteral("Nouvelle ligne de séparation");
    plan.message =
        QStringLiteral("Ajoute une ligne de séparation dans %1").arg(nameInHistory(languageOf(at)));
    return plan;
}

namespace {
// The templates under a category or a language folder, as the library lists them.
QStringList templatesUnder(const Library& library, const EntryPlace& at) {
    QStringList paths;
    // A category place covers all its languages. Only Template rows are collected, so separators
    // and greyed rows are never asked about holders.
    const QStringList languages =
        at.language.isEmpty() ? library.languages(at.category).names : QStringList{at.language};
    for (const QString& language : languages) {
        const QString folder = library.languagePath(at.category, language);
        for (const library::ObjectRow& row : library.objects(at.category, language).rows)
            if (row.kind == library::RowKind::Template)
                paths.append(QDir(folder).filePath(row.fileName));
    }
    return paths;
}
} // namespace

// Checks run from the broadest reason to the narrowest. Renaming a category or language folder
// moves every template under it, so any one held refuses the rename.
QString LibraryPlans::renameRefusal(const EntryPlace& at) const {
    if (at.category.isEmpty())
        return QStringLiteral("Choisissez d'abord une catégorie, un langage ou un objet.");
    const EntryKind kind = kindOf(library_, at);
    if (kind == EntryKind::None)
        return vanished(at);
    if (kind == EntryKind::Category || kind == EntryKind::Language)
        return holderRefusal(templatesUnder(library_, at));
    if (kind == EntryKind::Template)
        return holderRefusal({path(at)});
    if (kind == EntryKind::Separator)
        return QStringLiteral(
            "Une ligne de séparation n'a pas de nom : on la déplace (Monter, Descendre) ou on la "
            "met à la corbeille.");
    if (kind == EntryKind::Refused || kind == EntryKind::Hidden)
        return QStringLiteral(
                   "« %1 » est grisé : « Renommer en nom valide » lui donne un nom que Quipstack sait "
                   "lire.")
            .arg(at.fileName.isEmpty() ? at.language : at.fileName);
    return QStringLiteral("Seuls une catégorie, un langage ou un objet se renomment ainsi.");
}

// The kind is read again because renameRefusal() only returns text; folder names are checked
// against their own level, passing the old name as well.
Plan LibraryPlans::rename(const EntryPlace& at, const QString& newName) const {
    if (const QString refusal = renameRefusal(at); !refusal.isEmpty())
        return Plan::refused(refusal);
    const EntryKind kind = kindOf(library_, at);
    QString name;
    EntryPlace done = at;
    QString held;
    if (kind == EntryKind::Category || kind == EntryKind::Language) {
        const QString old = kind == EntryKind::Category ? at.category : at.language;
        const QStringList names =
            kind == EntryKind::Category ? library_.categories().names : library_.languages(at.category).names;
        const QString refusal = folderNameRefusal(newName, names, old);
        if (!refusal.isEmpty())
            return Plan::refused(refusal);
        name = newName;
        (kind == EntryKind::Category ? done.category : done.language) = newName;
        // Holders are asked only after the new name passes, so a bad name is reported first.
        held = holderRefusal(templatesUnder(library_, at));
    } else if (kind == EntryKind::Template) {
        const QString refusal = titleRefusal(newName, allNames(languageOf(at)), at.fileName);
        if (!refusal.isEmpty())
            return Plan::refused(refusal);
        // A template with a sort key keeps it under the new title. When sortKeyOf() finds none
        // (negative), the old name's first five characters are kept as they stand and ".txt" is
        // added.
        const int key = sortKeyOf(at.fileName);
        name =
            key >= 0 ? objectFileName(key, newName) : at.fileName.left(5) + newName + QStringLiteral(".txt");
        done.fileName = name;
        held = holderRefusal({path(at)});
    } else if (kind == EntryKind::None) {
        return Plan::refused(vanished(at));
    } else {
        return Plan::refused(
            QStringLiteral("Seuls une catégorie, un langage ou un objet se renomment ainsi."));
    }
    if (!held.isEmpty())
        return Plan::refused(held);
    Plan plan;
    plan.done = done;
    plan.undone = at;
    plan.text = QStringLiteral("Renommer « %1 »").arg(nameInHistory(at).section(u'/', -1));
    plan.message = QStringLiteral("Renomme %1 en %2").arg(nameInHistory(at), nameInHistory(done));
    // An unchanged path still returns an accepted plan with its texts, but with no steps and no
    // paths.
    if (path(at) == path(done))
        return plan; // the same name: nothing to do
    plan.steps = {FileStep::rename(path(at), path(done))};
    plan.paths = pathsOf(plan.steps);
    return plan;
}

// Copy titles are tried as "T (copie)", then "T (copie 2)", "T (copie 3)"… against every name in
// the folder.
Plan LibraryPlans::duplicate(const EntryPlace& at) const {
    if (kindOf(library_, at) != EntryKind::Template)
        return Plan::refused(QStringLiteral("Choisissez un objet à dupliquer."));
    const QStringList all = allNames(languageOf(at));
    const QString title = library::objectTitle(at.fileName);
    const QString copyTitle = firstAccepted(
        [&](int n) {
            return n == 1 ? title + QStringLiteral(" (copie)") : title + QStringLiteral(" (copie %1)").arg(n);
        },
        [&](const QString& candidate) { return titleRefusal(candidate, all); });
    if (copyTitle.isEmpty())
        return Plan::refused(
            QStringLiteral("Aucun titre libre pour une copie de « %1 » : renommez d'abord.").arg(title));
    // Read before any renumbering renames the original.
    const std::optional<QByteArray> bytes = platform::readWholeFile(path(at), library::kTemplateSizeLimit);
    // An empty result, for whatever reason the read gave up, refuses the duplicate with the file
    // name.
    if (!bytes)
        return Plan::refused(QStringLiteral("« %1 » ne peut pas être lu.").arg(at.fileName));
    // The copy goes in the row just after the original.
    Plan plan = withNew(at, copyTitle, *bytes, false, rowAfter(listed(languageOf(at)), at.fileName));
    plan.text = QStringLiteral("Dupliquer « %1 »").arg(title);
    plan.message = QStringLiteral("Duplique %1").arg(nameInHistory(at));
    return plan;
}

// Category and language trashes check every template under them; any other kind checks its own
// path. templateCount counts those templates, and is 0 for separators and greyed entries.
Plan LibraryPlans::trash(const EntryPlace& at) const {
    const EntryKind kind = kindOf(library_, at);
    if (kind == EntryKind::None)
        return Plan::refused(vanished(at));
    const QStringList templates = kind == EntryKind::Category || kind == EntryKind::Language
                                      ? templatesUnder(library_, at)
                                      : QStringList{path(at)};
    const QString held = holderRefusal(templates);
    if (!held.isEmpty())
        return Plan::refused(held);
    Plan plan;
    plan.templateCount =
        kind == EntryKind::Template || kind == EntryKind::Category || kind == EntryKind::Language
            ? int(templates.size())
            : 0;
    plan.text = QStringLiteral("Mettre « %1 » à la corbeille").arg(nameInHistory(at).section(u'/', -1));
    plan.message = QStringLiteral("Supprime %1").arg(nameInHistory(at));
    plan.steps = {FileStep::trash(path(at))};
    plan.paths = {path(at)};
    plan.undone = at;
    plan.done = at;
    (at.fileName.isEmpty() ? (at.language.isEmpty() ? plan.done.category : plan.done.language)
                           : plan.done.fileName)
        .clear();
    return plan;
}

// Negative `steps` moves up. The entry is taken out of the list before the key is chosen: for [a,
// b, c, d], moving b by +1 gives target 2 in [a, c, d], a key between c and d, so b ends after c.
Plan LibraryPlans::move(const EntryPlace& at, int steps) const {
    const EntryKind kind = kindOf(library_, at);
    if (kind != EntryKind::Template && kind != EntryKind::Separator)
        return Plan::refused(QStringLiteral("Choisissez un objet à déplacer."));
    QStringList names = listed(languageOf(at));
    const int row = int(names.indexOf(at.fileName));
    const int target = row + steps;
    // The message depends only on the direction, so overshooting by several rows reads the same as
    // one row too far.
    if (row < 0 || target < 0 || target >= names.size())
        return Plan::refused(steps < 0 ? QStringLiteral("« %1 » est déjà en tête.").arg(titleOf(at.fileName))
                                       : QStringLiteral("« %1 » est déjà en fin.").arg(titleOf(at.fileName)));
    names.removeAt(row);
    const KeyChoice key = keyForRow(names, target);
    const QString folder = path(languageOf(at));
    // Only the sort key changes; the title part of the name is kept.
    const QString name = withSortKey(at.fileName, key.key);
    Plan plan;
    plan.steps = renameSteps(folder, key.renames);
    // The moved entry's own name last: after the renumbering its new key is free.
    if (name != at.fileName)
        plan.steps.append(FileStep::rename(path(at), QDir(folder).filePath(name)));
    // The sources include the moved entry's own path, so a held template refuses its own move too.
    plan.refusal = holderRefusal(sourcesOf(plan.steps));
    if (!plan.ok())
        return Plan::refused(plan.refusal);
    plan.text = steps < 0 ? QStringLiteral("Monter « %1 »").arg(titleOf(at.fileName))
                          : QStringLiteral("Descendre « %1 »").arg(titleOf(at.fileName));
    plan.message =
        QStringLiteral("Réordonne %1 (%2)").arg(nameInHistory(languageOf(at)), titleOf(at.fileName));
    plan.paths = pathsOf(plan.steps);
    plan.done = {at.category, at.language, name};
    plan.undone = at;
    return plan;
}

// Only the entry itself is checked here; the destination's renumbering is checked by moveTo() once
// the destination is known.
QString LibraryPlans::moveToRefusal(const EntryPlace& at) const {
    const EntryKind kind = kindOf(library_, at);
    if (kind != EntryKind::Template && kind != EntryKind::Separator)
        return QStringLiteral("Choisissez un objet à déplacer.");
    return holderRefusal({path(at)});
}

// The entry always goes to the end of the destination's listed rows, taking the next key there and
// renumbering that folder as keyForRow() asks.
Plan LibraryPlans::moveTo(const EntryPlace& at, const QString& category, const QString& language) const {
    if (const QString refusal = moveToRefusal(at); !refusal.isEmpty())
        return Plan::refused(refusal);
    const EntryKind kind = kindOf(library_, at);
    const EntryPlace there{category, language, {}};
    // Moving to the folder it is already in is refused when sameName() holds for both category and
    // language.
    if (library::sameName(category, at.category) && library::sameName(language, at.language))
        return Plan::refused(QStringLiteral("« %1 » est déjà dans %2.").arg(titleOf(at.fileName), language));
    if (kindOf(library_, there) != EntryKind::Language)
        return Plan::refused(QStringLiteral("Le langage « %1 » n'existe pas.").arg(language));
    // Only templates have a title to check; separators cross folders without one.
    if (kind == EntryKind::Template) {
        const QString refusal = titleRefusal(library::objectTitle(at.fileName), allNames(there));
        if (!refusal.isEmpty())
            return Plan::refused(refusal);
    }
    const QStringList names = listed(there);
    const KeyChoice key = keyForRow(names, int(names.size()));
    const QString folder = path(there);
    const QString name = withSortKey(at.fileName, key.key);
    Plan plan;
    plan.steps = renameSteps(folder, key.renames);
    // The entry's rename runs after the destination's renumbering renames, into a key those
    // renames freed.
    plan.steps.append(FileStep::rename(path(at), QDir(folder).filePath(name)));
    plan.refusal = holderRefusal(sourcesOf(plan.steps));
    if (!plan.ok())
        return Plan::refused(plan.refusal);
    plan.text = QStringLiteral("Déplacer « %1 »").arg(titleOf(at.fileName));
    plan.message = QStringLiteral("Déplace %1 vers %2").arg(nameInHistory(at), nameInHistory(there));
    plan.paths = pathsOf(plan.steps);
    plan.done = {category, language, name};
    plan.undone = at;
    return plan;
}

// Dropping on itself or on no category refuses with an empty reason. A drop on a category picks
// its language whose name sameName() matches the source's, else its only language, else refuses.
Plan LibraryPlans::drop(const EntryPlace& at, const EntryPlace& target) const {
    const EntryKind kind = kindOf(library_, at);
    if (kind != EntryKind::Template && kind != EntryKind::Separator)
        return Plan::refused(QStringLiteral("Choisissez un objet à déplacer."));
    if (target.category.isEmpty() || target == at)
        return Plan::refused({});
    EntryPlace to = target;
    if (to.language.isEmpty()) {
        const QStringList languages = library_.languages(to.category).names;
        const auto same = std::find_if(languages.cbegin(), languages.cend(), [&](const QString& name) {
            return library::sameName(name, at.language);
        });
        if (same != languages.cend())
            to.language = *same;
        else if (languages.size() == 1)
            to.language = languages.constFirst();
        else
            return Plan::refused(QStringLiteral("Déposez « %1 » sur l'un des langages de « %2 ».")
                                     .arg(titleOf(at.fileName), to.category));
    }
    // A drop into another folder, or on a language rather than a row, moves to that folder's end.
    if (!library::sameName(to.category, at.category) || !library::sameName(to.language, at.language) ||
        to.fileName.isEmpty())
        return moveTo(at, to.category, to.language);
    // Within its language: it takes the place of the row it is dropped on.
    const QStringList names = listed(languageOf(at));
    const int row = int(names.indexOf(at.fileName));
    const int targetRow = int(names.indexOf(to.fileName));
    if (row < 0 || targetRow < 0)
        return Plan::refused({});
    return move(at, targetRow - row);
}

namespace {
// A title made from any name: what no shared folder takes replaced by "-", short enough for a file name
// with its key and a number after it.
QString titleFrom(const QString& fileName) {
    // Strips ".txt" and, for a name the library would list, its five-character key prefix; turns
    // forbidden characters into "-"; trims and drops trailing dots.
    QString title = fileName;
    if (title.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        title.chop(4);
    if (library::isListedName(fileName) && title.size() > 5)
        title = title.mid(5);
    for (QChar& c : title)
        if (library::isForbiddenInName(c))
            c = u'-';
    title = title.trimmed();
    while (title.endsWith(u'.'))
        title.chop(1);
    // Shortens until the file name with the last key and " 999" fits in 255 bytes, so every
    // candidate makeValid() tries also fits.
    while (!title.isEmpty() &&
           QFile::encodeName(objectFileName(kLastKey, title + QStringLiteral(" 999"))).size() >
               kNameBytesLimit)
        title.chop(1);
    title = title.trimmed();
    // A name that empties out entirely falls back to "Sans titre".
    return title.isEmpty() ? QStringLiteral("Sans titre") : title;
}
} // namespace

// The entry's own name is left out of the clash list so its current name does not block it. It
// gets a valid title and the next key at the end of the listed rows.
Plan LibraryPlans::makeValid(const EntryPlace& at) const {
    const EntryKind kind = kindOf(library_, at);
    if (kind != EntryKind::Hidden && kind != EntryKind::Refused)
        return Plan::refused(QStringLiteral("Choisissez une entrée grisée."));
    QStringList names = allNames(languageOf(at));
    names.removeAll(at.fileName);
    const QString base = titleFrom(at.fileName);
    const QString title =
        firstAccepted([&](int n) { return n == 1 ? base : base + QStringLiteral(" %1").arg(n); },
                      [&](const QString& candidate) { return titleRefusal(candidate, names); });
    if (title.isEmpty())
        return Plan::refused(
            QStringLiteral("Aucun nom valide n'est libre pour « %1 » : renommez-le vous-même.")
                .arg(at.fileName));
    QStringList others = listed(languageOf(at));
    others.removeAll(at.fileName);
    const KeyChoice key = keyForRow(others, int(others.size()));
    const QString folder = path(languageOf(at));
    const QString name = objectFileName(key.key, title);
    Plan plan;
    plan.steps = renameSteps(folder, key.renames);
    plan.refusal = holderRefusal(sourcesOf(plan.steps));
    if (!plan.ok())
        return Plan::refused(plan.refusal);
    // The entry's rename comes after the renumbering renames, which free its new key.
    plan.steps.append(FileStep::rename(path(at), QDir(folder).filePath(name)));
    plan.text = QStringLiteral("Renommer « %1 » en nom valide").arg(at.fileName);
    plan.message = QStringLiteral("Renomme %1 en %2")
                       .arg(nameInHistory(at), nameInHistory({at.category, at.language, name}));
    plan.paths = pathsOf(plan.steps);
    plan.done = {at.category, at.language, name};
    plan.undone = at;
    return plan;
}

// Re-creates a trashed entry from its bytes at its old place. A missing category gets its folder
// and the language folder created; a missing language gets its folder. When both exist, the title
// must be free and the old file name is kept unless its key is taken.
Plan LibraryPlans::bringBack(const EntryPlace& was, const QByteArray& bytes) const {
    const QString title = titleOf(was.fileName);
    const EntryPlace language = languageOf(was);
    Plan plan;
    QString name = was.fileName;
    if (kindOf(library_, {was.category, {}, {}}) != EntryKind::Category) {
        if (const QString refusal = folderNameRefusal(was.category, library_.categories().names);
            !refusal.isEmpty())
            return Plan::refused(refusal);
        plan.steps.append(FileStep::createFolder(library_.categoryPath(was.category)));
        plan.steps.append(FileStep::createFolder(path(language)));
    } else if (kindOf(library_, language) != EntryKind::Language) {
        if (const QString refusal = folderNameRefusal(was.language, library_.languages(was.category).names);
            !refusal.isEmpty())
            return Plan::refused(refusal);
        plan.steps.append(FileStep::createFolder(path(language)));
    } else {
        // Its title among the others' is the user's to settle: two objects of one title would be a fault.
        if (const QString refusal = titleRefusal(title, allNames(language)); !refusal.isEmpty())
            return Plan::refused(refusal);
        const QStringList names = listed(language);
        const int key = sortKeyOf(was.fileName);
        // Any listed entry with the same sort key as the old name forces a new key at the end,
        // with the renumbering that needs.
        const bool keyTaken = std::any_of(names.cbegin(), names.cend(),
                                          [key](const QString& other) { return sortKeyOf(other) == key; });
        if (keyTaken) {
            const KeyChoice choice = keyForRow(names, int(names.size()));
            plan.steps = renameSteps(path(language), choice.renames);
            plan.refusal = holderRefusal(sourcesOf(plan.steps));
            if (!plan.ok())
                return Plan::refused(plan.refusal);
            name = objectFileName(choice.key, title);
        }
    }
    plan.steps.append(FileStep::createFile(QDir(path(language)).filePath(name), bytes));
    plan.paths = pathsOf(plan.steps);
    plan.done = {was.category, was.language, name};
    // undone selects the language when its folder already exists before the plan runs, and is an
    // empty place when the plan creates it.
    plan.undone = kindOf(library_, language) == EntryKind::Language ? language : EntryPlace();
    plan.text = QStringLiteral("Ramener « %1 »").arg(title);
    plan.message = QStringLiteral("Ramène %1").arg(nameInHistory(plan.done));
    return plan;
}

} // namespace store
