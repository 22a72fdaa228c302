/*
 * Tests the menu bar, the launch of the companion program from the Fichier menu, and the clipboard
 * viewer window. Each test builds its own Sandbox and opens a WColler from it, and reaches menu
 * items by object name through the item helper. The viewer is a single window reached through
 * WPPapier::current(), so it can outlive one test's window; cleanup deletes it. Several tests emit
 * aboutToShow by hand, since no menu is ever opened. The last tests run the application's event
 * loop with quit-on-last-window-closed on, to check which window keeps the program running.
 */
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include "app/WColler.h"
#include "platform/ActivationToken.h"
#include "platform/Launcher.h"
#include "settings/Preferences.h"
#include "support/Sandbox.h"
#include "ui/Controls.h"
#include "ui/MenuBar1.h"
#include "ui/TextDisplay.h"
#include "ui/WPPapier.h"

// The menu bar, the companion launch and the clipboard viewer.
class MenusAndViewer : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void menuTable();
    void paramEnabledOnlyWithTheCompanionAtStart();
    void companionRemovedAfterStartDoesNothing();
    void companionLaunch_data();
    void companionLaunch();
    void launchCarriesTheActivationToken_data();
    void launchCarriesTheActivationToken();
    void editCommandsActOnTheFocusedField();
    void editCommandsActOnTheDisplay();
    void copyWithTheListFocusedCopiesTheChosenObject();
    void viewerIsOneWindow();
    void viewerShowsTheClipboardText_data();
    void viewerShowsTheClipboardText();
    void viewerRefreshesOnActivation();
    void viewerAtItsMinimumSize();
    void quitWritesThePreferences();
    void programOutlivesTheMainWindowWhileTheViewerIsOpen();
    void quitShortcutFromTheViewerAlone();
    void minimisedViewerComesBack();

private:
    // Looks up an action of the window's menu bar by its object name; menuTable checks that it
    // gives the same pointer as the menu's own action list.
    static QAction* item(app::WColler& w, const char* name) { return w.MenuBar1()->item(name); }
};

// The viewer is not owned by any test's window or Sandbox, so one left open would make the next
// test's current() checks start with a window already there.
void MenusAndViewer::cleanup() {
    if (auto* viewer = ui::WPPapier::current())
        delete viewer;
}

void MenusAndViewer::menuTable() {
    Sandbox s;
    auto w = s.open();
    struct Row {
        const char* name;
        QString text;
        QKeySequence key;
    };
    // Rows in menu order, as (object name, text, shortcut); an empty text marks a separator and an
    // empty key sequence marks an item with no shortcut.
    const QList<Row> fichier = {{"MnParam", "Paramètres", {}},
                                {"FileQuit", "Quitter", QKeySequence("Ctrl+Q")}};
    const QList<Row> edition = {
        {"EditUndo", "Annuler", QKeySequence("Ctrl+Z")},
        {"UntitledMenu1", "", {}},
        {"EditCut", "Couper", QKeySequence("Ctrl+X")},
        {"EditCopy", "&Copier", QKeySequence("Ctrl+C")},
        {"EditPaste", "Coller", QKeySequence("Ctrl+V")},
        {"EditClear", "Effacer", {}},
        {"UntitledMenu0", "", {}},
        {"EditSelectAll", "Tout Sélectionner", QKeySequence("Ctrl+A")},
        {"UntitledSeparator", "", {}},
        {"MnPPapier", "Afficher le Presse-papier...", {}},
    };
    const QList<QAction*> menus = w->MenuBar1()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("&Fichier"));
    QCOMPARE(menus[1]->text(), QStringLiteral("Edition"));
    // Walks both menus against their rows. For each action, the name, separator kind, text
    // (separators excepted), shortcut and the item lookup must all match; a size mismatch fails
    // before any row is read.
    for (const auto& [menu, rows] : {std::pair{w->MenuBar1()->FichierMenu(), fichier},
                                     std::pair{w->MenuBar1()->EditionMenu(), edition}}) {
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), QString::fromLatin1(rows[i].name));
            QCOMPARE(actions[i]->isSeparator(), rows[i].text.isEmpty());
            if (!actions[i]->isSeparator())
                QCOMPARE(actions[i]->text(), rows[i].text);
            QCOMPARE(actions[i]->shortcut(), rows[i].key);
            QCOMPARE(item(*w, rows[i].name), actions[i]);
        }
    }
}

