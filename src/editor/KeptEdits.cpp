/*
 * Stores unsaved template edits in the user's private state folder and reads them back. Each file
 * is a text magic line followed by a `QDataStream` body that starts with a version number. A
 * template's file name comes from a hash of its library, category, language and file name, so
 * writing replaces the earlier edits of that template. `orphanedKeptEdits` scans the folder for
 * one library's edits that no live editor on this host still holds, newest first.
 */
#include "editor/KeptEdits.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

#include "library/ObjectNames.h"
#include "library/TemplateText.h"
#include "platform/FolderEntries.h"
#include "platform/PrivatePlaces.h"
#include "platform/TemplateLocks.h"
#include "platform/TextFiles.h"

namespace editor {

namespace {
// Matched as a prefix; its terminating NUL is neither written nor skipped.
constexpr char kMagic[] = "Quipstack Param: unsaved edits\n";
// A file written with another version decodes to nothing.
constexpr quint32 kVersion = 1;
constexpr QLatin1String kSuffix(".unsaved");
// A template's text and the names around it.
constexpr qint64 kSizeLimit = library::kTemplateSizeLimit + 1024 * 1024;

// Empty when there is no private state folder; every caller then keeps, removes and finds nothing.
QString folder() {
    const auto state = platform::privateStateFolder(QStringLiteral("quipstack"));
    return state ? *state : QString();
}
} // namespace

QString KeptEdits::templateName() const {
    return category + QStringLiteral(" › ") + language + QStringLiteral(" › ") +
           library::objectTitle(fileName);
}

QByteArray encodeKeptEdits(const KeptEdits& edits) {
    QByteArray bytes(kMagic);
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    // The stream format is pinned so that bytes written and read by different Qt builds agree.
    out.setVersion(QDataStream::Qt_6_0);
    out << kVersion << edits.library << edits.category << edits.language << edits.fileName << edits.host
        << edits.pid << edits.when << edits.text;
    return bytes;
}

std::optional<KeptEdits> decodeKeptEdits(const QByteArray& bytes) {
    if (!bytes.startsWith(kMagic))
        return std::nullopt;
    QDataStream in(bytes.sliced(qsizetype(sizeof kMagic) - 1));
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    KeptEdits edits;
    in >> version;
    if (version != kVersion)
        return std::nullopt;
    in >> edits.library >> edits.category >> edits.language >> edits.fileName >> edits.host >> edits.pid >>
        edits.when >> edits.text;
    // A short read, trailing bytes, or a missing library or file name rejects the whole file.
    if (in.status() != QDataStream::Ok || !in.atEnd() || edits.library.isEmpty() || edits.fileName.isEmpty())
        return std::nullopt;
    return edits;
}

QString keptEditsPath(const QString& library, const QString& category, const QString& language,
                      const QString& fileName) {
    const QString place = folder();
    if (place.isEmpty())
        return {};
    // One file per template of a library, whatever characters its names hold.
    const QByteArray key = (library + u'\n' + category + u'\n' + language + u'\n' + fileName).toUtf8();
    // The four names are joined by newlines, and the first 32 hex digits of their SHA-256 form the
    // file name, so the same template always maps to the same file.
    return place + u'/' +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32)) +
           kSuffix;
}

bool writeKeptEdits(const KeptEdits& edits) {
    const QString path = keptEditsPath(edits.library, edits.category, edits.language, edits.fileName);
    return !path.isEmpty() && platform::writeWholeFile(path, encodeKeptEdits(edits));
}

void removeKeptEdits(const KeptEdits& edits) {
    const QString path = keptEditsPath(edits.library, edits.category, edits.language, edits.fileName);
    if (!path.isEmpty())
        platform::removeFile(path);
}

QList<KeptEdits> orphanedKeptEdits(const QString& library) {
    const QString place = folder();
    if (place.isEmpty() || library.isEmpty())
        return {};
    // A pid recorded on another host cannot be checked here, so those edits always count as
    // orphaned.
    const QString host = platform::TemplateLocks::thisProcess().host;
    QList<KeptEdits> found;
    QStringList names;
    for (const QString& name : platform::folderEntryNames(place)) {
        if (!name.endsWith(kSuffix))
            continue;
        // Every kept file's name is gathered before any check, even a damaged one or one from
        // another library, and handed to `removeStaleTemporaryFiles`.
        names.append(name);
        const auto bytes = platform::readWholeFile(place + u'/' + name, kSizeLimit);
        const auto edits = bytes ? decodeKeptEdits(*bytes) : std::nullopt;
        if (!edits || edits->library != library)
            continue;
        if (edits->host == host && platform::TemplateLocks::processExists(edits->pid))
            continue; // another editor, still running, is keeping them
        found.append(*edits);
    }
    // Writes cut short by a kill leave their temporary file beside.
    platform::removeStaleTemporaryFiles(place, names);
    // Sorted newest first by the time they were kept.
    std::sort(found.begin(), found.end(),
              [](const KeptEdits& a, const KeptEdits& b) { return a.when > b.when; });
    return found;
}

} // namespace editor
