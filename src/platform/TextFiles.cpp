#include "platform/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace platform {

std::optional<QByteArray> readWholeFile(const QString& path, qint64 sizeLimit) {
    // Only regular files: opening a named pipe for reading would wait for a writer forever.
    const QFileInfo info(path);
    if (!info.isFile() || (sizeLimit >= 0 && info.size() > sizeLimit))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError || (sizeLimit >= 0 && content.size() > sizeLimit))
        return std::nullopt;
    return content;
}

bool writeWholeFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Qt 6.4's commit() still renames after a write or flush that failed (a full disk): the half-written
    // file would replace the good one. Every step is checked, and any failure drops the new file.
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting(); // the destructor then removes the temporary file
        return false;
    }
    return file.commit();
}

void removeStaleTemporaryFiles(const QString& folder, const QStringList& names) {
    if (folder.isEmpty() || names.isEmpty())
        return;
    QStringList escaped;
    for (const QString& name : names)
        escaped.append(QRegularExpression::escape(name));
    // QSaveFile's temporary name: the final name, a dot and six random letters or digits.
    const QRegularExpression temporary(
        QStringLiteral("\\A(?:%1)\\.[A-Za-z0-9]{6}\\z").arg(escaped.join(u'|')));
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.isFile() && !entry.isSymLink() && temporary.match(entry.fileName()).hasMatch())
            QFile::remove(entry.filePath());
    }
}

} // namespace platform
