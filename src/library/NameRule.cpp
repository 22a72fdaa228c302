/*
 * Checks a name in a fixed order (blank, then the first forbidden character, then the edges) and
 * reports only the first fault it finds; nameFaultText turns that check into one French sentence.
 */
#include "library/NameRule.h"

namespace library {

namespace {
// The characters that Windows shares refuse; controls and "/" are tested separately.
constexpr QStringView kWindowsCharacters = u"\\:*?\"<>|";

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}
} // namespace

bool isForbiddenInName(QChar c) {
    return isControl(c) || c == u'/' || kWindowsCharacters.contains(c);
}

NameCheck checkName(QStringView name) {
    NameCheck check;
    // Handling blank names first means the edge tests further down never call front() or back() on
    // an empty name.
    if (name.trimmed().isEmpty()) {
        check.fault = NameFault::Empty;
        return check;
    }
    // The scan stops at the first forbidden character, so "a:b/c" reports WindowsCharacter with
    // ':' and not Slash.
    for (const QChar c : name) {
        if (!isForbiddenInName(c))
            continue;
        check.character = c;
        check.fault = c == u'/'      ? NameFault::Slash
                      : isControl(c) ? NameFault::Control
                                     : NameFault::WindowsCharacter;
        return check;
    }
    // Edge spaces are tested before the dot, so "a. " reports EdgeSpace.
    if (name.front().isSpace() || name.back().isSpace())
        check.fault = NameFault::EdgeSpace;
    else if (name.back() == u'.')
        check.fault = NameFault::TrailingDot;
    return check;
}

QString nameFaultText(const NameCheck& check) {
    switch (check.fault) {
    case NameFault::None:
        return {};
    case NameFault::Empty:
        return QStringLiteral("Le nom ne peut pas être vide.");
    case NameFault::Slash:
        return QStringLiteral("Le nom ne peut pas contenir « / ».");
    case NameFault::Control:
        return QStringLiteral("Le nom ne peut pas contenir de caractère de contrôle.");
    case NameFault::WindowsCharacter:
        return QStringLiteral("Le nom ne peut pas contenir « %1 » : un partage Windows refuse les caractères "
                              "\\ : * ? \" < > |.")
            .arg(check.character);
    case NameFault::EdgeSpace:
        return QStringLiteral("Le nom ne peut ni commencer ni finir par une espace.");
    case NameFault::TrailingDot:
        return QStringLiteral("Le nom ne peut pas finir par un point : un partage Windows le refuse.");
    }
    return {};
}

} // namespace library