// Whether Paramètres is enabled is settled when the window opens. A companion made after opening
// leaves the item disabled even when the menu shows again; only a window opened afterwards enables
// it.
void MenusAndViewer::paramEnabledOnlyWithTheCompanionAtStart() {
    Sandbox s;
    auto w = s.open();
    emit w->MenuBar1()->FichierMenu()->aboutToShow();
    QVERIFY(!item(*w, "MnParam")->isEnabled());
    s.makeFolders("Quipstack Param.app");
    emit w->MenuBar1()->FichierMenu()->aboutToShow();
    QVERIFY(!item(*w, "MnParam")->isEnabled());
    w.reset();
    auto next = s.open();
    emit next->MenuBar1()->FichierMenu()->aboutToShow();
    QVERIFY(item(*next, "MnParam")->isEnabled());
}

// The reverse case. The companion exists at opening and is removed afterwards. The item stays
// enabled and the action reports true, yet nothing runs and no message is shown.
void MenusAndViewer::companionRemovedAfterStartDoesNothing() {
    Sandbox s;
    // When the script runs, it creates a file named ran beside itself, so the file's absence after
    // the wait proves it never started.
    s.writeFile("Quipstack Param.app", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
    QFile::setPermissions(s.appFolder() + "/Quipstack Param.app",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto w = s.open();
    QVERIFY(QFile::remove(s.appFolder() + "/Quipstack Param.app"));
    emit w->MenuBar1()->FichierMenu()->aboutToShow();
    QVERIFY(item(*w, "MnParam")->isEnabled());
    QVERIFY(w->_MnParam_Action());
    // Gives a started process time to write its file before the absence is checked.
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(s.appFolder() + "/ran"));
    QVERIFY(s.messages.isEmpty());
}

void MenusAndViewer::companionLaunch_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("executable file") << "Quipstack Param.app";
    QTest::newRow("AppRun folder") << "Quipstack Param.app/AppRun";
}

// The script records "$#:$*", its argument count and arguments. "0:\n" means the companion was
// started with no arguments. The two rows cover an executable file and a folder holding an AppRun.
void MenusAndViewer::companionLaunch() {
    QFETCH(QString, program);
    Sandbox s;
    const QString record = s.appFolder() + "/ran";
    s.writeFile(program, QString("#!/bin/sh\necho \"$#:$*\" > '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(s.appFolder() + "/" + program,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto w = s.open();
    // The window found the companion when it opened; without this the trigger below would do
    // nothing.
    QVERIFY(w->pTopParamOK);
    item(*w, "MnParam")->trigger();
    // The process runs apart from the test, so the record is polled until something is written.
    QTRY_VERIFY(QFileInfo(record).size() > 0);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("0:\n"));
}

// A Wayland activation token reaches the started program as XDG_ACTIVATION_TOKEN; without one the program
// gets none (the offscreen platform, as X11, has none to give, and answers within the call).
void MenusAndViewer::launchCarriesTheActivationToken_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("seen");
    QTest::newRow("a token") << "8b1f3c0e9d2a4e7f" << QByteArray("8b1f3c0e9d2a4e7f\n");
    // The token must reach the program unchanged, as one value, with its space and both kinds of
    // quotes intact.
    QTest::newRow("a token with a space and quotes") << "a 'b\" c" << QByteArray("a 'b\" c\n");
    // The script's ${XDG_ACTIVATION_TOKEN-none} prints none only when the variable is unset, not
    // when it is set to an empty string. So this row proves that no token means no variable at
    // all.
    QTest::newRow("none") << QString() << QByteArray("none\n");
}

