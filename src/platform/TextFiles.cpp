#include "platform/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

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

bool writeWholeFile(const QString& path, const QByteArray& content,
                    const std::function<bool()>& beforeReplace) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Qt 6.4's commit() still renames after a write or flush that failed (a full disk): the half-written
    // file would replace the good one. Every step is checked, and any failure drops the new file.
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting(); // the destructor then removes the temporary file
        return false;
    }
    if (beforeReplace && !beforeReplace()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace {
// QSaveFile's temporary name: the final name, a dot and six random letters or digits.
bool isTemporaryNameOf(const QString& entry, const QString& name) {
    constexpr qsizetype kRandomPart = 6;
    if (entry.size() != name.size() + 1 + kRandomPart || !entry.startsWith(name) ||
        entry.at(name.size()) != u'.')
        return false;
    const QStringView random = QStringView(entry).right(kRandomPart);
    return std::all_of(random.begin(), random.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}
} // namespace

void removeStaleTemporaryFiles(const QString& folder, const QStringList& names) {
    if (folder.isEmpty() || names.isEmpty())
        return;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString fileName = entry.fileName();
        const bool ours = std::any_of(names.cbegin(), names.cend(),
                                      [&](const QString& name) { return isTemporaryNameOf(fileName, name); });
        if (ours && entry.isFile() && !entry.isSymLink())
            QFile::remove(entry.filePath());
    }
}

} // namespace platform
