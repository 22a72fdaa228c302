#pragma once

namespace platform {

// Asks that the clipboard's text outlive the application. On X11 the clipboard is served by the program
// that owns it; when the application ends while it still owns the CLIPBOARD with text and no clipboard
// manager runs to take it over, a small keeper program (quipstack-keeper, beside the executable) takes
// the same text and serves it until another program takes the clipboard or the display ends. Where a
// clipboard manager runs, Qt hands the text over to it and nothing is started. Call once, after the
// application object exists; nothing happens before the application is about to quit.
void keepClipboardAfterExit();

// The keeper's name, looked for in the executable's folder.
inline constexpr const char* kClipboardKeeperName = "quipstack-keeper";

} // namespace platform