void MenusAndViewer::launchCarriesTheActivationToken() {
    QFETCH(QString, token);
    QFETCH(QByteArray, seen);
    // Drops any token inherited from the test's own environment, which the started program would
    // otherwise see; the "none" row would then fail.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    Sandbox s;
    const QString record = s.appFolder() + "/token";
    s.writeFile("Quipstack Param.app",
                QString("#!/bin/sh\necho \"${XDG_ACTIVATION_TOKEN-none}\" > '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(s.appFolder() + "/Quipstack Param.app",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The sentinel shows that the callback ran within the call and answered with an empty string.
    QString given = QStringLiteral("(not yet)");
    platform::askActivationToken(nullptr, QStringLiteral("fr.velmo.QuipstackParam"),
                                 [&given](const QString& answer) { given = answer; });
    QCOMPARE(given, QString());
    QVERIFY(platform::launchApplication(s.appFolder() + "/Quipstack Param.app", token));
    QTRY_VERIFY(QFileInfo(record).size() > 0);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), seen);
}

// Edit commands act on the focused prefix field. Its opening text ")" is cut to the clipboard, and
// a paste puts "*>" in its place.
void MenusAndViewer::editCommandsActOnTheFocusedField() {
    Sandbox s;
    auto w = s.open();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    w->ChPrefCar()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w->ChPrefCar());
    item(*w, "EditSelectAll")->trigger();
    item(*w, "EditCut")->trigger();
    QCOMPARE(w->ChPrefCar()->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(")"));
    QGuiApplication::clipboard()->setText("*>");
    item(*w, "EditPaste")->trigger();
    QCOMPARE(w->ChPrefCar()->text(), QStringLiteral("*>"));
    // "Effacer" deletes the selection, and nothing when there is none.
    w->ChPrefCar()->setCursorPosition(0);
    item(*w, "EditClear")->trigger();
    QCOMPARE(w->ChPrefCar()->text(), QStringLiteral("*>"));
    item(*w, "EditSelectAll")->trigger();
    item(*w, "EditClear")->trigger();
    QCOMPARE(w->ChPrefCar()->text(), QString());
    // Undo brings back the text that Effacer removed, so the clear goes through the field's own
    // undo history.
    item(*w, "EditUndo")->trigger();
    QCOMPARE(w->ChPrefCar()->text(), QStringLiteral("*>"));
}

void MenusAndViewer::editCommandsActOnTheDisplay() {
    Sandbox s;
    auto w = s.open();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    // Lines are given with CR, and both the selection and the text read them back with LF.
    w->ChDisplay()->showText(u"MOVE A\rTO B");
    w->ChDisplay()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->ChDisplay()));
    QGuiApplication::clipboard()->setText("before");
    // Copy with no selection must not empty the clipboard.
    item(*w, "EditCopy")->trigger(); // nothing selected: the clipboard keeps its text
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    item(*w, "EditSelectAll")->trigger();
    QCOMPARE(w->ChDisplay()->selectedText(), QStringLiteral("MOVE A\nTO B"));
    item(*w, "EditCopy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("MOVE A\nTO B"));
    // Read-only: the editing commands change nothing.
    for (const char* name : {"EditCut", "EditPaste", "EditClear", "EditUndo"})
        item(*w, name)->trigger();
    QCOMPARE(w->ChDisplay()->text(), QStringLiteral("MOVE A\nTO B"));
}

