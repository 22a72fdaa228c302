#include <QApplication>
#include <QCommandLineParser>

#include "editor/EditorLife.h"
#include "editor/EditorWindow.h"
#include "editor/HandOver.h"
#include "editor/LibraryLocation.h"
#include "editor/SingleInstance.h"
#include "editor/TeamCommands.h"
#include "editor/TemplateEditor.h"
#include "library/LibraryFolders.h"
#include "platform/MessageBox.h"
#include "platform/StandardStreams.h"
#include "platform/StartUp.h"
#include "platform/Translations.h"

namespace {
constexpr int kNoDisplay = 7;

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Quipstack Param"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUIPSTACK_VERSION));
}

QCommandLineOption libraryOption() {
    return QCommandLineOption(QStringLiteral("library"), QStringLiteral("Le dossier « Gabarit » à éditer."),
                              QStringLiteral("DIR"));
}

void describe(QCommandLineParser& parser, const QCommandLineOption& library) {
    parser.setApplicationDescription(QStringLiteral("Éditeur de la bibliothèque de gabarits de Quipstack"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(library);
    parser.addPositionalArgument(QStringLiteral("CATEGORY/LANGUAGE/OBJECT"),
                                 QStringLiteral("Le gabarit à ouvrir."),
                                 QStringLiteral("[CATEGORY/LANGUAGE/OBJECT]"));
}

// --help and --version print text and end: they need no display, as over SSH or in a package's checks.
bool asksForTextOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if (word == "--")
            return false;
        if (word == "-h" || word == "--help" || word == "--help-all" || word == "-v" || word == "--version")
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char* argv[]) {
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication text(argc, argv);
        nameApplication();
        QCommandLineParser parser;
        describe(parser, libraryOption());
        parser.process(text); // prints and ends
        return 0;
    }
    if (!platform::displayInSight(argc, argv)) {
        platform::writeErrorLine(QStringLiteral("quipstack-param: no display for the window (DISPLAY or "
                                                "WAYLAND_DISPLAY)"));
        return kNoDisplay;
    }
    QApplication application(argc, argv);
    platform::loadToolkitTranslations();
    nameApplication();
    QApplication::setDesktopFileName(library::kCompanionAppId);

    QCommandLineParser parser;
    const QCommandLineOption library = libraryOption();
    describe(parser, library);
    parser.process(application);
    if (parser.positionalArguments().size() > 1)
        parser.showHelp(2);

    const QString libraryFolder = editor::findLibrary(parser.value(library));
    const QString place = parser.positionalArguments().value(0);

    editor::SingleInstance instance;
    switch (instance.handOver({libraryFolder, place})) {
    case editor::SingleInstance::Start::HandedOver:
        return 0;
    case editor::SingleInstance::Start::Refused:
        platform::writeErrorLine(instance.refusal());
        return 1;
    case editor::SingleInstance::Start::First:
        break;
    }

    editor::EditorWindow window(libraryFolder);
    new editor::TeamCommands(window); // owned by the window
    // Unsaved edits outlive the process; a session that ends or a `kill` ends the editor at once, whatever
    // it asks, with its edits kept and its locks freed.
    editor::EditorLife life(window, instance);
    // A later start brings this editor to the front, on the template it names if any (same library).
    editor::followHandOvers(instance, window);
    window.show();
    if (libraryFolder.isEmpty()) {
        platform::showMessage(&window,
                              QStringLiteral("Bibliothèque « Gabarit » non trouvée : lancez Quipstack une "
                                             "fois, ou indiquez-la avec --library."));
    } else if (!place.isEmpty()) {
        const auto wanted = editor::parsePlace(place);
        if (!wanted || !window.openPlace(*wanted))
            platform::showMessage(&window, QStringLiteral("Gabarit non trouvé : %1").arg(place));
    } else if (const auto last = editor::lastPlace(libraryFolder)) {
        window.openPlace(*last);
    }
    if (!life.ending())
        life.offerKeptEdits();
    // Ended while a start-up message was up: no event loop is left to run.
    if (life.ending())
        return 0;
    window.editor()->setFocus();
    return QApplication::exec();
}
