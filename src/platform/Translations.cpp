/*
 * Loads the French catalogues for qtbase and qscintilla from Qt's translations folder, installing
 * each translator that loads and deleting any that does not.
 */
#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

void loadToolkitTranslations() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale french(QLocale::French, QLocale::France);
    for (const char* catalogue : {"qtbase", "qscintilla"}) {
        // Parented to the application object, so an installed translator lives as long as it does.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(french, QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace platform