// Copying with the object list focused copies the chosen template. The <Recup /> tag is replaced
// by nothing in a plain copy, and by the clipboard's text once followOptionKey(true) sets the
// merge mode.
void MenusAndViewer::copyWithTheListFocusedCopiesTheChosenObject() {
    Sandbox s;
    s.writeFile("Gabarit/Cobol/Batch/F010-Trace.txt", cp1252Template("DISPLAY <Recup />\nFIN"));
    auto w = s.open();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->LbObjet()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->LbObjet()));
    QGuiApplication::clipboard()->setText("before");
    // No row is chosen yet, so the clipboard keeps its text.
    item(*w, "EditCopy")->trigger(); // nothing chosen: nothing to copy
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    w->LbObjet()->setListIndex(0);
    item(*w, "EditCopy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("DISPLAY \nFIN"));
    // Ctrl+C itself, as the keyboard gives it, in the merge mode the caption shows.
    QGuiApplication::clipboard()->setText("WS-A");
    w->followOptionKey(true);
    QTest::keyClick(w->LbObjet(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("DISPLAY WS-A\nFIN"));
}

// Asking for the viewer a second time returns the same instance, and only one WPPapier is among
// the top-level windows. The QPointer turning null after close shows that closing deletes the
// viewer.
void MenusAndViewer::viewerIsOneWindow() {
    Sandbox s;
    auto w = s.open();
    QVERIFY(!ui::WPPapier::current());
    QVERIFY(w->_MnPPapier_Action());
    QPointer<ui::WPPapier> first = ui::WPPapier::current();
    QVERIFY(first);
    w->_MnPPapier_Action();
    QCOMPARE(ui::WPPapier::current(), first.data());
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                           [](QWidget* widget) { return qobject_cast<ui::WPPapier*>(widget) != nullptr; }),
             1);
    QCOMPARE(first->windowTitle(), QStringLiteral("Presse-papier"));
    QVERIFY(!(first->windowFlags() & Qt::WindowMaximizeButtonHint));
    first->close();
    QTRY_VERIFY(!first);
    item(*w, "MnPPapier")->trigger();
    QVERIFY(ui::WPPapier::current());
    // Esc closes it, as a dialog.
    QPointer<ui::WPPapier> second = ui::WPPapier::current();
    second->activateWindow();
    QTRY_VERIFY(second->isActiveWindow());
    // The key goes to the window handle, so it takes the path a real key press takes.
    QTest::keyClick(second->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!second);
}

void MenusAndViewer::viewerShowsTheClipboardText_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text with CR LF") << "text"
                                     << "A\r\nB";
    QTest::newRow("empty") << "empty"
                           << "Contenu inconnu !";
    QTest::newRow("picture") << "picture"
                             << "Contenu inconnu !";
}

