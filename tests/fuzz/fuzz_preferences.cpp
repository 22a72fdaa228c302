// The preferences parse on any bytes, and arbitrary values come back through the written form: as the
// program writes it (UTF-8) and as an older program wrote it (Windows-1252), wherever the format can carry
// them (a value that holds a marker cannot be told from the markers around it).
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include "FuzzCheck.h"
#include "library/Windows1252.h"
#include "settings/Preferences.h"

namespace {

bool holdsAMarker(const QString& value) {
    for (const char* marker : {"==(", ")==", "==>", "<=="})
        if (value.contains(QLatin1String(marker)))
            return true;
    return false;
}

bool isUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    return !utf8.hasError();
}

// A value from bytes: UTF-8 where they are UTF-8, code page 1252 otherwise, so that both alphabets occur.
QString valueFromBytes(const QByteArray& bytes) {
    return isUtf8(bytes) ? QString::fromUtf8(bytes) : library::decodeWindows1252(bytes);
}

// The text in code page 1252, or nothing when a character has no byte there.
std::optional<QByteArray> windows1252Bytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        int found = -1;
        for (int b = 0; b < 256 && found < 0; ++b)
            if (library::windows1252Char(static_cast<unsigned char>(b)) == ch.unicode())
                found = b;
        if (found < 0)
            return std::nullopt;
        bytes.append(char(found));
    }
    return bytes;
}

bool sameValues(const settings::Preferences& back, const QString& category, const QString& language,
                const QString& prefix) {
    return back.category == category && back.language == language && back.prefix == prefix;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // Any file content parses.
    const QString content = settings::preferencesText(bytes);
    (void)settings::parsePreferences(content);

    // The same bytes as three values, separated by NUL bytes.
    const QList<QByteArray> parts = bytes.split('\0');
    const QString category = valueFromBytes(parts.value(0));
    const QString language = valueFromBytes(parts.value(1));
    const QString prefix = valueFromBytes(parts.value(2));
    if (holdsAMarker(category) || holdsAMarker(language) || holdsAMarker(prefix))
        return 0;

    const QString text = settings::formatPreferences(category, language, prefix);
    FUZZ_CHECK(sameValues(settings::parsePreferences(text), category, language, prefix));

    // Written by this program.
    const QByteArray utf8 = text.toUtf8();
    FUZZ_CHECK(
        sameValues(settings::parsePreferences(settings::preferencesText(utf8)), category, language, prefix));

    // Written by an older program in the legacy code page: comes back unless those bytes happen to be
    // valid UTF-8 as well (then they are read as UTF-8, the program's own form).
    const std::optional<QByteArray> legacy = windows1252Bytes(text);
    if (legacy && (!isUtf8(*legacy) || *legacy == utf8))
        FUZZ_CHECK(sameValues(settings::parsePreferences(settings::preferencesText(*legacy)), category,
                              language, prefix));
    return 0;
}
