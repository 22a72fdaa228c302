#include "store/DeletedTemplates.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "library/LibraryFolders.h"
#include "library/ObjectNames.h"

namespace store {

namespace {
// At its place, or back under another key (an object is its title within its language).
bool isThere(const QDir& library, const QString& path) {
    if (QFileInfo::exists(library.filePath(path)))
        return true;
    const QString title = library::objectTitle(path.section(u'/', -1));
    const QStringList names = QDir(library.filePath(path.section(u'/', 0, 1))).entryList(QDir::Files);
    return std::any_of(names.cbegin(), names.cend(), [&title](const QString& name) {
        return library::isListedName(name) && library::sameName(library::objectTitle(name), title);
    });
}
} // namespace

DeletedTemplates deletedTemplates(platform::GitLibrary& git) {
    DeletedTemplates found;
    // Deletions only, paths relative to the library folder, renames seen as renames (a moved template
    // is not gone).
    const platform::GitLibrary::Run log =
        git.run({QStringLiteral("log"), QStringLiteral("--diff-filter=D"), QStringLiteral("--relative"),
                 QStringLiteral("--name-only"), QStringLiteral("-z"), QStringLiteral("-M"),
                 QStringLiteral("--format=%x1e%H%x1f%aI%x1f%an%x1f%s%x1f"), QStringLiteral("--"),
                 QStringLiteral(".")});
    if (!log.ok()) {
        static_cast<platform::GitOutcome&>(found) = git.outcomeOf(log);
        return found;
    }
    const QDir library(git.libraryFolder());
    QSet<QString> seen;
    for (const QByteArray& record : log.out.split('\x1e')) {
        const QList<QByteArray> fields = record.split('\x1f');
        if (fields.size() < 5)
            continue;
        for (const QByteArray& name : fields[4].split('\0')) {
            const QString path = QString::fromUtf8(name.trimmed());
            const QString fileName = path.section(u'/', -1);
            // Templates only (no separator, no lock or hidden file), two folders down, and not back since.
            if (path.count(u'/') != 2 || !library::isListedName(fileName) ||
                library::isSeparatorRowName(fileName) || seen.contains(path))
                continue;
            seen.insert(path);
            if (isThere(library, path))
                continue;
            found.templates.append({path, QString::fromUtf8(fields[0]),
                                    QDateTime::fromString(QString::fromUtf8(fields[1]), Qt::ISODate),
                                    QString::fromUtf8(fields[2]), QString::fromUtf8(fields[3]).trimmed()});
        }
    }
    return found;
}

} // namespace store
