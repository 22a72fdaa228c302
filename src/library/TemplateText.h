#pragma once

#include <QByteArray>
#include <QString>

// The template file format: Windows-1252 or UTF-8 text (TemplateEncoding.h), any mix of CR LF, LF and CR
// line breaks, and the placeholders of library/Placeholders.h matched in any letter case.
namespace library {

// Every placeholder filled at reading (library/Placeholders.h) replaced by its value.
QString fillUser(QString text);

// What the display shows of a shaped text: each placeholder filled at copy time shown as its `shownAs`.
QString withRecupShown(QString text);
// The same on UTF-8 bytes; the bytes come back untouched (shared, no copy) when they hold no such tag.
QByteArray withRecupShownUtf8(QByteArray utf8);

// Decoded, line breaks brought to single CRs (the window's convention), the placeholders filled at reading
// filled: the text handed to the shaping. The same pass as shapedTemplateText() with no head; the fuzz
// target fuzz_template_pipeline checks both against rules of its own written with Qt's decoder and
// replace.
QString templateText(const QByteArray& fileBytes);

// templateText() with `head` (prefix then indentation) put in front of every line, in one pass over the
// file: what a keystroke in the prefix field costs is mostly this.
QString shapedTemplateText(const QByteArray& fileBytes, QStringView head);

// fillUser() on a text shaped with `head`, skipped when it cannot change anything.
QString fillUserAfterShaping(QString shaped, QStringView head);

// Only names beginning with "F" and ending in ".txt" (any letter case) are read.
bool isReadableTemplateName(const QString& name);

// The long version text alone, or followed by " : " and the object's title.
QString windowTitleAfterReading(const QString& longVersion, const QString& name);

// A larger file is an entry that cannot be read: no template is anywhere near it, and showing one costs
// several times its size in memory at every selection and keystroke.
inline constexpr qint64 kTemplateSizeLimit = 32 * 1024 * 1024;

} // namespace library
