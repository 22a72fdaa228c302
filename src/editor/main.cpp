#include <QApplication>
#include <QCommandLineParser>

#include "editor/EditorWindow.h"
#include "editor/LibraryLocation.h"
#include "editor/SingleInstance.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quipstack Param"));
    QApplication::setApplicationVersion(QStringLiteral(QUIPSTACK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("fr.velmo.QuipstackParam"));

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
    QObject::connect(&instance, &editor::SingleInstance::arrived, &window,
                     [&window](const QStringList&) { window.bringToFront(); });
    window.show();
    return QApplication::exec();
}
