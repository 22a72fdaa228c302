/*
 * Lists what git status reports for the library folder, as paths relative to the library, and
 * records chosen paths in one commit. leftOutChanges first asks git for the work tree's top
 * folder, because status paths are relative to it. It then reads the NUL-separated porcelain
 * entries and maps each entry's two status letters to a French kind. Either git failure is copied
 * into the result's outcome and returns with no changes.
 */
#include "store/LeftOutChanges.h"

#include <QDir>
#include <QFileInfo>

#include "library/TemporaryNames.h"
#include "platform/TemplateLocks.h"

namespace store {

namespace {

QString kindOf(char index, char workTree) {
    if (index == '?' || index == 'A')
        return QStringLiteral("nouveau");
    if (index == 'D' || workTree == 'D')
        return QStringLiteral("supprimé");
    if (index == 'R')
        return QStringLiteral("renommé");
    return QStringLiteral("modifié");
}

// The program's own lock and temporary files are not listed as changes.
bool isOurs(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return platform::TemplateLocks::isLockFileName(name) || library::isTemporaryFileName(name);
}

} // namespace

QStringList LeftOutChanges::paths() const {
    QStringList all;
    for (const LeftOutChange& change : changes)
        all << change.path;
    return all;
}

LeftOutChanges leftOutChanges(platform::GitLibrary& git) {
    LeftOutChanges found;
    const platform::GitLibrary::Run top =
        git.run({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
    if (!top.ok()) {
        static_cast<platform::GitOutcome&>(found) = git.outcomeOf(top);
        return found;
    }
    // New files too: a template made while git could not record it is a saved change like any other.
    const platform::GitLibrary::Run status =
        git.run({QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z"),
                 QStringLiteral("--untracked-files=all"), QStringLiteral("--"), QStringLiteral(".")});
    if (!status.ok()) {
        static_cast<platform::GitOutcome&>(found) = git.outcomeOf(status);
        return found;
    }
    // Trimming drops the newline git prints after the top folder.
    const QDir topFolder(QString::fromUtf8(top.out.trimmed()));
    const QDir library(git.libraryFolder());
    // Maps a status path, relative to the repository top, onto the library folder. Example: with
    // the library at top/Gabarit, the entry "Gabarit/Cat/Lang/F010-x.txt" becomes
    // "Cat/Lang/F010-x.txt".
    const auto inside = [&](const QByteArray& path) {
        return library.relativeFilePath(topFolder.filePath(QString::fromUtf8(path)));
    };
    const QList<QByteArray> entries = status.out.split('\0');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray& entry = entries.at(i);
        // An entry is "XY path", so anything shorter than four bytes holds no path; this also
        // skips the empty piece after the last NUL.
        if (entry.size() < 4)
            continue;
        const QString path = inside(entry.mid(3));
        if (!isOurs(path))
            found.changes.append({path, kindOf(entry.at(0), entry.at(1))});
        // With -z a rename or copy is followed by its source path as a separate entry. That entry
        // is consumed here so it is not parsed as an entry of its own. Only a rename's source is
        // listed; a copy's is skipped.
        if (entry.at(0) == 'R' || entry.at(0) == 'C') { // the source follows
            if (++i < entries.size() && entry.at(0) == 'R')
                found.changes.append({inside(entries.at(i)), QStringLiteral("renommé (ancien nom)")});
        }
    }
    return found;
}

platform::GitOutcome recordLeftOut(platform::GitLibrary& git, const QStringList& paths) {
    // No paths means no commit, and a default outcome is returned.
    if (paths.isEmpty())
        return {};
    return git.commitPaths(paths, QStringLiteral("Enregistre les modifications hors historique"));
}

} // namespace store
