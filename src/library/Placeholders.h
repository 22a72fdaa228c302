#pragma once

#include <QLatin1String>
#include <QStringView>
#include <QtGlobal>
#include <string_view>

// The placeholders of the template format, in one table: the tag written in a template (matched in any
// letter case, anywhere in a line), when it is filled, and what fills it. Everything that reads, shows,
// copies or fuzzes a placeholder takes it from here.
namespace library {

enum class FilledWhen {
    Reading, // when the template is read: every tag becomes `value`, in the shown text and the text to paste
    Copying, // at copy time: the former clipboard text ("Copier + pp") or nothing; shown as `shownAs`
};

struct Placeholder {
    std::string_view tag; // ASCII, beginning with "<" (a character without letter case)
    FilledWhen when;
    std::string_view value;   // Reading: the fixed text put in its place (ASCII)
    std::string_view shownAs; // Copying: what the display shows in its place (ASCII)
};

// Not `inline`: one table per translation unit. Whether two evaluations of one string literal give one
// object is unspecified, so an inline table's literals may lie elsewhere than those a unit folds from its
// initializer; clang then walked from one unit's "U19xxx" to the shared table's end (a read past the
// literal under the fuzzer). A table of the unit's own keeps begin and end in one object.
constexpr Placeholder kPlaceholders[] = {
    {"<User>", FilledWhen::Reading, "U19xxx", {}},
    {"<Recup />", FilledWhen::Copying, {}, "????"},
};

static constexpr const Placeholder& kUser = kPlaceholders[0];
static constexpr const Placeholder& kRecup = kPlaceholders[1];

constexpr QLatin1String latin1(std::string_view text) {
    return QLatin1String(text.data(), qsizetype(text.size()));
}

// The most UTF-16 units that a template of `bytes` bytes can give once decoded and its Reading tags
// filled, before any shaping. Decoding never gives more units than bytes (UTF-8: one unit at most a
// byte; Windows-1252: one a byte), and each filled tag takes at least its own length in bytes, so it adds
// at most (value - tag) units for every tag-length bytes.
constexpr qsizetype filledSizeBound(qsizetype bytes) {
    qsizetype bound = bytes;
    for (const Placeholder& p : kPlaceholders) {
        if (p.when != FilledWhen::Reading || p.value.size() <= p.tag.size())
            continue;
        bound += bytes / qsizetype(p.tag.size()) * qsizetype(p.value.size() - p.tag.size());
    }
    return bound;
}

// The length of the placeholder filled at copy time that `text` begins with (any letter case), or 0.
inline qsizetype copyTagAt(QStringView text) {
    for (const Placeholder& p : kPlaceholders) {
        if (p.when != FilledWhen::Copying)
            continue;
        const QLatin1String tag = latin1(p.tag);
        if (text.left(tag.size()).compare(tag, Qt::CaseInsensitive) == 0)
            return tag.size();
    }
    return 0;
}

constexpr bool wellFormed(const Placeholder& p) {
    if (p.tag.size() < 2 || p.tag.front() != '<')
        return false;
    for (const char c : p.tag)
        if (c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return p.when == FilledWhen::Reading ? !p.value.empty() : !p.shownAs.empty();
}

constexpr bool allWellFormed() {
    for (const Placeholder& p : kPlaceholders)
        if (!wellFormed(p))
            return false;
    return true;
}
static_assert(allWellFormed(), "a tag begins with '<', holds no line break and is ASCII; each has its value");

} // namespace library
