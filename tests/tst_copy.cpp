#include <functional>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/WColler.h"
#include "support/Sandbox.h"
#include "ui/Controls.h"
#include "ui/MenuBar1.h"
#include "ui/TextDisplay.h"

// The copy command through the real window and the clipboard of this process.
class Copy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copiesWithTheChosenEnding_data();
    void copiesWithTheChosenEnding();
    void mergeModeTakesTheFormerClipboardText();
    void mergeWithAPictureOnTheClipboardRemovesThePlaceholder();
    void doubleClickReadsAgainAndCopies();
    void doubleClickOnNothingCopiesTheLastTemplate();
    void doubleClickWithNothingReadLeavesTheClipboard();
    void returnPressesCopyOnlyWhileEnabled();
    void ctrlReturnMergesWhateverTheCaption();
    void captionFollowsAltAtPointerMoves();
    void copyUsesTheCaptionNotTheKey();
    void mergeEndsWhenTheKeyboardLeaves();
    void aloneAltTapLeavesTheMenusClosed();
    void aLongLineIsCutInTheDisplayOnly();

private:
    std::unique_ptr<Sandbox> s;
    std::unique_ptr<app::WColler> w;
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
    void selectRow(int row) { w->LbObjet()->setListIndex(row); }
    void moveWithAlt(bool alt);
};

void Copy::init() {
    s = std::make_unique<Sandbox>();
    s->writeFile("Gabarit/Cobol/Batch/F010-Trace.txt", cp1252Template("DISPLAY <Recup />\n<User>"));
    s->writeFile("Gabarit/Cobol/Batch/F020-Simple.txt", cp1252Template("A\nB"));
    w = s->open();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->BtCR()->click(); // the cases below copy with CR line breaks
    QGuiApplication::clipboard()->setText("former");
}

void Copy::cleanup() {
    w.reset();
    s.reset();
}

void Copy::copiesWithTheChosenEnding_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("copied");
    QTest::newRow("CR") << "BtCR"
                        << "DISPLAY \rU19xxx";
    QTest::newRow("CR+LF") << "BtCRLF"
                           << "DISPLAY \r\nU19xxx";
    QTest::newRow("LF") << "BtLF"
                        << "DISPLAY \nU19xxx";
}

void Copy::copiesWithTheChosenEnding() {
    QFETCH(QString, button);
    QFETCH(QString, copied);
    QTest::mouseClick(w->findChild<QRadioButton*>(button), Qt::LeftButton);
    selectRow(0);
    QTest::mouseClick(w->BtCopier(), Qt::LeftButton);
    QCOMPARE(clipboard(), copied);
    QCOMPARE(QString::fromUtf8(w->pTEXTEACOLLER), QStringLiteral("DISPLAY <Recup />\rU19xxx"));
}

void Copy::mergeModeTakesTheFormerClipboardText() {
    QTest::mouseClick(w->BtCRLF(), Qt::LeftButton);
    selectRow(0);
    QGuiApplication::clipboard()->setText("WS-ZONE\nWS-I");
    w->followOptionKey(true);
    w->BtCopier()->click();
    QCOMPARE(clipboard(), QStringLiteral("DISPLAY WS-ZONE\nWS-I\r\nU19xxx"));
}

void Copy::mergeWithAPictureOnTheClipboardRemovesThePlaceholder() {
    selectRow(0);
    auto* picture = new QMimeData;
    picture->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(picture);
    w->followOptionKey(true);
    w->BtCopier()->click();
    QCOMPARE(clipboard(), QStringLiteral("DISPLAY \rU19xxx"));
}

