/*
 * Opens the main window in a Sandbox over various folder layouts under Gabarit and saved
 * preferences, then checks the category popup BtCategorie, the language popup BtLangage, the
 * object list LbObjet and its heading, the COBOL ruler and the display text. Folders, files and
 * the preferences file are written before open, so the window reads them while it starts. pInitCat
 * and pInitLang hold remembered values still waiting for a match and are empty once applied.
 * QSignalSpy counts PopupMenu::change to pin the chain of events a category selection sets off.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <unistd.h>

#include "app/WColler.h"
#include "settings/Preferences.h"
#include "support/Sandbox.h"
#include "ui/ColumnRuler.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"

// The category and language fills, the chain of Change events and the remembered choice.
class Selectors : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesAnEmptyLibrary();
    void categoriesSkipFilesAndHiddenFolders();
    void languagesIncludeHiddenFolders();
    void cobolRulerFollowsTheCategoryName_data();
    void cobolRulerFollowsTheCategoryName();
    void rememberedChoiceIgnoresLetterCase();
    void rememberedCategoryGone();
    void rememberedLanguageRestoredOnceInALaterCategory();
    void thirdLanguageOfASingleCategory();
    void rememberedLanguageBelongsToTheRememberedCategory();
    void categoryWithoutLanguages();
    void appendingRowsNeverSelects();
    void companionPresence_data();
    void companionPresence();
    void libraryThatCannotBeCreated();
    void unreachableLibrarySaysWhichFolderAndWhy_data();
    void unreachableLibrarySaysWhichFolderAndWhy();

private:
    // Row texts in popup order, for comparing a whole list at once.
    static QStringList rows(const ui::PopupMenu* popup);
    static void remember(const Sandbox& s, const QString& category, const QString& language);
};

QStringList Selectors::rows(const ui::PopupMenu* popup) {
    QStringList out;
    for (int i = 0; i < popup->rowCount(); ++i)
        out << popup->rowText(i);
    return out;
}

// Writes the preferences read at the next open; the third value is the ")" also shown by default
// in ChPrefCar.
void Selectors::remember(const Sandbox& s, const QString& category, const QString& language) {
    s.writeConfig(settings::kPreferencesFileName,
                  settings::formatPreferences(category, language, QStringLiteral(")")).toUtf8());
}

// Opening creates the missing library folder empty; with nothing to list, every popup has no rows
// and no selection (-1), the ruler is hidden, Copier is disabled and no message is shown.
void Selectors::firstStartCreatesAnEmptyLibrary() {
    Sandbox s;
    QVERIFY(!QFileInfo::exists(s.library()));
    auto w = s.open();
    QVERIFY(QFileInfo(s.library()).isDir());
    QVERIFY(QDir(s.library()).isEmpty());
    QCOMPARE(w->BtCategorie()->rowCount(), 0);
    QCOMPARE(w->BtCategorie()->listIndex(), -1);
    QCOMPARE(w->BtLangage()->rowCount(), 0);
    QCOMPARE(w->LbObjet()->rowCount(), 0);
    QVERIFY(w->LbObjet()->heading().isEmpty());
    QVERIFY(w->tMargCobol()->isHidden());
    QVERIFY(!w->BtCopier()->isEnabled());
    QCOMPARE(w->ChPrefCar()->text(), QStringLiteral(")"));
    QVERIFY(s.messages.isEmpty());
}

// Plain files and dot-folders are skipped, a link to a folder is listed under its own name, and a
// dangling link ("Casse") is not listed. Row 0 is selected and becomes pCategorie.
void Selectors::categoriesSkipFilesAndHiddenFolders() {
    Sandbox s;
    s.writeFile("Gabarit/notes.txt", "x");
    s.makeFolders("Gabarit/.svn");
    s.makeFolders("Gabarit/Cobol/Batch");
    s.makeFolders("Gabarit/Scripts/Shell");
    QVERIFY(QFile::link(s.library() + "/Scripts", s.library() + "/Lien"));
    QVERIFY(QFile::link(s.library() + "/absent", s.library() + "/Casse"));
    auto w = s.open();
    const QStringList listed = rows(w->BtCategorie());
    QCOMPARE(listed, (QStringList{"Cobol", "Lien", "Scripts"}));
    QCOMPARE(w->BtCategorie()->listIndex(), 0);
    QCOMPARE(w->pCategorie, listed.first());
}

// Compared as a set since the order is not fixed here. Unlike categories, a dot-folder counts as a
// language; the plain file does not.
void Selectors::languagesIncludeHiddenFolders() {
    Sandbox s;
    s.writeFile("Gabarit/Cobol/file.txt", "x");
    s.makeFolders("Gabarit/Cobol/IBM");
    s.makeFolders("Gabarit/Cobol/.hidden");
    auto w = s.open();
    const QStringList listed = rows(w->BtLangage());
    QCOMPARE(QSet<QString>(listed.begin(), listed.end()), (QSet<QString>{"IBM", ".hidden"}));
    QCOMPARE(w->BtLangage()->listIndex(), 0);
    QCOMPARE(w->pLangage, listed.first());
}

// The rows show the ruler for category names containing Cobol in any letter case, and none for a
// language folder named Cobol in another category.
void Selectors::cobolRulerFollowsTheCategoryName_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("ruler");
    QTest::newRow("Cobol") << "Cobol" << true;
    QTest::newRow("COBOL 85") << "COBOL 85" << true;
    QTest::newRow("MicroCobol") << "MicroCobol" << true;
    QTest::newRow("Scripts") << "Scripts" << false;
    QTest::newRow("Web, language named Cobol") << "Web" << false;
}

void Selectors::cobolRulerFollowsTheCategoryName() {
    QFETCH(QString, category);
    QFETCH(bool, ruler);
    Sandbox s;
    s.makeFolders("Gabarit/" + category + "/Cobol");
    auto w = s.open();
    QCOMPARE(!w->tMargCobol()->isHidden(), ruler);
    // The column-72 guide and tint stand where the ruler stands, and nowhere else.
    QCOMPARE(w->ChDisplay()->edgeColumn(), ruler ? 72 : 0);
}

// "cobol" and "FICHIERS" match "Cobol" and "Fichiers"; both pending values are cleared once
// applied, and the heading reads "Category - Language".
void Selectors::rememberedChoiceIgnoresLetterCase() {
    Sandbox s;
    for (const char* folder :
         {"Gabarit/Alpha/One", "Gabarit/Beta/One", "Gabarit/Cobol/Batch", "Gabarit/Cobol/Fichiers"})
        s.makeFolders(folder);
    remember(s, "cobol", "FICHIERS");
    auto w = s.open();
    QCOMPARE(w->pCategorie, QStringLiteral("Cobol"));
    QCOMPARE(w->pLangage, QStringLiteral("Fichiers"));
    QCOMPARE(w->BtLangage()->rowText(w->BtLangage()->listIndex()), QStringLiteral("Fichiers"));
    QVERIFY(w->pInitCat.isEmpty());
    QVERIFY(w->pInitLang.isEmpty());
    QCOMPARE(w->LbObjet()->heading(), QStringLiteral("Cobol - Fichiers"));
}

// With no category matching, row 0 is selected and both remembered values stay pending.
void Selectors::rememberedCategoryGone() {
    Sandbox s;
    s.makeFolders("Gabarit/Only/First");
    s.makeFolders("Gabarit/Only/Second");
    remember(s, "Gone", "Second");
    auto w = s.open();
    QCOMPARE(w->BtCategorie()->listIndex(), 0);
    QCOMPARE(w->pLangage, w->BtLangage()->rowText(0));
    QCOMPARE(w->pInitCat, QStringLiteral("Gone"));
    QCOMPARE(w->pInitLang, QStringLiteral("Second"));
    // Choosing the category again never restores the remembered language while the category is unmatched.
    w->BtCategorie()->setListIndex(-1);
    w->BtCategorie()->setListIndex(0);
    QCOMPARE(w->BtLangage()->listIndex(), 0);
}

// The remembered category is row 0 but lacks the remembered language; the language is restored the first
// time a later category lists a folder of that name, and only then. Counts the Change events on the way.
void Selectors::rememberedLanguageRestoredOnceInALaterCategory() {
    Sandbox s;
    for (const char* category : {"Gabarit/C1", "Gabarit/C2", "Gabarit/C3"})
        s.makeFolders(category);
    // The categories are still empty here; this first window only learns their order, and the
    // languages are added afterwards.
    QStringList order = rows(s.open()->BtCategorie()); // the file system's order, learnt first
    QCOMPARE(order.size(), 3);
    const QString first = order[0], second = order[1], third = order[2];
    s.makeFolders("Gabarit/" + first + "/A");
    for (const char* language : {"/A", "/B", "/Wanted"})
        s.makeFolders("Gabarit/" + second + language);
    for (const char* language : {"/X", "/Wanted"})
        s.makeFolders("Gabarit/" + third + language);
    remember(s, first, "Wanted");

    auto w = s.open();
    QCOMPARE(w->BtCategorie()->listIndex(), 0);
    QCOMPARE(w->pLangage, QStringLiteral("A"));
    QCOMPARE(w->pInitLang, QStringLiteral("Wanted"));

    QSignalSpy categoryChanges(w->BtCategorie(), &ui::PopupMenu::change);
    QSignalSpy languageChanges(w->BtLangage(), &ui::PopupMenu::change);
    // Row 1 of the categories holds "Wanted", so the pending language is used here and cleared.
    w->BtCategorie()->setListIndex(1);
    // One category change; the language goes to none, to row 0, then to the remembered row unless it is 0.
    const bool wantedFirst = w->BtLangage()->rowText(0) == "Wanted";
    QCOMPARE(categoryChanges.count(), 1);
    QCOMPARE(languageChanges.count(), wantedFirst ? 2 : 3);
    QCOMPARE(w->pLangage, QStringLiteral("Wanted"));
    QCOMPARE(w->LbObjet()->heading(), second + " - Wanted");
    QVERIFY(w->pInitLang.isEmpty());

    languageChanges.clear();
    // The third category also holds "Wanted", but nothing is pending any more: the language goes
    // to none, then row 0, two events.
    w->BtCategorie()->setListIndex(2);
    QCOMPARE(languageChanges.count(), 2);
    QCOMPARE(w->BtLangage()->listIndex(), 0);

    categoryChanges.clear();
    languageChanges.clear();
    // Selecting the row already selected emits no change in either popup.
    w->BtCategorie()->setListIndex(2);
    QCOMPARE(categoryChanges.count(), 0);
    QCOMPARE(languageChanges.count(), 0);
}

void Selectors::thirdLanguageOfASingleCategory() {
    Sandbox s;
    s.makeFolders("Gabarit/Cobol");
    for (const char* language : {"L1", "L2", "L3"})
        s.makeFolders(QStringLiteral("Gabarit/Cobol/") + language);
    for (const char* language : {"L1", "L2", "L3"})
        s.writeFile(QStringLiteral("Gabarit/Cobol/%1/F010-Objet.txt").arg(language), "x");
    // A first window learns which text ends up in row 2; it is reset before remember writes the
    // preferences the second window reads.
    auto probe = s.open();
    const QString third = probe->BtLangage()->rowText(2);
    probe.reset();
    remember(s, "Cobol", third);

    auto w = s.open();
    QCOMPARE(w->BtCategorie()->listIndex(), 0);
    QCOMPARE(w->BtLangage()->listIndex(), 2);
    QCOMPARE(w->pLangage, third);
    QCOMPARE(w->LbObjet()->heading(), "Cobol - " + third);
    // Each language folder holds one object file, so the list shows exactly one row.
    QCOMPARE(w->LbObjet()->rowCount(), 1);
}

// Every category holds the remembered language; the remembered category is not the first row. The fill of
// the first row must not use the remembered language up, and closing must save the choice unchanged.
void Selectors::rememberedLanguageBelongsToTheRememberedCategory() {
    Sandbox s;
    for (const char* category : {"Gabarit/A", "Gabarit/B", "Gabarit/C"}) {
        s.makeFolders(QString::fromUtf8(category) + "/Autre");
        s.makeFolders(QString::fromUtf8(category) + "/Batch");
    }
    remember(s, "B", "Batch");
    auto w = s.open();
    QCOMPARE(rows(w->BtCategorie()), (QStringList{"A", "B", "C"}));
    QCOMPARE(w->BtCategorie()->listIndex(), 1);
    QCOMPARE(w->BtLangage()->rowText(w->BtLangage()->listIndex()), QStringLiteral("Batch"));
    QCOMPARE(w->LbObjet()->heading(), QStringLiteral("B - Batch"));
    QVERIFY(w->pInitLang.isEmpty());
    w->close();
    // Closing writes each value between ==(Key)==> and <== on a line of its own, here B, Batch and
    // ")".
    QCOMPARE(s.readConfig(settings::kPreferencesFileName),
             QByteArray("==(Categorie)==>B<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>)<==\n"));
}

// A file directly inside a category is not a language, so nothing is selected and no objects or
// heading appear.
void Selectors::categoryWithoutLanguages() {
    Sandbox s;
    s.makeFolders("Gabarit/Vide");
    s.writeFile("Gabarit/Vide/F010-Fichier.txt", "x");
    auto w = s.open();
    QCOMPARE(w->BtCategorie()->rowCount(), 1);
    QCOMPARE(w->BtLangage()->rowCount(), 0);
    QCOMPARE(w->BtLangage()->listIndex(), -1);
    QCOMPARE(w->LbObjet()->rowCount(), 0);
    QVERIFY(w->LbObjet()->heading().isEmpty());
}

// addRow neither selects nor emits. setListIndex emits only when the index really changes: -1 to
// -1 and 1 to 1 are silent. The second event is the move from 1 to -1 before deleteAllRows;
// clearing the rows and setting -1 again add none.
void Selectors::appendingRowsNeverSelects() {
    Sandbox s;
    auto w = s.open();
    QSignalSpy changes(w->BtLangage(), &ui::PopupMenu::change);
    w->BtLangage()->addRow("a");
    w->BtLangage()->addRow("b");
    QCOMPARE(w->BtLangage()->listIndex(), -1);
    QCOMPARE(changes.count(), 0);
    w->BtLangage()->setListIndex(-1);
    QCOMPARE(changes.count(), 0);
    w->BtLangage()->setListIndex(1);
    QCOMPARE(changes.count(), 1);
    w->BtLangage()->setListIndex(1);
    QCOMPARE(changes.count(), 1);
    w->BtLangage()->setListIndex(-1);
    w->BtLangage()->deleteAllRows();
    w->BtLangage()->setListIndex(-1);
    QCOMPARE(changes.count(), 2);
}

// The kinds of entry placed at "Quipstack Param.app" in the program's folder.
enum class Companion { None, File, Folder, DanglingLink };

void Selectors::companionPresence_data() {
    QTest::addColumn<Companion>("companion");
    QTest::addColumn<bool>("present");
    QTest::newRow("none") << Companion::None << false;
    QTest::newRow("file") << Companion::File << true;
    QTest::newRow("folder") << Companion::Folder << true;
    QTest::newRow("dangling link") << Companion::DanglingLink << false;
}

// A file or a folder counts as present; nothing, or a link to a missing target, does not.
void Selectors::companionPresence() {
    QFETCH(Companion, companion);
    QFETCH(bool, present);
    Sandbox s;
    const QString path = s.appFolder() + "/Quipstack Param.app";
    switch (companion) {
    case Companion::None:
        break;
    case Companion::File:
        s.writeFile("Quipstack Param.app", "#!/bin/sh\n");
        break;
    case Companion::Folder:
        s.makeFolders("Quipstack Param.app");
        break;
    case Companion::DanglingLink:
        QVERIFY(QFile::link(s.appFolder() + "/nowhere", path));
        break;
    }
    auto w = s.open();
    QCOMPARE(w->pTopParamOK, present);
    // Set once: adding or removing it later changes nothing.
    if (present)
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    else
        s.makeFolders("Quipstack Param.app");
    // Event_EnableMenuItems runs again after the entry is swapped, to show pTopParamOK is not
    // recomputed.
    w->Event_EnableMenuItems();
    QCOMPARE(w->pTopParamOK, present);
}

// A plain file named Gabarit stops the library folder from being made: no rows are listed.
void Selectors::libraryThatCannotBeCreated() {
    Sandbox s;
    s.writeFile("Gabarit", "a file where the library should be");
    auto w = s.open();
    QCOMPARE(w->BtCategorie()->rowCount(), 0);
    QCOMPARE(w->LbObjet()->rowCount(), 0);
    QVERIFY(s.messages.isEmpty()); // no modal box: the display says it
}

// %1 in the link case is filled with the program's folder when compared.
void Selectors::unreachableLibrarySaysWhichFolderAndWhy_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("dangling link") << "link"
                                   << "C'est un lien vers « %1/partage », qui n'existe pas";
    QTest::newRow("a file in its place") << "file"
                                         << "Ce n'est pas un dossier.";
    QTest::newRow("unreadable") << "unreadable"
                                << "Il ne peut pas être lu (droits insuffisants).";
}

void Selectors::unreachableLibrarySaysWhichFolderAndWhy() {
    QFETCH(QString, kind);
    QFETCH(QString, why);
    Sandbox s;
    if (kind == "link") {
        QVERIFY(QFile::link(s.appFolder() + "/partage", s.library()));
    } else if (kind == "file") {
        s.writeFile("Gabarit", "x");
    } else {
        if (geteuid() == 0)
            QSKIP("root reads any folder");
        s.makeFolders("Gabarit/Cobol/Batch");
        // The library exists with its Cobol/Batch content but has every permission removed before
        // open.
        QFile::setPermissions(s.library(), QFileDevice::Permissions());
    }
    auto w = s.open();
    // Permissions are restored right after open, once the window has met the unreadable folder, so
    // nothing later in the test or its teardown meets a folder without permissions.
    QFile::setPermissions(s.library(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString shown = w->ChDisplay()->text();
    // The display's first line names the library's full path between « and », and a later line
    // gives the reason for the case.
    QVERIFY2(shown.startsWith(QStringLiteral("Bibliothèque inaccessible : « %1 »\n").arg(s.library())),
             qPrintable(shown));
    QVERIFY2(shown.contains(why.arg(s.appFolder())), qPrintable(shown));
    QVERIFY(!w->BtCopier()->isEnabled());
    QCOMPARE(w->BtCategorie()->rowCount(), 0);
}

QTEST_MAIN(Selectors)
#include "tst_selectors.moc"
