#pragma once

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <string>
#include <vector>

namespace platform::x11 {

// What an X client needs to stand in for this application as the CLIPBOARD's owner.
struct ClipboardOwnership {
    uint32_t time = 0;                // when the application took the clipboard (its TIMESTAMP target)
    std::vector<std::string> targets; // what it offers (its TARGETS), atom names
};

// Asks this application's own clipboard, as any other client would, through a connection of its own,
// for its TIMESTAMP and TARGETS, processing the application's events meanwhile so that it can answer;
// at most timeoutMs in all. Nothing when the application is not on X11, does not own the CLIPBOARD when
// the answers have come, or gave no answer in time.
std::optional<ClipboardOwnership> ownClipboardOwnership(int timeoutMs);

// The text of a CLIPBOARD that another program owns, in its UTF8_STRING form (what the program meant:
// GTK programs serve text/plain;charset=utf-8 with CR+LF in place of their own line breaks), read through
// a connection of our own that gives up when the owner stays silent for idleMs.
struct OthersClipboard {
    enum class Outcome {
        Text,          // bytes holds the UTF-8 text
        NoText,        // nobody owns the clipboard
        NoAnswer,      // the owner did not answer (or stopped) within idleMs
        NotOffered,    // the owner answers but offers no UTF8_STRING
        NotApplicable, // not on X11, or this application owns the clipboard: ask Qt
    };
    Outcome outcome;
    QByteArray bytes;
};
OthersClipboard othersClipboardUtf8(int idleMs);

} // namespace platform::x11
