#include <QApplication>
#include <QCommandLineParser>

#include "editor/EditorWindow.h"
#include "editor/LibraryLocation.h"
#include "editor/SingleInstance.h"
#include "editor/TeamCommands.h"
#include "editor/TemplateEditor.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"
#include "platform/Translations.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    platform::loadToolkitTranslations();
    QApplication::setApplicationName(QStringLiteral("Quipstack Param"));
    QApplication::setApplicationVersion(QStringLiteral(QUIPSTACK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("fr.velmo.QuipstackParam"));
    // A session that ends or a `kill` closes the window as Quitter does: the template locks go with it.
    platform::closeAllWindowsOnTermination();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Éditeur de la bibliothèque de gabarits de Quipstack"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption libraryOption(
        QStringLiteral("library"), QStringLiteral("Le dossier « Gabarit » à éditer."), QStringLiteral("DIR"));
    parser.addOption(libraryOption);
    parser.addPositionalArgument(QStringLiteral("CATEGORY/LANGUAGE/OBJECT"),
                                 QStringLiteral("Le gabarit à ouvrir."),
                                 QStringLiteral("[CATEGORY/LANGUAGE/OBJECT]"));
    parser.process(application);
    if (parser.positionalArguments().size() > 1)
        parser.showHelp(2);

    const QString library = editor::findLibrary(parser.value(libraryOption));
    const QString place = parser.positionalArguments().value(0);

    editor::SingleInstance instance;
    if (instance.handOver({library, place}))
        return 0;

    editor::EditorWindow window(library);
    new editor::TeamCommands(window); // owned by the window
    // A later start brings this editor to the front, on the template it names if any (same library).
    QObject::connect(&instance, &editor::SingleInstance::arrived, &window,
                     [&window](const QStringList& given) {
                         const auto wanted = editor::parsePlace(given.value(1));
                         if (wanted && given.value(0) == window.library())
                             window.openPlace(*wanted);
                         window.bringToFront();
                     });
    window.show();
    if (library.isEmpty()) {
        platform::showMessage(&window,
                              QStringLiteral("Bibliothèque « Gabarit » non trouvée : lancez Quipstack une "
                                             "fois, ou indiquez-la avec --library."));
    } else if (!place.isEmpty()) {
        const auto wanted = editor::parsePlace(place);
        if (!wanted || !window.openPlace(*wanted))
            platform::showMessage(&window, QStringLiteral("Gabarit non trouvé : %1").arg(place));
    } else if (const auto last = editor::lastPlace(library)) {
        window.openPlace(*last);
    }
    window.editor()->setFocus();
    return QApplication::exec();
}
