#pragma once

#include <optional>
#include <QByteArray>
#include <QString>
#include <utility>

#include "platform/TemplateLocks.h"
#include "store/LibraryPlans.h"
#include "store/TemplateSource.h"

namespace editor {

// What tells two contents apart without holding either: their size and two 64-bit hashes of their bytes.
// A 30 MB template is held once, by the text view; a save compares the disk against this.
struct Fingerprint {
    qsizetype size = -1; // -1: no file
    size_t first = 0;
    size_t second = 0;
    friend bool operator==(const Fingerprint& a, const Fingerprint& b) {
        return a.size == b.size && a.first == b.first && a.second == b.second;
    }
    friend bool operator!=(const Fingerprint& a, const Fingerprint& b) { return !(a == b); }
};
Fingerprint fingerprintOf(const std::optional<QByteArray>& bytes);

// The template open in the editor, apart from any widget: its file, the bytes it was read as (what a
// save compares the disk against, as their fingerprint), how those bytes were decoded (encoding, line
// breaks), whether it can be written back, and whether this editor holds its lock. The window shows it and
// asks the user; every read and write of the template's file goes through here.
class TemplateDocument {
public:
    enum class OnDisk { Same, Changed, Gone };
    struct Written {
        QString error;
        bool changedOnDisk = false; // someone else wrote meanwhile: nothing was written
        // The disk's bytes just replaced, for the undo command to keep what it needs of them; none when
        // a forced write found the file gone.
        std::optional<QByteArray> before;
        bool ok() const { return error.isEmpty() && !changedOnDisk; }
    };

    // Reads `path` (the template at `place` of the library at `root`); false, leaving this unchanged, when
    // it cannot be read.
    bool open(const QString& root, const store::EntryPlace& place, const QString& path);
    void close() { *this = TemplateDocument(); }

    bool isOpen() const { return open_; }
    const store::EntryPlace& place() const { return place_; }
    const QString& path() const { return path_; }
    // How the text was read (encoding, line breaks); its text is held as UTF-8 below, not here.
    const store::TemplateSource& source() const { return source_; }
    // The text as read, UTF-8 (the view's own form), until the view takes it: the view holds it from then on.
    const QByteArray& utf8() const { return utf8_; }
    QByteArray takeUtf8() { return std::exchange(utf8_, QByteArray()); }
    store::TextEncoding encoding() const { return source_.encoding; }
    // False when the file would not read back as the same bytes, or when it is never saved here.
    bool rewritable() const { return rewritable_; }
    // Why the template is never saved here (a link out of the library…), or empty.
    const QString& refusal() const { return refusal_; }
    // This editor holds the template's lock (or the library needs none).
    bool locked() const { return locked_; }
    // Encoding, line breaks and read-only state, as the status bar says them.
    QString formText() const;
    // The file's path or a folder holding it.
    bool lives(const QString& path) const;

    // `bytes` written over the file; unless `force`, only while the disk still holds what was read. On
    // success they become the read bytes and `encoding` the template's.
    Written write(const QByteArray& bytes, store::TextEncoding encoding, bool force);
    // Edits that came back to the file's own text: nothing to write.
    bool holds(const QByteArray& bytes) const { return fingerprintOf(bytes) == read_; }
    OnDisk onDisk() const;
    std::optional<QByteArray> diskBytes() const;
    // The disk's text replaces the read one (the user took theirs); false when it could not be written
    // back as it is, and the template is better opened again.
    bool adoptDisk();
    // Its file (or a folder above) was renamed: the document follows it.
    void moved(const QString& from, const QString& to, const QString& root);

    // The template's lock, taken unless the library is `tracked` by git (each user edits a clone): the
    // holder's state when another editor has it.
    std::optional<platform::LockState> lock(platform::TemplateLocks& locks, bool tracked);
    // Takes the lock when free (mine replaces theirs deliberately); false when it is not.
    bool acquire(platform::TemplateLocks& locks);
    void release(platform::TemplateLocks& locks);
    // Another editor took this one's lock: true when it was this template's and held.
    bool lost(const QString& path);

private:
    bool open_ = false;
    bool rewritable_ = true;
    bool locked_ = false;
    QString refusal_;
    store::EntryPlace place_;
    QString path_;
    Fingerprint read_;
    store::TemplateSource source_;
    QByteArray utf8_;
};

} // namespace editor
