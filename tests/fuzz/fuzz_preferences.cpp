// The preferences parse on any content, and the written form read back.
#include <cstdint>
#include <QString>
#include <QStringList>

#include "FuzzCheck.h"
#include "settings/Preferences.h"

namespace {
bool holdsAMarker(const QString& value) {
    for (const char* marker : {"==(", ")==", "==>", "<=="})
        if (value.contains(QLatin1String(marker)))
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString content = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const settings::Preferences parsed = settings::parsePreferences(content);

    // Values as the program writes them come back as they were, unless they hold a marker.
    const QStringList parts = content.split(u'\n');
    const QString category = parts.value(0), language = parts.value(1), prefix = parts.value(2);
    if (!holdsAMarker(category) && !holdsAMarker(language) && !holdsAMarker(prefix)) {
        const settings::Preferences back =
            settings::parsePreferences(settings::formatPreferences(category, language, prefix));
        FUZZ_CHECK(back.category == category && back.language == language && back.prefix == prefix);
    }
    (void)parsed;
    return 0;
}
