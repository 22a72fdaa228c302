/*
 * Adds the library's rules to the folder's .gitignore and .gitattributes, appending only what is
 * missing after the user's own lines and changing nothing else. An existing file is read with a 1
 * MiB limit; if it cannot be read, the functions return false and write nothing.
 */
#include "platform/IgnoreRules.h"

#include <optional>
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
    // No .gitignore counts as empty content, so the rules start a new file.
    if (QDir(folder).exists(QStringLiteral(".gitignore"))) {
        const std::optional<QByteArray> read = readWholeFile(path, kIgnoreFileLimit);
        if (!read)
            return false;
        content = *read;
    }
    // Lines compare exactly: a rule with trailing spaces or a CR counts as missing and is added
    // again.
    const QList<QByteArray> present = content.split('\n');
    QByteArray missing;
    for (const QByteArray& line : libraryIgnoreRules().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#') && !present.contains(line))
            missing += line + '\n';
    if (missing.isEmpty())
        return true;
    if (!content.isEmpty() && !content.endsWith('\n'))
        content += '\n';
    // The first line of the rules, the comment header, is written again before the missing rules
    // each time some are added.
    content += libraryIgnoreRules().left(libraryIgnoreRules().indexOf('\n') + 1) + missing;
    return writeWholeFile(path, content);
}

QByteArray libraryAttributeRule() {
    return QByteArrayLiteral("* -text");
}

namespace {

// A missing file reads as empty; nullopt means an existing file could not be read.
std::optional<QByteArray> attributesOf(const QString& folder) {
    if (!QDir(folder).exists(QStringLiteral(".gitattributes")))
        return QByteArray();
    return readWholeFile(QDir(folder).filePath(QStringLiteral(".gitattributes")), kIgnoreFileLimit);
}

bool endsWithRule(const QByteArray& content) {
    const QList<QByteArray> lines = content.split('\n');
    // Only the last line that is a rule counts; simplified() folds spacing, so "*   -text "
    // matches, while any other last rule gives false.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QByteArray line = it->simplified();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        return line == libraryAttributeRule();
    }
    return false;
}

} // namespace

bool holdsAttributeRule(const QString& folder) {
    const std::optional<QByteArray> content = attributesOf(folder);
    return content && endsWithRule(*content);
}

bool ensureAttributeRule(const QString& folder) {
    std::optional<QByteArray> content = attributesOf(folder);
    if (!content)
        return false;
    if (endsWithRule(*content))
        return true;
    // The newline keeps the added comment off the user's last line.
    if (!content->isEmpty() && !content->endsWith('\n'))
        *content += '\n';
    *content += "# Quipstack: templates keep their bytes (CR+LF, Windows-1252) as they are\n" +
                libraryAttributeRule() + '\n';
    return writeWholeFile(QDir(folder).filePath(QStringLiteral(".gitattributes")), *content);
}

} // namespace platform
