#pragma once

namespace platform {

// The toolkit's own texts in French (buttons, the text's right-click menu, key names such as "Maj" and
// "Suppr"), from the translations Qt and QScintilla install beside Qt (Debian: qt6-translations-l10n,
// libqscintilla2-qt6-l10n). Both programs speak French only. Call once the application object exists;
// without the files the texts stay in English.
void loadToolkitTranslations();

} // namespace platform
