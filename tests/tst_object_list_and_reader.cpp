/*
 * Drives the real main window over a sandboxed library folder to check the template list, the
 * reading of a chosen template into the text to copy (pTEXTEACOLLER), and the reshaping of that
 * text by indentation and prefix. Each test gets a fresh Sandbox from init, fills the Cobol/Batch
 * language folder through openWith, and only then opens the window. Results are read back through
 * the list widget, the display, the window title, the copy button, the clipboard and the sandbox's
 * captured messages. cleanup drops the window before the sandbox.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "app/WColler.h"
#include "support/Sandbox.h"
#include "support/WindowHelpers.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"
#include "Version.h"

// The object list, the template reader and the reshaping, through the real window.
class ObjectListAndReader : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsTheLanguageFolder();
    void hiddenLanguageFolderListsNothing();
    void headingClickNeverResorts();
    void selectingReadsShapesAndShows();
    void sameTextWhateverTheLineBreaks();
    void bytes128To159AreCodePage1252();
    void emptyAndFinalBreakFiles();
    void titleCases_data();
    void titleCases();
    void refusedRowsAreDimmedAndCannotBeChosen();
    void separatorRowsArePassedOverAndInert();
    void missingLanguageFolderShowsTheMessageAtEveryAttempt();
    void failedReadLeavesNothingToPaste();
    void reshapeReadsTheFileAgain();
    void reshapeWithoutSelectionEmptiesTheDisplay();
    void reshapeKeepsTheViewOfTheSameTemplate();
    void cobolColumnFaultsAreCountedInSight();
    void rebuildDropsTheSelection();
    void firstArrowKeySelectsTheFocusedRow();
    void navigationKeysSelectWithoutASelection_data();
    void navigationKeysSelectWithoutASelection();

private:
    // Creates the language folder and writes each template into it before opening the window, so
    // the first listing already holds them all. Anything added after opening needs the language
    // combo reset, as listsTheLanguageFolder and failedReadLeavesNothingToPaste do.
    void openWith(const QMap<QString, QByteArray>& templates);
    // Fails the calling test with the file name as the message when the row cannot be chosen
    // through the window helpers.
    void select(const QString& fileName) { QVERIFY2(selectObject(*w, fileName), qPrintable(fileName)); }
    QString shown() const { return shownText(*w); }

    // Per-test state: init builds the sandbox, openWith or the test itself builds the window over
    // it, and cleanup resets the window first so it is gone before its folders are.
    std::unique_ptr<Sandbox> s;
    std::unique_ptr<app::WColler> w;
    // Relative to the sandbox's app folder; the list heading expected for it joins its last two
    // folder names as "Cobol - Batch".
    const QString lang = QStringLiteral("Gabarit/Cobol/Batch/");
    // Every window title starts with this; a chosen template appends " : " and its object name.
    const QString longVersion = QString::fromUtf8(app::kLongVersion);
};

void ObjectListAndReader::init() {
    // A new sandbox per test keeps files and captured messages from leaking between tests.
    s = std::make_unique<Sandbox>();
}

void ObjectListAndReader::cleanup() {
    w.reset();
    s.reset();
}

void ObjectListAndReader::openWith(const QMap<QString, QByteArray>& templates) {
    s->makeFolders(lang);
    for (auto it = templates.cbegin(); it != templates.cend(); ++it)
        s->writeFile(lang + it.key(), it.value());
    w = s->open();
}

void ObjectListAndReader::listsTheLanguageFolder() {
    // The listing is checked against file names sorted by name, not by shown text, and the hidden
    // ".DS_Store" is not listed.
    openWith({{"F200-Alpha.txt", "a"}, {"F100-Zeta.txt", "z"}, {"F050--------.txt", ""}, {".DS_Store", ""}});
    s->makeFolders(lang + "F030-Divers");
    // The folder was made after opening, so clearing and re-choosing the language rebuilds the
    // list to include it.
    w->BtLangage()->setListIndex(-1);
    w->BtLangage()->setListIndex(0);
    QCOMPARE(w->LbObjet()->heading(), QStringLiteral("Cobol - Batch"));
    QStringList texts, files;
    for (int row = 0; row < w->LbObjet()->rowCount(); ++row) {
        texts << w->LbObjet()->rowText(row);
        files << w->LbObjet()->rowFileName(row);
    }
    // The shown text drops the first five and the last four characters of the name, even for a
    // folder: "F030-Divers" (11 characters) gives "Di", "F100-Zeta.txt" gives "Zeta". A row of
    // dashes shows as a line of 29 dashes.
    QCOMPARE(texts, (QStringList{"Di", QString(29, '-'), "Zeta", "Alpha"}));
    QCOMPARE(files, (QStringList{"F030-Divers", "F050--------.txt", "F100-Zeta.txt", "F200-Alpha.txt"}));
    QList<bool> choosable;
    for (int row = 0; row < w->LbObjet()->rowCount(); ++row)
        choosable << w->LbObjet()->isChoosable(row);
    // The folder and the separator are listed but cannot be chosen; only the two .txt objects can.
    QCOMPARE(choosable, (QList<bool>{false, false, true, true}));
    QCOMPARE(w->LbObjet()->rowIndex(0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Non lu : le nom ne finit pas par .txt"));
    // A rebuilt list starts with no selection, and has a single column.
    QCOMPARE(w->LbObjet()->listIndex(), -1);
    QCOMPARE(w->LbObjet()->model()->columnCount(), 1);
}

void ObjectListAndReader::hiddenLanguageFolderListsNothing() {
    // The only language folder is hidden: the window still takes it as the language but lists
    // nothing and leaves the heading empty.
    s->makeFolders("Gabarit/Cobol/.cache");
    s->writeFile("Gabarit/Cobol/.cache/F010-A.txt", "a");
    w = s->open();
    QCOMPARE(w->pLangage, QStringLiteral(".cache"));
    QCOMPARE(w->LbObjet()->rowCount(), 0);
    QVERIFY(w->LbObjet()->heading().isEmpty());
}

void ObjectListAndReader::headingClickNeverResorts() {
    openWith({{"F200-A.txt", "a"}, {"F100-B.txt", "b"}});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // A click on the heading leaves the file-name order in place: F100-B stays above F200-A
    // although "A" sorts before "B".
    QTest::mouseClick(w->LbObjet()->header()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(w->LbObjet()->rowText(0), QStringLiteral("B"));
    QCOMPARE(w->LbObjet()->rowText(1), QStringLiteral("A"));
}

void ObjectListAndReader::selectingReadsShapesAndShows() {
    // The copy button stays disabled until a template is read.
    openWith({{"F010-Lecture fichier.txt", cp1252Template("* <user>\nDISPLAY <Recup />\n")}});
    QVERIFY(!w->BtCopier()->isEnabled());
    select("F010-Lecture fichier.txt");
    // Reading fills <user> with "U19xxx" and turns each LF into CR, but keeps <Recup /> in the
    // text to copy.
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("* U19xxx\rDISPLAY <Recup />\r"));
    QCOMPARE(shown(), QStringLiteral("* U19xxx\rDISPLAY ????\r"));
    QCOMPARE(w->windowTitle(), longVersion + " : Lecture fichier");
    QVERIFY(w->BtCopier()->isEnabled());
    QVERIFY(s->messages.isEmpty());
}

void ObjectListAndReader::sameTextWhateverTheLineBreaks() {
    // The same two lines with CR LF, LF and CR endings must all read as CR-only text.
    openWith({{"F010-CRLF.txt", "A\r\nB\r\n"}, {"F020-LF.txt", "A\nB\n"}, {"F030-CR.txt", "A\rB\r"}});
    for (const char* name : {"F010-CRLF.txt", "F020-LF.txt", "F030-CR.txt"}) {
        select(name);
        QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("A\rB\r"));
        QCOMPARE(shown(), QStringLiteral("A\rB\r"));
    }
}

void ObjectListAndReader::bytes128To159AreCodePage1252() {
    // None of these bytes forms valid UTF-8; the expected string shows each one read through code
    // page 1252.
    openWith({{"F010-Euro.txt", QByteArray("\x80 \x92 \x9c \xe9")}});
    select("F010-Euro.txt");
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("€ ’ œ é"));
}

void ObjectListAndReader::emptyAndFinalBreakFiles() {
    openWith({{"F010-Vide.txt", ""}, {"F020-Fin.txt", "A\r\n"}});
    // Indentation 1 and the prefix toggle are set first, so both files are read already shaped
    // with ")" and three spaces.
    w->BtTAB(1)->click();
    w->BtPrefCar()->click();
    select("F010-Vide.txt");
    // An empty file still yields one shaped line, and a final break yields a last, empty shaped
    // line after "A".
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral(")   "));
    select("F020-Fin.txt");
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral(")   A\r)   "));
}

void ObjectListAndReader::titleCases_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("object") << "F010-Lecture fichier.txt"
                            << " : Lecture fichier";
    // "F010-.txt" has nine characters, so the object name is empty and the title ends with a bare
    // " : ".
    QTest::newRow("nine characters") << "F010-.txt"
                                     << " : ";
}

void ObjectListAndReader::titleCases() {
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    openWith({{name, "x"}});
    select(name);
    QCOMPARE(w->windowTitle(), longVersion + suffix);
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("x"));
}

// A row the reader would refuse cannot take the place of the chosen template: it is listed dimmed with the
// reason, and neither a click, a double-click nor a programmatic choice reads it.
void ObjectListAndReader::refusedRowsAreDimmedAndCannotBeChosen() {
    // Three names are refused by the reader: one does not start with F, one has no extension, one
    // ends in .md.
    openWith({{"F010-Paragraphe.txt", "paragraphe"},
              {"G070-Pas F.txt", "g"},
              {"F080-Sans extension", "s"},
              {"F110-Texte.md", "md"}});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    select("F010-Paragraphe.txt");
    // Any copy triggered by the clicks below would overwrite this marker.
    QGuiApplication::clipboard()->setText("PRECIOUS");
    for (const char* name : {"G070-Pas F.txt", "F080-Sans extension", "F110-Texte.md"}) {
        const int row = rowOf(*w, name);
        const QModelIndex item = w->LbObjet()->rowIndex(row);
        QVERIFY(!(item.flags() & Qt::ItemIsEnabled));
        const QString tip = item.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith("Non lu : le nom"), qPrintable(tip));
        const QPoint at = w->LbObjet()->visualRect(item).center();
        QTest::mouseClick(w->LbObjet()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->LbObjet()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w->LbObjet()->rowFileName(w->LbObjet()->listIndex()), QStringLiteral("F010-Paragraphe.txt"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("PRECIOUS"));
        // Even a programmatic choice of a refused row keeps the previous row, text and title.
        w->LbObjet()->setListIndex(row);
        QCOMPARE(w->LbObjet()->rowFileName(w->LbObjet()->listIndex()), QStringLiteral("F010-Paragraphe.txt"));
        QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("paragraphe"));
        QCOMPARE(w->windowTitle(), longVersion + " : Paragraphe");
    }
    QVERIFY(s->messages.isEmpty());
}

void ObjectListAndReader::separatorRowsArePassedOverAndInert() {
    // Separators lie between the objects and after the last one, so every move must skip them.
    openWith({{"F010-Un.txt", "un"},
              {"F020--------.txt", ""},
              {"F030-Deux.txt", "deux"},
              {"F040--------.txt", ""},
              {"F050-Trois.txt", "trois"},
              {"F060--------.txt", ""}});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->LbObjet()->setFocus();
    const auto chosen = [this] { return w->LbObjet()->rowFileName(w->LbObjet()->listIndex()); };
    select("F010-Un.txt");
    QTest::keyClick(w->LbObjet(), Qt::Key_Down);
    QCOMPARE(chosen(), QStringLiteral("F030-Deux.txt"));
    QTest::keyClick(w->LbObjet(), Qt::Key_Down);
    QCOMPARE(chosen(), QStringLiteral("F050-Trois.txt"));
    QTest::keyClick(w->LbObjet(), Qt::Key_Down); // only a separator below
    QCOMPARE(chosen(), QStringLiteral("F050-Trois.txt"));
    QTest::keyClick(w->LbObjet(), Qt::Key_Up);
    QCOMPARE(chosen(), QStringLiteral("F030-Deux.txt"));
    // End lands on the last choosable row, not on the final separator.
    QTest::keyClick(w->LbObjet(), Qt::Key_End);
    QCOMPARE(chosen(), QStringLiteral("F050-Trois.txt"));
    QTest::keyClick(w->LbObjet(), Qt::Key_Home);
    QCOMPARE(chosen(), QStringLiteral("F010-Un.txt"));
    // Page Down and Page Up also stop on choosable rows only.
    QTest::keyClick(w->LbObjet(), Qt::Key_PageDown);
    QCOMPARE(chosen(), QStringLiteral("F050-Trois.txt"));
    QTest::keyClick(w->LbObjet(), Qt::Key_PageUp);
    QCOMPARE(chosen(), QStringLiteral("F010-Un.txt"));
    // Only separator rows start with "-", so keyboard search finds nothing to choose and the
    // choice stays.
    QTest::keyClicks(w->LbObjet(), "-");
    QCOMPARE(chosen(), QStringLiteral("F010-Un.txt"));
    // Waiting past the keyboard search interval makes "d" start a new search instead of extending
    // "-d".
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(w->LbObjet(), "d");
    QCOMPARE(chosen(), QStringLiteral("F030-Deux.txt"));

    // A click or a double-click on a separator changes nothing, the clipboard least of all.
    QGuiApplication::clipboard()->setText("PRECIOUS");
    // Row 3 is the "F040--------.txt" separator.
    const QPoint separator = w->LbObjet()->visualRect(w->LbObjet()->rowIndex(3)).center();
    QTest::mouseClick(w->LbObjet()->viewport(), Qt::LeftButton, {}, separator);
    QTest::mouseDClick(w->LbObjet()->viewport(), Qt::LeftButton, {}, separator);
    QCOMPARE(chosen(), QStringLiteral("F030-Deux.txt"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("PRECIOUS"));
    // Return on the window copies the chosen template, proving the choice is still live after the
    // separator clicks.
    QTest::keyClick(w.get(), Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("deux"));
}

void ObjectListAndReader::missingLanguageFolderShowsTheMessageAtEveryAttempt() {
    openWith({{"F010-A.txt", "a"}, {"F020-B.txt", "b"}});
    select("F010-A.txt");
    // The language folder disappears after the list was built, so the next read cannot find it.
    QVERIFY(QDir(s->library() + "/Cobol/Batch").removeRecursively());
    select("F020-B.txt");
    // The failed read raises the message box once and also clears the title, the text to copy and
    // the copy button.
    QCOMPARE(s->messages, QStringList{"Gabarit non trouvé !"});
    QCOMPARE(w->windowTitle(), longVersion);
    QVERIFY(QString::fromUtf8(w->pTEXTEACOLLER).isEmpty());
    QCOMPARE(shown(), QStringLiteral("Gabarit non trouvé : le dossier du langage n'existe plus."));
    QVERIFY(!w->BtCopier()->isEnabled());
    // Each keystroke in the prefix field reshapes, which reads again and raises the message again:
    // 1 + 2 = 3.
    QTest::keyClick(w->ChPrefCar(), Qt::Key_X);
    QTest::keyClick(w->ChPrefCar(), Qt::Key_Y);
    QCOMPARE(s->messages.size(), 3);
}

// After a good template, one that cannot be read leaves nothing to paste: the display says why, the text
// to copy is empty, and Return, double-click and Ctrl+Return leave the clipboard alone.
void ObjectListAndReader::failedReadLeavesNothingToPaste() {
    openWith({{"F010-Paragraphe.txt", "paragraphe"}, {"F030-Parti.txt", "parti"}});
    // A folder named like a template ends in .txt, so it is listed as choosable, but reading it
    // fails.
    s->makeFolders(lang + "F020-Dossier.txt");
    // Reset the language so the list includes the folder made after opening.
    w->BtLangage()->setListIndex(-1);
    w->BtLangage()->setListIndex(0);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Sets the marker, then tries every paste route (Return, Ctrl+Return, double-click on the
    // current row) and returns what the clipboard holds afterwards.
    const auto tryToPaste = [&] {
        clipboard->setText("PRECIOUS");
        QTest::keyClick(w->LbObjet(), Qt::Key_Return);
        QTest::keyClick(w->LbObjet(), Qt::Key_Return, Qt::ControlModifier);
        const QPoint at = w->LbObjet()->visualRect(w->LbObjet()->currentIndex()).center();
        QTest::mouseDClick(w->LbObjet()->viewport(), Qt::LeftButton, {}, at);
        return clipboard->text();
    };
    select("F010-Paragraphe.txt");
    select("F020-Dossier.txt");
    QVERIFY(QString::fromUtf8(w->pTEXTEACOLLER).isEmpty());
    QCOMPARE(shown(), QStringLiteral("Non lu : ce gabarit n'est pas un fichier."));
    QCOMPARE(w->windowTitle(), longVersion);
    QVERIFY(!w->BtCopier()->isEnabled());
    QCOMPARE(tryToPaste(), QStringLiteral("PRECIOUS"));

    // A template that vanishes under a reshape.
    select("F030-Parti.txt");
    QVERIFY(w->BtCopier()->isEnabled());
    // The file is removed while still chosen; the indentation click then reads it again and fails.
    QVERIFY(QFile::remove(s->appFolder() + "/" + lang + "F030-Parti.txt"));
    w->BtTAB(2)->click();
    QVERIFY(QString::fromUtf8(w->pTEXTEACOLLER).isEmpty());
    QCOMPARE(shown(), QStringLiteral("Non lu : ce gabarit n'existe plus."));
    QVERIFY(!w->BtCopier()->isEnabled());
    QCOMPARE(tryToPaste(), QStringLiteral("PRECIOUS"));
    // Both failures are told in the display only; no message box is raised.
    QVERIFY(s->messages.isEmpty());
}

void ObjectListAndReader::reshapeReadsTheFileAgain() {
    openWith({{"F010-A.txt", "A\r\n\r\nB"}});
    select("F010-A.txt");
    // Indentation level n adds 3n spaces to every line, empty lines included: level 3 gives nine
    // spaces.
    w->BtTAB(3)->click();
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("         A\r         \r         B"));
    w->BtTAB(1)->click();
    // The shape is applied to a new read of the file, not to the previous result, so level 1
    // replaces level 3 rather than adding to it.
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("   A\r   \r   B"));
    w->BtPrefCar()->click();
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral(")   A\r)   \r)   B"));
    w->ChPrefCar()->setFocus();
    // Selecting all first makes the typed keys replace the default ")" prefix.
    w->ChPrefCar()->selectAll();
    QTest::keyClicks(w->ChPrefCar(), "<U");
    QCOMPARE(shown(), QStringLiteral("<U   A\r<U   \r<U   B"));
    QTest::keyClicks(w->ChPrefCar(), "ser>");
    // A placeholder typed as prefix is filled in the text to copy, and shown as typed.
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("U19xxx   A\rU19xxx   \rU19xxx   B"));
    QCOMPARE(shown(), QStringLiteral("<User>   A\r<User>   \r<User>   B"));
    // Turning the prefix off drops it while the indentation stays.
    w->BtPrefCar()->click();
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("   A\r   \r   B"));
}

void ObjectListAndReader::reshapeKeepsTheViewOfTheSameTemplate() {
    QByteArray longTemplate;
    // 300 lines of over 200 characters give both scroll bars room to move.
    for (int i = 0; i < 300; ++i)
        longTemplate += "LINE " + QByteArray::number(i) + ' ' + QByteArray(200, 'x') + "\r\n";
    openWith({{"F010-Long.txt", longTemplate}, {"F020-Other.txt", longTemplate}});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    select("F010-Long.txt");
    QScrollBar* down = w->ChDisplay()->verticalScrollBar();
    QScrollBar* across = w->ChDisplay()->horizontalScrollBar();
    QTRY_VERIFY(across->maximum() > 0); // the range follows the lines drawn
    // Values set after the ranges exist, so neither is clamped to zero.
    down->setValue(150);
    across->setValue(120);
    const int sideways = across->value();
    QVERIFY(sideways > 0);
    w->BtTAB(2)->click(); // an indentation click
    QCOMPARE(down->value(), 150);
    QCOMPARE(across->value(), sideways);
    QTest::keyClicks(w->ChPrefCar(), "*"); // a keystroke in the prefix field
    QCOMPARE(down->value(), 150);
    QCOMPARE(across->value(), sideways);
    select("F020-Other.txt"); // another template starts at its top-left
    QCOMPARE(down->value(), 0);
    QCOMPARE(across->value(), 0);
}

void ObjectListAndReader::cobolColumnFaultsAreCountedInSight() {
    // 68 columns of COMPUTE: 74 at indentation 2; with a comment line whose indicator stands in column 7.
    const QByteArray compute = "           COMPUTE WS-MONTANT ROUNDED = WS-MONTANT * 1,2 + WS-AJOUT1";
    QCOMPARE(compute.size(), 68);
    // The same line is placed in a Scripts category for the check at the end.
    s->writeFile("Gabarit/Scripts/Shell/F010-Calcul.txt", compute + "\r\n" + compute);
    openWith({{"F010-Calcul.txt", "000100* CALCUL\r\n" + compute + "\r\n"}});
    select("F010-Calcul.txt");
    QCOMPARE(w->ChDisplay()->notice(), QString());
    w->BtTAB(1)->click(); // 71 columns, the indicator in column 10
    QCOMPARE(w->ChDisplay()->notice(), QStringLiteral("1 indicateur a quitté la colonne 7"));
    w->BtTAB(2)->click(); // 74 columns
    QCOMPARE(w->ChDisplay()->notice(),
             QStringLiteral("1 ligne dépasse la colonne 72 ; 1 indicateur a quitté la colonne 7"));
    // The notice is a label inside the display; it must be visible and show the same summary.
    auto* notice = w->ChDisplay()->findChild<QLabel*>();
    QVERIFY(notice && !notice->isHidden());
    QCOMPARE(notice->text(), w->ChDisplay()->notice());
    // Outside COBOL categories no ruler stands and nothing is counted.
    w->BtCategorie()->setListIndex(w->BtCategorie()->findText("Scripts"));
    QVERIFY(selectObject(*w, "F010-Calcul.txt"));
    // Indentation 2 still applies (six spaces), yet no fault is counted outside COBOL.
    QVERIFY(shown().startsWith("      " + compute));
    QCOMPARE(w->ChDisplay()->notice(), QString());
}

void ObjectListAndReader::reshapeWithoutSelectionEmptiesTheDisplay() {
    openWith({{"F010-A.txt", "A"}});
    select("F010-A.txt");
    // Clearing the selection empties the display and disables copying.
    w->LbObjet()->setListIndex(-1);
    QVERIFY(!w->BtCopier()->isEnabled());
    QVERIFY(shown().isEmpty());
    // Each reshape trigger with nothing chosen must clear a display left with other text.
    w->ChDisplay()->showText(u"stale");
    w->BtTAB(2)->click();
    QVERIFY(shown().isEmpty());
    w->ChDisplay()->showText(u"stale");
    w->BtPrefCar()->click();
    QVERIFY(shown().isEmpty());
    w->ChDisplay()->showText(u"stale");
    w->ChPrefCar()->setText("*");
    QVERIFY(shown().isEmpty());
    // The text to copy still holds the last read template; only the display and button follow the
    // deselection.
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("A"));
}

void ObjectListAndReader::rebuildDropsTheSelection() {
    openWith({{"F010-A.txt", "A"}});
    select("F010-A.txt");
    // Clearing the language empties the list and disables copying.
    w->BtLangage()->setListIndex(-1);
    QCOMPARE(w->LbObjet()->rowCount(), 0);
    QVERIFY(!w->BtCopier()->isEnabled());
    w->BtLangage()->setListIndex(0);
    QCOMPARE(w->LbObjet()->rowCount(), 1);
    // Choosing the language again rebuilds the list with no row selected.
    QCOMPARE(w->LbObjet()->listIndex(), -1);
    // The text to copy keeps the last read template through the rebuild.
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("A"));
}

void ObjectListAndReader::firstArrowKeySelectsTheFocusedRow() {
    openWith({{"F010-Seul.txt", "seul"}});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->LbObjet()->setFocus();
    w->LbObjet()->setCurrentIndex(w->LbObjet()->model()->index(0, 0)); // focus made it current, unselected
    w->LbObjet()->clearSelection();
    QCOMPARE(w->LbObjet()->listIndex(), -1);
    // With the only row current but unselected, Down selects it instead of moving past it, and
    // reads it.
    QTest::keyClick(w->LbObjet(), Qt::Key_Down);
    QCOMPARE(w->LbObjet()->listIndex(), 0);
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("seul"));
    QVERIFY(w->BtCopier()->isEnabled());
}

void ObjectListAndReader::navigationKeysSelectWithoutASelection_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("selected");
    // Home and Page Up on the first row would not move the current row, yet must still select it.
    QTest::newRow("Home on the current first row") << int(Qt::Key_Home) << "F010-Un.txt";
    QTest::newRow("End") << int(Qt::Key_End) << "F030-Trois.txt";
    QTest::newRow("Page Up on the first row") << int(Qt::Key_PageUp) << "F010-Un.txt";
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << "F030-Trois.txt";
    // Space selects the current row.
    QTest::newRow("Space") << int(Qt::Key_Space) << "F010-Un.txt";
}

// Focus makes the first row current without selecting it; every navigation key must then select a row,
// as it would if a row were selected.
void ObjectListAndReader::navigationKeysSelectWithoutASelection() {
    QFETCH(int, key);
    QFETCH(QString, selected);
    openWith({{"F010-Un.txt", "un"}, {"F020-Deux.txt", "deux"}, {"F030-Trois.txt", "trois"}});
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->LbObjet()->setFocus();
    w->LbObjet()->setCurrentIndex(w->LbObjet()->model()->index(0, 0));
    w->LbObjet()->clearSelection();
    QCOMPARE(w->LbObjet()->listIndex(), -1);
    // The key is stored as an int in the data table and cast back here.
    QTest::keyClick(w->LbObjet(), Qt::Key(key));
    QVERIFY(w->LbObjet()->listIndex() >= 0);
    QCOMPARE(w->LbObjet()->rowFileName(w->LbObjet()->listIndex()), selected);
    QVERIFY(w->BtCopier()->isEnabled());
}

QTEST_MAIN(ObjectListAndReader)
#include "tst_object_list_and_reader.moc"
