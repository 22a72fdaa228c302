/*
 * Checks proposed titles and folder names, builds and reads the "F" + three-digit sort key + "-"
 * names that order a folder's objects, and carries out the library's file writes, creations,
 * renames and trash moves. Each refusal function returns an empty string when the name is accepted
 * and a French message otherwise. Each write returns a WriteResult whose error is empty on success
 * and starts with the action and the entry's bare file name. When keyForRow finds no free key, its
 * renames must be applied in the order given before the new entry is written under `key`.
 */
#include "store/LibraryWrites.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>

#include "library/LibraryFolders.h"
#include "library/NameRule.h"
#include "library/ObjectNames.h"
#include "platform/FolderEntries.h"
#include "platform/LibraryEntries.h"
#include "platform/TextFiles.h"
#include "platform/Trash.h"

namespace store {

namespace {
constexpr int kNameBytesLimit = 255; // a name's bytes on Linux and macOS file systems
const QLatin1String kExtension(".txt");

// True when some name counts as the same as `name` under library::sameName, ignoring an entry
// exactly equal to `except` (the entry being renamed); an empty `except` ignores nothing.
bool taken(const QString& name, const QStringList& names, const QString& except) {
    return std::any_of(names.cbegin(), names.cend(), [&](const QString& other) {
        return library::sameName(other, name) && !(!except.isEmpty() && other == except);
    });
}

QString commonRefusal(const QString& text) {
    return library::nameFaultText(library::checkName(text));
}

// For example, ("Impossible de créer", "/a/b/F010-X.txt", "le nom est pris") gives "Impossible de
// créer « F010-X.txt » : le nom est pris".
QString fileError(const QString& what, const QString& path, const QString& detail) {
    return QStringLiteral("%1 « %2 » : %3").arg(what, QFileInfo(path).fileName(), detail);
}
// The true cause, with who can act on it where it is another user.
QString writeProblemText(platform::WriteProblem problem, const QString& path) {
    const QFileInfo file(path);
    // When the system gives no user name, the numeric owner id is shown instead, for both the file
    // and its folder.
    const QString owner = file.owner().isEmpty() ? QString::number(file.ownerId()) : file.owner();
    const QFileInfo folder(file.absolutePath());
    const QString folderOwner = folder.owner().isEmpty() ? QString::number(folder.ownerId()) : folder.owner();
    switch (problem) {
    case platform::WriteProblem::NoSpace:
        return QStringLiteral("le disque est plein (ou votre quota est atteint)");
    case platform::WriteProblem::ReadOnlyVolume:
        return QStringLiteral("le volume est en lecture seule");
    case platform::WriteProblem::FolderNotOurs:
        return QStringLiteral("vous n'avez pas le droit d'écrire dans son dossier, qui appartient à %1")
            .arg(folderOwner);
    case platform::WriteProblem::FileNotOurs:
        return QStringLiteral("le fichier appartient à %1, qui ne vous a pas donné le droit de le modifier")
            .arg(owner);
    case platform::WriteProblem::NotAFile:
        return QStringLiteral("ce n'est pas un fichier ordinaire");
    case platform::WriteProblem::ChangedMeanwhile:
        return QStringLiteral("le fichier a changé pendant l'enregistrement");
    // None, SystemError and any unlisted value share the generic message below.
    case platform::WriteProblem::None:
    case platform::WriteProblem::SystemError:
        break;
    }
    return QStringLiteral("le système a refusé l'écriture");
}
} // namespace

QString titleRefusal(const QString& title, const QStringList& names, const QString& except) {
    QString refusal = commonRefusal(title);
    if (!refusal.isEmpty())
        return refusal;
    if (title.startsWith(QLatin1String("-------")))
        return QStringLiteral("Un titre qui commence par sept tirets ferait une ligne de séparation.");
    // The length is checked on the full file name the title would get, with its key and extension,
    // encoded as the file system stores it.
    const QString name = objectFileName(kKeyStep, title);
    if (QFile::encodeName(name).size() > kNameBytesLimit)
        return QStringLiteral("Le titre est trop long pour un nom de fichier.");
    const QString sameTitle = library::objectTitle(name);
    // Titles are compared without their keys, so "F010-Intro.txt" and "F020-Intro.txt" clash. The
    // entry being renamed and separator rows are ignored.
    for (const QString& other : names) {
        if (other != except && library::sameName(library::objectTitle(other), sameTitle) &&
            !library::isSeparatorRowName(other))
            return QStringLiteral("Le titre « %1 » existe déjà dans ce langage.").arg(title);
    }
    return {};
}

QString folderNameRefusal(const QString& name, const QStringList& names, const QString& except) {
    QString refusal = commonRefusal(name);
    if (!refusal.isEmpty())
        return refusal;
    if (name.startsWith(u'.'))
        return QStringLiteral("Un nom qui commence par « . » serait caché.");
    if (QFile::encodeName(name).size() > kNameBytesLimit)
        return QStringLiteral("Le nom est trop long pour un dossier.");
    if (taken(name, names, except))
        return QStringLiteral("« %1 » existe déjà.").arg(name);
    return {};
}

// Returns -1 for anything not shaped "Fddd-…". The extra bound on the code point rejects non-ASCII
// digits that isDigit accepts. "F010-Paragraphe.txt" gives 0*100 + 1*10 + 0 = 10.
int sortKeyOf(const QString& name) {
    if (name.size() < 5 || name.at(0) != u'F' || name.at(4) != u'-')
        return -1;
    int key = 0;
    for (int i = 1; i < 4; ++i) {
        if (!name.at(i).isDigit() || name.at(i).unicode() > u'9')
            return -1;
        key = key * 10 + (name.at(i).unicode() - u'0');
    }
    return key;
}

// A key below 100 is zero-padded to three digits: (10, "Intro") gives "F010-Intro.txt".
QString objectFileName(int key, const QString& title) {
    return QStringLiteral("F%1-%2").arg(key, 3, 10, QChar(u'0')).arg(title) + kExtension;
}

QString separatorFileName(int key) {
    // Characters 5 to 12 are hyphens: the key's own and seven more.
    return QStringLiteral("F%1-------").arg(key, 3, 10, QChar(u'0')) + u'-' + kExtension;
}

QString withSortKey(const QString& name, int key) {
    // Only the first four characters "Fddd" are replaced, and the rest of the name is kept as is:
    // ("F010-Intro.txt", 20) gives "F020-Intro.txt".
    return QStringLiteral("F%1").arg(key, 3, 10, QChar(u'0')) + name.mid(4);
}

KeyChoice keyForRow(const QStringList& listedNames, int row) {
    // A row past the end means after the last entry. Before the first entry the lower bound is 0,
    // and after the last it is kLastKey + 1.
    row = std::clamp(row, 0, int(listedNames.size()));
    const int before = row > 0 ? sortKeyOf(listedNames.at(row - 1)) : 0;
    const int after = row < listedNames.size() ? sortKeyOf(listedNames.at(row)) : kLastKey + 1;
    KeyChoice choice;
    // A neighbour without a readable key (-1) or a gap below 2 falls through to renumbering
    // everything. With before 10 and after 13 (and kKeyStep at least 1), the step is min(kKeyStep,
    // 1) = 1 and the key is 11.
    if (before >= 0 && after >= 0 && after - before >= 2) {
        // Round keys where there is room: after F010 comes F020, not F505.
        const int step = std::min(kKeyStep, (after - before) / 2);
        const int next = (before / step + 1) * step;
        choice.key = next < after && next > before ? next : before + (after - before) / 2;
        return choice;
    }
    // No free key: every listed entry gets a new one, the new entry's place left free.
    const int count = int(listedNames.size()) + 1;
    // Keys are spread evenly over the range for every listed entry plus the new one, with a step
    // of at least 1. Entry i gets (i+1)*step before the row and (i+2)*step from the row on, so
    // slot (row+1)*step stays free for the new entry.
    const int step = std::max(1, std::min(kKeyStep, kLastKey / count));
    QList<QPair<QString, QString>> renames;
    for (int i = 0; i < listedNames.size(); ++i) {
        const int key = (i < row ? i + 1 : i + 2) * step;
        const QString& old = listedNames.at(i);
        const QString renamed = withSortKey(old, key);
        // Entries already holding their new key are left out of the rename list.
        if (renamed != old)
            renames.append({old, renamed});
    }
    // Renamed so that no new name lands on an old one not yet renamed: those moving to a higher key go
    // first, from the last; then those moving down, from the first.
    QList<QPair<QString, QString>> up;
    QList<QPair<QString, QString>> down;
    for (const auto& rename : renames)
        (sortKeyOf(rename.second) > sortKeyOf(rename.first) ? up : down).append(rename);
    std::reverse(up.begin(), up.end());
    choice.renames = up + down;
    choice.key = (row + 1) * step;
    return choice;
}

QString saveRefusal(const QString& root, const QString& path) {
    const QFileInfo entry(path);
    // Only symbolic links are checked: a link resolving inside the library root is accepted. A
    // dangling link has an empty canonical path, so it is refused and its raw target is shown.
    if (!entry.isSymLink())
        return {};
    const QString target = entry.canonicalFilePath();
    const QString inside = QFileInfo(root).canonicalFilePath() + u'/';
    if (!target.isEmpty() && target.startsWith(inside))
        return {};
    return QStringLiteral("lien vers un fichier hors de la bibliothèque (%1)")
        .arg(target.isEmpty() ? entry.symLinkTarget() : target);
}

WriteResult saveTemplateFile(const QString& path, const QByteArray& bytes,
                             const std::optional<QByteArray>& readBytes) {
    WriteResult result;
    // Checked just before the replace: what another user saved in the meantime is not overwritten.
    const auto unchanged = [&] {
        if (!readBytes)
            return true;
        const std::optional<QByteArray> current = platform::readWholeFile(path);
        // An unreadable file counts as unchanged only if nothing is at the path and the caller's
        // bytes are a null array, meaning it had read nothing there.
        const bool same =
            current ? *current == *readBytes : !platform::entryTaken(path) && readBytes->isNull();
        result.changedOnDisk = !same;
        return same;
    };
    platform::WriteProblem problem = platform::WriteProblem::None;
    // When the write is stopped because the file changed on disk, error stays empty and
    // changedOnDisk tells the caller. Any other failure gets an explained error.
    if (!platform::writeWholeFile(path, bytes, unchanged, &problem) && !result.changedOnDisk)
        result.error =
            fileError(QStringLiteral("Impossible d'enregistrer"), path, writeProblemText(problem, path));
    return result;
}

WriteResult createTemplateFile(const QString& path, const QByteArray& bytes) {
    WriteResult result;
    if (platform::entryTaken(path)) {
        result.error =
            fileError(QStringLiteral("Impossible de créer"), path, QStringLiteral("le nom est pris"));
        return result;
    }
    // A new file has no earlier read to compare against, so it is written without the change
    // check.
    return saveTemplateFile(path, bytes, std::nullopt);
}

WriteResult createFolder(const QString& path) {
    WriteResult result;
    if (platform::entryTaken(path))
        result.error =
            fileError(QStringLiteral("Impossible de créer"), path, QStringLiteral("le nom est pris"));
    else if (!platform::createFolder(path))
        result.error = fileError(QStringLiteral("Impossible de créer"), path,
                                 QStringLiteral("le dossier parent est en lecture seule ou absent"));
    return result;
}

WriteResult moveEntry(const QString& from, const QString& to) {
    WriteResult result;
    // Renaming within one folder to a name library::sameName counts as the same skips the taken
    // check, since the target may be the entry itself.
    const bool caseOnly = QFileInfo(from).absolutePath() == QFileInfo(to).absolutePath() &&
                          library::sameName(QFileInfo(from).fileName(), QFileInfo(to).fileName());
    if (!caseOnly && platform::entryTaken(to)) {
        result.error = fileError(QStringLiteral("Impossible de renommer"), from,
                                 QStringLiteral("« %1 » existe déjà").arg(QFileInfo(to).fileName()));
        return result;
    }
    if (!platform::renameEntry(from, to))
        result.error = fileError(QStringLiteral("Impossible de renommer"), from,
                                 QStringLiteral("le dossier est en lecture seule ou l'entrée a disparu"));
    return result;
}

WriteResult moveToTrash(const QString& path, QString* trashedAt) {
    WriteResult result;
    // The platform call returns its reason for failing, with an empty string meaning the entry was
    // moved and `trashedAt` was filled.
    const QString why = platform::moveToTrash(path, trashedAt);
    if (!why.isEmpty())
        result.error = fileError(QStringLiteral("Impossible de mettre à la corbeille"), path, why);
    return result;
}

WriteResult restoreFromTrash(const QString& trashedAt, const QString& path) {
    WriteResult result;
    // `trashedAt` is the location that moveToTrash reported, and `path` is where the entry goes
    // back.
    const QString why = platform::restoreFromTrash(trashedAt, path);
    if (!why.isEmpty())
        result.error = fileError(QStringLiteral("Impossible de remettre"), path, why);
    return result;
}

} // namespace store
