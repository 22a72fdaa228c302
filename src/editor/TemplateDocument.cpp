#include "editor/TemplateDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

#include "library/TemplateText.h"
#include "platform/TemplateLocks.h"
#include "platform/TextFiles.h"
#include "store/LibraryWrites.h"

namespace editor {

Fingerprint fingerprintOf(const std::optional<QByteArray>& bytes) {
    if (!bytes)
        return {};
    // Two seeds give two independent hashes (Qt's, AES-based where the processor has it: a 30 MB file
    // costs a few milliseconds); the size comes on top.
    return {bytes->size(), qHash(QByteArrayView(*bytes), size_t(0x9e3779b97f4a7c15ULL)),
            qHash(QByteArrayView(*bytes), size_t(0xc2b2ae3d27d4eb4fULL))};
}

bool TemplateDocument::open(const QString& root, const store::EntryPlace& place, const QString& path) {
    // What a killed save left beside its templates (up to a template's size each) goes.
    platform::removeStaleTemporaryFiles(QFileInfo(path).path());
    const std::optional<QByteArray> bytes = platform::readWholeFile(path, library::kTemplateSizeLimit);
    if (!bytes)
        return false;
    TemplateDocument read;
    read.open_ = true;
    read.place_ = place;
    read.path_ = path;
    read.read_ = fingerprintOf(bytes);
    store::TemplateUtf8 decoded = store::decodeTemplateUtf8(*bytes);
    read.source_ = decoded.form;
    read.utf8_ = std::move(decoded.utf8);
    read.refusal_ = store::saveRefusal(root, path);
    // Windows-1252 through the window's table and valid UTF-8 give their bytes back by construction; only a
    // marked file whose rest is no valid UTF-8 would not (its bad bytes read as U+FFFD).
    read.rewritable_ = read.source_.exact && read.refusal_.isEmpty();
    *this = read;
    return true;
}

QString TemplateDocument::formText() const {
    if (!open_)
        return {};
    return store::encodingName(source_.encoding) + QStringLiteral(" · ") +
           (source_.mixedBreaks ? QStringLiteral("fins de ligne mêlées")
                                : store::lineBreakName(source_.newLine)) +
           (!refusal_.isEmpty() ? QStringLiteral(" · lecture seule : ") + refusal_
            : rewritable_       ? QString()
                                : QStringLiteral(" · lecture seule (octets non valides)"));
}

bool TemplateDocument::lives(const QString& path) const {
    return open_ && (path_ == path || path_.startsWith(path + u'/'));
}

TemplateDocument::Written TemplateDocument::write(const QByteArray& bytes, store::TextEncoding encoding,
                                                  bool force) {
    Written written;
    // What the disk holds now: unless forced, it must be what was read. Mine replaces theirs deliberately
    // when forced: an undo gives theirs back, not what was read before them.
    written.before = diskBytes();
    if (!force && fingerprintOf(written.before) != read_) {
        written.changedOnDisk = true;
        return written;
    }
    // Checked once more just before the replace, against the bytes just read.
    const store::WriteResult result = store::saveTemplateFile(
        path_, bytes,
        force ? std::nullopt : std::optional<QByteArray>(written.before.value_or(QByteArray())));
    written.error = result.error;
    written.changedOnDisk = result.changedOnDisk;
    if (written.ok()) {
        read_ = fingerprintOf(bytes);
        source_.encoding = encoding;
    }
    return written;
}

TemplateDocument::OnDisk TemplateDocument::onDisk() const {
    const std::optional<QByteArray> now = diskBytes();
    return !now ? OnDisk::Gone : fingerprintOf(now) == read_ ? OnDisk::Same : OnDisk::Changed;
}

std::optional<QByteArray> TemplateDocument::diskBytes() const {
    if (!open_)
        return std::nullopt;
    return platform::readWholeFile(path_, library::kTemplateSizeLimit);
}

bool TemplateDocument::adoptDisk() {
    const std::optional<QByteArray> theirs = diskBytes();
    if (!theirs)
        return false;
    store::TemplateUtf8 decoded = store::decodeTemplateUtf8(*theirs);
    if (!decoded.form.exact)
        return false;
    read_ = fingerprintOf(theirs);
    source_ = decoded.form;
    utf8_ = std::move(decoded.utf8);
    return true;
}

void TemplateDocument::moved(const QString& from, const QString& to, const QString& root) {
    if (!lives(from))
        return;
    path_ = to + path_.mid(from.size());
    const QStringList parts = QDir(root).relativeFilePath(path_).split(u'/');
    if (parts.size() == 3)
        place_ = {parts[0], parts[1], parts[2]};
}

std::optional<platform::LockState> TemplateDocument::lock(platform::TemplateLocks& locks, bool tracked) {
    locked_ = true;
    // A library in git is edited in each user's own clone: its changes meet at the sync, not in the folder.
    if (tracked || !open_)
        return std::nullopt;
    for (;;) {
        if (locks.acquire(path_) != platform::TemplateLocks::Acquire::HeldByOther)
            return std::nullopt; // taken, or a folder that takes no lock file: a save says what it can do
        platform::LockState state = locks.state(path_);
        if (state.holder) {
            locked_ = false;
            return state;
        }
        // Released between the two looks: try again.
    }
}

bool TemplateDocument::acquire(platform::TemplateLocks& locks) {
    if (!open_ || locks.acquire(path_) != platform::TemplateLocks::Acquire::Taken)
        return false;
    locked_ = true;
    return true;
}

void TemplateDocument::release(platform::TemplateLocks& locks) {
    if (open_ && locked_)
        locks.release(path_);
}

bool TemplateDocument::lost(const QString& path) {
    if (!open_ || path != path_ || !locked_)
        return false;
    locked_ = false;
    return true;
}

} // namespace editor
