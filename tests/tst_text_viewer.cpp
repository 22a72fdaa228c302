/*
 * Exercises ui::TextViewer with Qt Test, where init gives every test a fresh, shown 300x200 viewer
 * in a monospaced font and cleanup deletes it. The tests check line breaks and the LF-only plain
 * text, mouse and keyboard selection and copying to the clipboard, scroll ranges, and keys the
 * viewer leaves unhandled.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QtTest>

#include "ui/MonoFont.h"
#include "ui/TextViewer.h"

// The read-only display: its lines, its text, selection and copy.
class TextViewerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { delete viewer; }
    void linesEndAtCrLfAndCrLf_data();
    void linesEndAtCrLfAndCrLf();
    void dragSelectsAndCopies();
    void selectAllAndCopyFromTheKeyboard();
    void scrollRangeFollowsTheText();
    void otherKeysGoOn();

private:
    ui::TextViewer* viewer = nullptr;
};

void TextViewerTest::init() {
    viewer = new ui::TextViewer;
    viewer->setFont(ui::monospacedFont());
    viewer->resize(300, 200);
    viewer->show();
    // Mouse positions and scroll ranges below need a window that is really on screen, so the test
    // fails here if it is never exposed.
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
}

void TextViewerTest::linesEndAtCrLfAndCrLf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("plain");
    // Empty text still counts as one line.
    QTest::newRow("empty") << "" << 1 << "";
    QTest::newRow("CR") << "A\rB" << 2 << "A\nB";
    QTest::newRow("final CR gives an empty last line") << "A\r" << 2 << "A\n";
    QTest::newRow("CR LF is one break") << "A\r\nB\r\n" << 3 << "A\nB\n";
    // The LF ends "A" and the CR then ends an empty line, so the lines are "A", "" and "B".
    QTest::newRow("LF then CR are two") << "A\n\rB" << 3 << "A\n\nB";
    QTest::newRow("empty lines") << "\r\r" << 3 << "\n\n";
}

void TextViewerTest::linesEndAtCrLfAndCrLf() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(QString, plain);
    viewer->setPlainText(text);
    QCOMPARE(viewer->lineCount(), lines);
    QCOMPARE(viewer->toPlainText(), plain);
}

void TextViewerTest::dragSelectsAndCopies() {
    viewer->setPlainText("ABCDEF\rGHIJKL\rMNOP");
    viewer->setFocus();
    // The point lies one pixel right of the caret between B and C, so the drag starts before C.
    const QPoint from = viewer->cursorRect(0, 2).center() + QPoint(1, 0);
    const QPoint to = viewer->cursorRect(1, 3).center() + QPoint(1, 0);
    QTest::mousePress(viewer->viewport(), Qt::LeftButton, {}, from);
    // The move is built by hand so that it reports the left button as held, which the viewer needs
    // to treat it as a drag.
    QMouseEvent move(QEvent::MouseMove, to, viewer->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewer->viewport(), &move);
    QTest::mouseRelease(viewer->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(viewer->selectedText(), QStringLiteral("CDEF\nGHI"));
    QTest::keyClick(viewer, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("CDEF\nGHI"));
    viewer->setPlainText("new");
    // Replacing the text drops the old selection.
    QVERIFY(!viewer->hasSelection());
}

void TextViewerTest::selectAllAndCopyFromTheKeyboard() {
    viewer->setPlainText("un\r\ndeux\r\n");
    viewer->setFocus();
    QTest::keyClick(viewer, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(viewer, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("un\ndeux\n"));
}

void TextViewerTest::scrollRangeFollowsTheText() {
    QString many;
    for (int i = 0; i < 1000; ++i)
        many += QStringLiteral("line %1\r").arg(i);
    viewer->setPlainText(many);
    // There are 1000 CR-ended lines plus an empty last one.
    QCOMPARE(viewer->lineCount(), 1001);
    QVERIFY(viewer->verticalScrollBar()->maximum() > 900);
    QCOMPARE(viewer->horizontalScrollBar()->maximum(), 0);
    viewer->clear();
    QCOMPARE(viewer->verticalScrollBar()->maximum(), 0);
}

void TextViewerTest::otherKeysGoOn() {
    viewer->setFocus();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(viewer, &key);
    // Return is left unaccepted, so it can pass on to the parent.
    QVERIFY(!key.isAccepted());
}

QTEST_MAIN(TextViewerTest)
#include "tst_text_viewer.moc"