void Copy::doubleClickReadsAgainAndCopies() {
    const QRect row = w->LbObjet()->visualRect(w->LbObjet()->rowIndex(1));
    QTest::mouseClick(w->LbObjet()->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(w->LbObjet()->listIndex(), 1);
    s->writeFile("Gabarit/Cobol/Batch/F020-Simple.txt", "changed");
    QTest::mouseDClick(w->LbObjet()->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(clipboard(), QStringLiteral("changed"));
}

void Copy::doubleClickOnNothingCopiesTheLastTemplate() {
    selectRow(1);
    selectRow(-1);
    w->LbObjet_DoubleClick();
    QVERIFY(w->ChDisplay()->text().isEmpty());
    QCOMPARE(clipboard(), QStringLiteral("A\rB"));
}

void Copy::doubleClickWithNothingReadLeavesTheClipboard() {
    // At start, then after a read that failed (the file gone since it was listed): nothing to paste, so a
    // double-click on the empty part of the list keeps what the user had copied.
    const QPoint below(20, w->LbObjet()->viewport()->height() - 5);
    const auto doubleClickBelow = [&] {
        QTest::mouseClick(w->LbObjet()->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseDClick(w->LbObjet()->viewport(), Qt::LeftButton, {}, below);
    };
    doubleClickBelow();
    QCOMPARE(w->LbObjet()->listIndex(), -1);
    QCOMPARE(clipboard(), QStringLiteral("former"));
    selectRow(1);
    QVERIFY(QFile::remove(s->library() + QStringLiteral("/Cobol/Batch/F020-Simple.txt")));
    w->LbObjet_DoubleClick(); // reads again: the file is gone
    QVERIFY(!w->BtCopier()->isEnabled());
    QCOMPARE(clipboard(), QStringLiteral("former"));
    selectRow(-1);
    doubleClickBelow();
    QCOMPARE(clipboard(), QStringLiteral("former"));
}

void Copy::returnPressesCopyOnlyWhileEnabled() {
    int presses = 0;
    connect(w->BtCopier(), &QPushButton::clicked, this, [&] { ++presses; });
    w->ChPrefCar()->setFocus();
    QTest::keyClick(w->ChPrefCar(), Qt::Key_Return);
    QCOMPARE(presses, 0);
    QCOMPARE(clipboard(), QStringLiteral("former"));

    selectRow(1);
    for (QWidget* from : {static_cast<QWidget*>(w->ChPrefCar()), static_cast<QWidget*>(w->LbObjet()),
                          static_cast<QWidget*>(w->ChDisplay()), static_cast<QWidget*>(w->BtTAB(3)),
                          static_cast<QWidget*>(w->BtCopier()), static_cast<QWidget*>(w->BtCategorie())}) {
        from->setFocus();
        QGuiApplication::clipboard()->setText("former");
        const int before = presses;
        QTest::keyClick(from, Qt::Key_Return);
        QTest::keyClick(from, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY2(presses == before + 2, qPrintable(from->objectName()));
        QCOMPARE(clipboard(), QStringLiteral("A\rB"));
    }
}

void Copy::ctrlReturnMergesWhateverTheCaption() {
    w->ChPrefCar()->setFocus();
    QTest::keyClick(w->ChPrefCar(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(clipboard(), QStringLiteral("former")); // nothing chosen yet: the button is disabled

    selectRow(0);
    for (QWidget* from : {static_cast<QWidget*>(w->ChPrefCar()), static_cast<QWidget*>(w->LbObjet()),
                          static_cast<QWidget*>(w->ChDisplay()), static_cast<QWidget*>(w->BtCopier()),
                          static_cast<QWidget*>(w->BtCategorie())}) {
        from->setFocus();
        for (const QString& caption : {QStringLiteral("Copier"), QStringLiteral("Copier + pp")}) {
            w->followOptionKey(caption == QStringLiteral("Copier + pp"));
            using KeyPress = std::pair<Qt::Key, Qt::KeyboardModifiers>;
            for (const auto& [key, modifiers] :
                 {KeyPress{Qt::Key_Return, Qt::ControlModifier},
                  KeyPress{Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier}}) {
                QGuiApplication::clipboard()->setText("former");
                QTest::keyClick(from, key, modifiers);
                QVERIFY2(clipboard() == QStringLiteral("DISPLAY former\rU19xxx"),
                         qPrintable(from->objectName()));
                QCOMPARE(w->BtCopier()->text(), caption);
            }
        }
        // Return alone keeps the mode the caption shows.
        w->followOptionKey(false);
        QGuiApplication::clipboard()->setText("former");
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(clipboard(), QStringLiteral("DISPLAY \rU19xxx"));
    }
}

void Copy::moveWithAlt(bool alt) {
    if (alt)
        QTest::keyPress(w.get(), Qt::Key_Alt, Qt::AltModifier);
    QTest::mouseMove(w->ChDisplay()->viewport(), QPoint(30, 30));
    QTest::mouseMove(w->ChDisplay()->viewport(), QPoint(40, 35));
    if (alt)
        QTest::keyRelease(w.get(), Qt::Key_Alt, Qt::NoModifier);
}

void Copy::captionFollowsAltAtPointerMoves() {
    // Pressing and releasing Alt switch the caption at once, the pointer standing still; through the
    // window, as the display server delivers keys.
    QWindow* window = w->windowHandle();
    QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(w->BtCopier()->text(), QStringLiteral("Copier + pp"));
    QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
    QCOMPARE(w->BtCopier()->text(), QStringLiteral("Copier"));
    // Pointer moves keep following the key as it is held.
    QTest::keyPress(w.get(), Qt::Key_Alt, Qt::AltModifier);
    w->followOptionKey(false); // as after a popup that took the keyboard, the key still held
    QTest::mouseMove(w->LbObjet()->viewport(), QPoint(10, 10));
    QTest::mouseMove(w->LbObjet()->viewport(), QPoint(12, 14));
    QCOMPARE(w->BtCopier()->text(), QStringLiteral("Copier + pp"));
    QTest::keyRelease(w.get(), Qt::Key_Alt, Qt::NoModifier);
    QCOMPARE(w->BtCopier()->text(), QStringLiteral("Copier"));
    moveWithAlt(false);
    QCOMPARE(w->BtCopier()->text(), QStringLiteral("Copier"));
}

void Copy::copyUsesTheCaptionNotTheKey() {
    selectRow(0);
    w->followOptionKey(true); // then no key held: the mode the caption shows decides
    w->BtCopier()->click();
    QCOMPARE(clipboard(), QStringLiteral("DISPLAY former\rU19xxx"));
    // After a merge made with Alt held, releasing Alt gives the plain copy back before any pointer move:
    // a later Return does not merge by surprise.
    QGuiApplication::clipboard()->setText("former");
    QTest::keyPress(w->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    w->BtCopier()->click();
    QCOMPARE(clipboard(), QStringLiteral("DISPLAY former\rU19xxx"));
    QTest::keyRelease(w->windowHandle(), Qt::Key_Alt, Qt::NoModifier);
    QTest::keyClick(w->LbObjet(), Qt::Key_Return);
    QCOMPARE(clipboard(), QStringLiteral("DISPLAY \rU19xxx"));
}

void Copy::mergeEndsWhenTheKeyboardLeaves() {
    // Alt+F opens "Fichier"; Alt is released while the menu has the keyboard; Esc, Esc, Return: a plain
    // copy. The same when the menu opens by the mouse, or another window takes the keyboard, Alt held.
    selectRow(0);
    QMenu* fichier = w->MenuBar1()->FichierMenu();
    struct Road {
        const char* name;
        std::function<void()> leave;
    };
    const QList<Road> roads{
        {"Alt+F, Esc, Esc",
         [&] {
             // Alt goes up while the menu has the keyboard.
             QTest::keyClick(w->windowHandle(), Qt::Key_F, Qt::AltModifier);
             QTRY_VERIFY(!fichier->isVisible() || QApplication::activePopupWidget() == fichier);
             QVERIFY(fichier->isVisible());
             QTest::keyClick(fichier, Qt::Key_Escape);
             QTRY_VERIFY(!fichier->isVisible());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"a menu opened by the mouse, Alt released in it",
         [&] {
             fichier->popup(w->mapToGlobal(QPoint(10, 10)));
             QTRY_VERIFY(fichier->isVisible());
             QTest::keyRelease(fichier, Qt::Key_Alt, Qt::NoModifier);
             fichier->hide();
         }},
        {"another window active, Alt released there",
         [&] {
             QWidget other;
             other.show();
             QApplication::setActiveWindow(&other);
             QTRY_VERIFY(other.isActiveWindow());
             QTest::keyRelease(other.windowHandle(), Qt::Key_Alt, Qt::NoModifier);
             QApplication::setActiveWindow(w.get());
             QTRY_VERIFY(w->isActiveWindow());
         }},
    };
    for (const Road& road : roads) {
        QGuiApplication::clipboard()->setText("SURPRISE");
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        w->LbObjet()->setFocus();
        QTest::keyPress(w->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
        QCOMPARE(w->BtCopier()->text(), QStringLiteral("Copier + pp"));
        road.leave();
        // The release was seen elsewhere or not at all; the key is read again when the keyboard is back.
        QTRY_COMPARE(w->BtCopier()->text(), QStringLiteral("Copier"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(clipboard() == QStringLiteral("DISPLAY \rU19xxx"), road.name);
        QVERIFY(!w->mergeMode());
    }
}

void Copy::aloneAltTapLeavesTheMenusClosed() {
    // Alt is the merge key: tapped alone it does not take the keyboard into the menu bar; Return copies.
    selectRow(0);
    w->LbObjet()->setFocus();
    QGuiApplication::clipboard()->setText("SURPRISE");
    QTest::keyClick(w->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QCOMPARE(w->BtCopier()->text(), QStringLiteral("Copier"));
    QVERIFY(!w->MenuBar1()->hasFocus());
    QCOMPARE(w->MenuBar1()->activeAction(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(clipboard(), QStringLiteral("DISPLAY \rU19xxx"));
    // The menus stay reachable: F10 and Alt+F open "Fichier".
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::Key_F10), QKeyCombination(Qt::AltModifier, Qt::Key_F)}) {
        QTest::keyClick(w->windowHandle(), keys.key(), keys.keyboardModifiers());
        QTRY_VERIFY(w->MenuBar1()->FichierMenu()->isVisible());
        w->MenuBar1()->FichierMenu()->hide();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
}

// 30 MB on one line: the display shows its start and says it is cut; the copy gets every byte.
void Copy::aLongLineIsCutInTheDisplayOnly() {
    QByteArray line;
    line.reserve(30 * 1024 * 1024);
    const QByteArray piece = "MOVE WS-MONTANT TO WS-MONTANT-ED \xe9\x80 <Recup /> ";
    while (line.size() + piece.size() <= 30 * 1024 * 1024)
        line += piece;
    s->writeFile("Gabarit/Cobol/Batch/F030-Long.txt", line);
    w.reset();
    w = s->open();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    selectRow(2);
    QCOMPARE(w->ChDisplay()->lineCount(), 1);
    const QString shown = w->ChDisplay()->text();
    QCOMPARE(shown.size(), ui::TextDisplay::kShownLineBound + 1);
    QVERIFY(shown.endsWith(QStringLiteral("…")));
    QVERIFY(shown.startsWith(QStringLiteral("MOVE WS-MONTANT TO WS-MONTANT-ED é€ ???? MOVE")));
    QCOMPARE(w->ChDisplay()->cutLineCount(), 1);
    QVERIFY(w->ChDisplay()->notice().contains(QStringLiteral("coupée à l'affichage")));
    QTest::mouseClick(w->BtCopier(), Qt::LeftButton);
    QString expected = QString::fromLatin1(line).replace(QStringLiteral("<Recup />"), QString());
    expected.replace(QChar(0x80), QChar(0x20ac));
    QCOMPARE(clipboard().size(), expected.size());
    QVERIFY(clipboard() == expected); // 30 MB: no printout of both on failure
    // A short template afterwards is shown whole, and the notice goes.
    selectRow(1);
    QCOMPARE(w->ChDisplay()->text(), QStringLiteral("A\nB"));
    QCOMPARE(w->ChDisplay()->cutLineCount(), 0);
    QCOMPARE(w->ChDisplay()->notice(), QString());
}

QTEST_MAIN(Copy)
#include "tst_copy.moc"
