#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A template's text as the library editor changes it: decoded with the window's encoding rule, line
// breaks kept as they are in the file, and written back in the same form, byte for byte.
namespace store {

enum class TextEncoding { Windows1252, Utf8, Utf8WithMark };
enum class LineBreak { CRLF, CR, LF };

struct TemplateSource {
    QString text; // line breaks as in the file (CR LF, CR, LF, even mixed)
    TextEncoding encoding = TextEncoding::Windows1252;
    LineBreak newLine = LineBreak::CRLF; // what a new line takes: the file's most common break
    bool mixedBreaks = false;            // the file holds more than one kind
    // Saving `text` unchanged gives the file's bytes back. Only a file that starts with the UTF-8 mark but is
    // not valid UTF-8 falls short (the window shows its bad bytes as U+FFFD, which saving would write): the
    // editor says so before it saves such a file.
    bool exact = true;
};

// The window's rule (library::templateEncoding): a UTF-8 mark, or valid UTF-8 with a byte above 0x7F, is
// UTF-8; anything else is Windows-1252 (every byte has a character, so every file reads back whole).
TemplateSource decodeTemplate(const QByteArray& bytes);

// The same reading with the text as UTF-8, the form the editor's view holds, made without a UTF-16 copy:
// valid UTF-8 is its own bytes (the mark left out), Windows-1252 goes through the window's table (ASCII
// only is its own bytes, shared). Gives what decodeTemplate(bytes).text.toUtf8() gives.
struct TemplateUtf8 {
    QByteArray utf8;
    TemplateSource form; // encoding, line breaks, exactness; its `text` left empty
};
TemplateUtf8 decodeTemplateUtf8(const QByteArray& bytes);

// A new template: Windows-1252 and CR LF, as the sample library.
inline TemplateSource newTemplateSource() {
    return {};
}

struct EncodedText {
    QByteArray bytes;             // empty when a character cannot be held
    QList<qsizetype> unencodable; // positions in the text of the characters the encoding cannot hold
    // Windows-1252 bytes that the window's rule takes for UTF-8 (valid UTF-8 by chance, as "É" and a
    // no-break space make C9 A0, "ɠ"): they would read back as another text.
    bool readsBackAsOther = false;
    bool ok() const { return unencodable.isEmpty(); }
};

// The bytes of `text` in `encoding`, its line breaks untouched; never a silent "?": a character that
// Windows-1252 cannot hold is listed and nothing is encoded. The bytes decode back to `text` exactly.
EncodedText encodeTemplate(const QString& text, TextEncoding encoding);

// Say in French, for a message, the first line of `text` that `bytes` would read back as otherwise
// ("« CRÉ : » serait relu « CREɠ: »").
QString misreadingText(const QString& text, const QByteArray& bytes);
// Say in French, for a message, which characters could not be held ("« ☃ » (U+2603) ligne 3").
QString unencodableText(const QString& text, const QList<qsizetype>& positions, int most = 5);

QString encodingName(TextEncoding encoding); // "Windows-1252", "UTF-8", "UTF-8 avec BOM"
QString lineBreakName(LineBreak lineBreak);  // "CR+LF", "CR", "LF"

} // namespace store
