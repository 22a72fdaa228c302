#include "platform/IgnoreRules.h"

#include <QDir>
#include <QList>

#include "platform/TextFiles.h"

namespace platform {

namespace {
constexpr qint64 kIgnoreFileLimit = 1024 * 1024;
} // namespace

QByteArray libraryIgnoreRules() {
    // Kept in step with TemplateLocks::lockPath and library/TemporaryNames.h.
    return QByteArrayLiteral("# Quipstack: the editors' lock files and temporary files\n"
                             ".~lock.*#\n"
                             "*.quipstack-*.tmp\n");
}

bool ensureIgnoreRules(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral(".gitignore"));
    QByteArray content;
    if (QDir(folder).exists(QStringLiteral(".gitignore"))) {
        const std::optional<QByteArray> read = readWholeFile(path, kIgnoreFileLimit);
        if (!read)
            return false;
        content = *read;
    }
    const QList<QByteArray> present = content.split('\n');
    QByteArray missing;
    for (const QByteArray& line : libraryIgnoreRules().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#') && !present.contains(line))
            missing += line + '\n';
    if (missing.isEmpty())
        return true;
    if (!content.isEmpty() && !content.endsWith('\n'))
        content += '\n';
    content += libraryIgnoreRules().left(libraryIgnoreRules().indexOf('\n') + 1) + missing;
    return writeWholeFile(path, content);
}

} // namespace platform