// Text with CR LF is shown with LF. An empty clipboard and a clipboard holding only a picture both
// show the fallback "Contenu inconnu !".
void MenusAndViewer::viewerShowsTheClipboardText() {
    QFETCH(QString, content);
    QFETCH(QString, shown);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clears the clipboard so the "empty" row really starts with nothing left over from earlier
    // tests.
    clipboard->clear();
    if (content == "text") {
        clipboard->setText("A\r\nB");
    } else if (content == "picture") {
        auto* data = new QMimeData;
        data->setImageData(QImage(4, 4, QImage::Format_RGB32));
        clipboard->setMimeData(data);
    }
    auto* viewer = ui::WPPapier::showViewer();
    const QString text = viewer->ChPPapier()->text();
    QCOMPARE(text, content == "text" ? QStringLiteral("A\nB") : shown);
    QVERIFY(viewer->ChPPapier()->isReadOnly());
    // Long lines wrap: one line of the text takes several rows, and nothing scrolls sideways.
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    viewer->ChPPapier()->showText(QStringLiteral("word ").repeated(600));
    QTRY_VERIFY(viewer->ChPPapier()->SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0UL) > 1);
    QCOMPARE(viewer->ChPPapier()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void MenusAndViewer::viewerRefreshesOnActivation() {
    QGuiApplication::clipboard()->setText("first");
    auto* viewer = ui::WPPapier::showViewer();
    QCOMPARE(viewer->ChPPapier()->text(), QStringLiteral("first"));
    QGuiApplication::clipboard()->setText("second");
    // A change of clipboard alone leaves the viewer's text as it was; only the activation sent
    // next refreshes it.
    QCOMPARE(viewer->ChPPapier()->text(), QStringLiteral("first"));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(viewer, &activate);
    QCOMPARE(viewer->ChPPapier()->text(), QStringLiteral("second"));
}

void MenusAndViewer::viewerAtItsMinimumSize() {
    auto* viewer = ui::WPPapier::showViewer();
    // The text field keeps a 6 pixel margin on each side: 728 − 12 = 716 and 488 − 12 = 476 at the
    // opening size, and 64 − 12 = 52 at the minimum.
    QCOMPARE(viewer->size(), QSize(728, 488));
    QCOMPARE(viewer->ChPPapier()->geometry(), QRect(6, 6, 716, 476));
    viewer->resize(10, 10);
    QTRY_COMPARE(viewer->size(), QSize(64, 64));
    QCOMPARE(viewer->ChPPapier()->geometry(), QRect(6, 6, 52, 52));
}

// Quitting writes the preferences as ==(key)==>value<== lines. The category and subcategory come
// from the only folder the Sandbox holds, followed by the prefix typed just before.
void MenusAndViewer::quitWritesThePreferences() {
    Sandbox s;
    s.makeFolders("Gabarit/Cobol/Batch");
    auto w = s.open();
    w->show();
    w->ChPrefCar()->setText("*");
    item(*w, "FileQuit")->trigger();
    QVERIFY(!w->isVisible());
    QCOMPARE(s.readConfig(settings::kPreferencesFileName),
             QByteArray("==(Categorie)==>Cobol<==\n==(SousCategorie)==>Batch<==\n==(PrefixeCar)==>*<==\n"));
}

// The main window closes at once, and the open viewer keeps the program running. At 300 ms the
// preferences are already written, and closing the viewer then ends the loop with 0. The 10 second
// timer exits with 1, which marks a hang.
void MenusAndViewer::programOutlivesTheMainWindowWhileTheViewerIsOpen() {
    Sandbox s;
    auto w = s.open();
    w->show();
    QApplication::setQuitOnLastWindowClosed(true);
    QPointer<ui::WPPapier> viewer = ui::WPPapier::showViewer();
    bool runningAfterMainClosed = false;
    bool timedOut = false;
    QTimer::singleShot(0, w.get(), [&] { w->close(); });
    QTimer::singleShot(300, viewer, [&] {
        runningAfterMainClosed = true;
        QVERIFY(!s.readConfig(settings::kPreferencesFileName).isEmpty());
        viewer->close();
    });
    QTimer::singleShot(10000, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(runningAfterMainClosed);
    QVERIFY(!timedOut);
}

// With the main window already closed, Ctrl+Q in the viewer must end the loop with 0 within 5
// seconds.
void MenusAndViewer::quitShortcutFromTheViewerAlone() {
    Sandbox s;
    auto w = s.open();
    w->show();
    QApplication::setQuitOnLastWindowClosed(true);
    w->_MnPPapier_Action();
    QPointer<ui::WPPapier> viewer = ui::WPPapier::current();
    QVERIFY(viewer);
    bool timedOut = false;
    QTimer::singleShot(0, w.get(), [&] {
        w->close();
        viewer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        QTest::keyClick(viewer, Qt::Key_Q, Qt::ControlModifier);
    });
    QTimer::singleShot(5000, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!timedOut);
    QTRY_VERIFY(!viewer || !viewer->isVisible());
}

// The menu item brings back the same minimised viewer rather than opening a new one.
void MenusAndViewer::minimisedViewerComesBack() {
    Sandbox s;
    auto w = s.open();
    w->show();
    QPointer<ui::WPPapier> viewer = ui::WPPapier::showViewer();
    viewer->showMinimized();
    QVERIFY(viewer->windowState() & Qt::WindowMinimized);
    item(*w, "MnPPapier")->trigger();
    QCOMPARE(ui::WPPapier::current(), viewer.data());
    QVERIFY(!(viewer->windowState() & Qt::WindowMinimized));
    QVERIFY(viewer->isVisible());
}

QTEST_MAIN(MenusAndViewer)
#include "tst_menus_and_viewer.moc"
