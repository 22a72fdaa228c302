/*
 * Exercises the read-only text display through synthetic mouse, key, wheel and context-menu
 * events, then checks its text, selection, clipboard, scroll bars, notice and the pixel colours it
 * draws. Each test gets a fresh window from init, with the display above a line edit that gives
 * focus somewhere to go, and cleanup deletes it. inColumn turns a line and column into a viewport
 * point inside that character's cell, so mouse events and pixel samples land on the cell and not
 * on its edge. Two tests build their own windows: one with a dark palette, one opened through
 * Sandbox with a changed application font that a scope guard restores.
 */
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <QVBoxLayout>

#include "app/WColler.h"
#include "support/Sandbox.h"
#include "ui/ColumnRuler.h"
#include "ui/MonoFont.h"
#include "ui/TextDisplay.h"
#include "ui/TextLook.h"

// The read-only display: its lines and text, selection by pointer and keyboard, copy, tabs, the edge
// column, zoom, focus and what a screen reader gets.
class TextDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // Builds the window anew for every test, so no selection, zoom or focus carries over; edge
    // column 72 is what the tint and guide checks rely on.
    void init();
    // The display and the line edit sit in the window's layout and are deleted with it.
    void cleanup() { delete window; }
    void linesEndAtCrLfAndCrLf_data();
    void linesEndAtCrLfAndCrLf();
    void dragSelectsAndCopies();
    void selectAllAndCopyFromTheKeyboard();
    void doubleClickSelectsAWordTripleClickALine();
    void keyboardMovesAndShiftSelects();
    void tabsStopEvery8ColumnsAndSelectionIsWhatIsCopied();
    void partPastTheEdgeColumnIsTintedAndGuided();
    void marksKeepTextReadable_data();
    void marksKeepTextReadable();
    void pastTheEdgeIsReadableInADarkPalette();
    void faceFollowsTheApplicationFont_data();
    void faceFollowsTheApplicationFont();
    void selectionAndFocusRingShowOnlyWithTheFocus();
    void scrollRangeFollowsTheText();
    void otherKeysGoOnAndTabMovesTheFocus();
    void zoomKeysAndWheel();
    void contextMenuCopiesAndSelectsAll();
    void screenReaderGetsTheText();
    void hyphensJoinWordsOnRequest();
    void zoomingOutLeavesNoStrayScrollBar();
    void showingAgainKeepsTheView();
    void noticeStandsUnderTheText();
    void longLinesAreCutWithAMark_data();
    void longLinesAreCutWithAMark();

private:
    QWidget* window = nullptr;
    ui::TextDisplay* display = nullptr;
    QLineEdit* next = nullptr;
    // A point inside a column of a line, in the viewport's coordinates (where the mouse events go).
    QPoint inColumn(int line, int column) const {
        return display->columnPoint(line, column) - display->viewport()->pos() +
               QPoint(2, display->lineHeight() / 2);
    }
    // Grabs only the viewport, so image coordinates match those from inColumn.
    QImage shot() const { return display->viewport()->grab().toImage(); }
    QColor pixelInColumn(const QImage& image, int line, int column) const {
        const QPoint p = inColumn(line, column);
        return image.pixelColor(p.x(), p.y());
    }
};

void TextDisplayTest::init() {
    window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    display = new ui::TextDisplay;
    display->setTextFont(ui::monospacedFont());
    display->setEdgeColumn(72);
    next = new QLineEdit;
    layout->addWidget(display);
    layout->addWidget(next);
    window->resize(700, 300);
    window->show();
    window->activateWindow();
    // Keyboard focus and the Ctrl shortcuts need an active window, so each test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// CR, LF and CR LF each end a line, and LF followed by CR counts as two breaks. Empty text is
// still one line, and text() joins lines with LF.
void TextDisplayTest::linesEndAtCrLfAndCrLf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << "" << 1 << "";
    QTest::newRow("CR") << "A\rB" << 2 << "A\nB";
    QTest::newRow("final CR gives an empty last line") << "A\r" << 2 << "A\n";
    QTest::newRow("CR LF is one break") << "A\r\nB\r\n" << 3 << "A\nB\n";
    QTest::newRow("LF then CR are two") << "A\n\rB" << 3 << "A\n\nB";
    QTest::newRow("empty lines") << "\r\r" << 3 << "\n\n";
    QTest::newRow("accents and euro") << QStringLiteral("é€’\r<") << 2 << QStringLiteral("é€’\n<");
}

void TextDisplayTest::linesEndAtCrLfAndCrLf() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(QString, plain);
    display->showText(text);
    QCOMPARE(display->lineCount(), lines);
    QCOMPARE(display->text(), plain);
}

// Subtracting the 2 px that inColumn adds puts the press at the left edge of "C" and the release
// at the left edge of "J", so "J" is left out of the selection.
void TextDisplayTest::dragSelectsAndCopies() {
    display->showText(u"ABCDEF\rGHIJKL\rMNOP");
    display->setFocus();
    const QPoint from = inColumn(0, 2) - QPoint(2, 0);
    const QPoint to = inColumn(1, 3) - QPoint(2, 0);
    QTest::mousePress(display->viewport(), Qt::LeftButton, {}, from);
    // Sent as a raw event so that the move carries the held left button.
    QMouseEvent move(QEvent::MouseMove, to, display->viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(display->viewport(), &move);
    QTest::mouseRelease(display->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(display->selectedText(), QStringLiteral("CDEF\nGHI"));
    QTest::keyClick(display, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("CDEF\nGHI"));
    // Showing new text drops the old selection.
    display->showText(u"new");
    QVERIFY(!display->hasSelection());
}

// CR LF breaks reach the clipboard as LF.
void TextDisplayTest::selectAllAndCopyFromTheKeyboard() {
    display->showText(u"un\r\ndeux\r\n");
    display->setFocus();
    QTest::keyClick(display, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(display, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("un\ndeux\n"));
}

// Column 13 falls on the "E" of "ZERO", which spans columns 12 to 15 after the seven spaces and
// "MOVE ". The single click gives the first press of the double click; the click after it is a
// third press and selects the line with its break.
void TextDisplayTest::doubleClickSelectsAWordTripleClickALine() {
    display->showText(u"       MOVE ZERO TO WS_I\rSECOND LINE");
    const QPoint onZero = inColumn(0, 13);
    QTest::mouseClick(display->viewport(), Qt::LeftButton, {}, onZero);
    QTest::mouseDClick(display->viewport(), Qt::LeftButton, {}, onZero);
    QCOMPARE(display->selectedText(), QStringLiteral("ZERO"));
    QTest::mouseClick(display->viewport(), Qt::LeftButton, {}, onZero);
    QCOMPARE(display->selectedText(), QStringLiteral("       MOVE ZERO TO WS_I\n"));
}

void TextDisplayTest::hyphensJoinWordsOnRequest() {
    display->showText(u"       MOVE WS-TOTAL TO 3000-PARAGRAPHE");
    // Clicks away at column 1 and waits past the double-click interval so that the next pair of
    // clicks is not counted as a triple click.
    const auto wordAt = [this](int column) {
        QTest::mouseClick(display->viewport(), Qt::LeftButton, {}, inColumn(0, column));
        QTest::mouseDClick(display->viewport(), Qt::LeftButton, {}, inColumn(0, column));
        const QString word = display->selectedText();
        QTest::mouseClick(display->viewport(), Qt::LeftButton, {}, inColumn(0, 1)); // away, no triple click
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        return word;
    };
    // Column 16 is inside "TOTAL", at columns 15 to 19; column 26 is inside "3000", at columns 24
    // to 27.
    QCOMPARE(wordAt(16), QStringLiteral("TOTAL"));
    display->setHyphenInWords(true);
    QCOMPARE(wordAt(16), QStringLiteral("WS-TOTAL"));
    QCOMPARE(wordAt(26), QStringLiteral("3000-PARAGRAPHE"));
    display->setHyphenInWords(false);
    QCOMPARE(wordAt(26), QStringLiteral("3000"));
    // A released text takes its document along; the words, the tabs and UTF-8 stay as they were set.
    display->setHyphenInWords(true);
    const QString text = QStringLiteral("       MOVE WS-TOTAL TO 3000-PARAGRAPHE\r\tX é€ Y");
    display->showText(text);
    const QPoint afterTab = display->columnPoint(1, 1);
    // The tab fills columns 0 to 7, then X is at 8, the space at 9, é at 10, € at 11, the space at
    // 12 and Y at 13.
    const QPoint afterAccents = display->columnPoint(1, 13); // "Y", past two characters of several bytes
    // After releaseText, showing the same text again must give the same column points and the same
    // word rule.
    display->releaseText();
    QCOMPARE(display->text(), QString());
    display->showText(text);
    QCOMPARE(display->columnPoint(1, 1), afterTab);
    QCOMPARE(display->columnPoint(1, 13), afterAccents);
    QCOMPARE(wordAt(26), QStringLiteral("3000-PARAGRAPHE"));
}

void TextDisplayTest::keyboardMovesAndShiftSelects() {
    display->showText(u"first line\rsecond line\rthird");
    display->setFocus();
    QTest::keyClick(display, Qt::Key_Down);
    QTest::keyClick(display, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(display->selectedText(), QStringLiteral("second line"));
    QTest::keyClick(display, Qt::Key_Home);
    QVERIFY(!display->hasSelection());
    QTest::keyClick(display, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(display, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(display->selectedText(), QStringLiteral("se"));
    QTest::keyClick(display, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(display->selectedText(), QStringLiteral("second line\nthird"));
    QTest::keyClick(display, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(display, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(display->selectedText(), QStringLiteral("first line\n"));
    QCOMPARE(display->text(), QStringLiteral("first line\nsecond line\nthird")); // keys never edit
}

void TextDisplayTest::tabsStopEvery8ColumnsAndSelectionIsWhatIsCopied() {
    display->showText(u"\tA\tB\rab\tC\r12345678X");
    const ui::ColumnPlacement placement = display->columnPlacement();
    const QPoint origin = display->columnPoint(2, 0);
    const qreal column = (display->columnPoint(2, 8).x() - origin.x()) / 8.0; // "12345678" has no tab
    QVERIFY(column > 3);
    QCOMPARE(origin.x(), placement.firstColumnX);
    // The characters after the tabs stand at the stops, 8 and 16 columns in.
    const auto drawnAt = [&](int line, int position) {
        // Asks Scintilla for the x of a byte position relative to its line's start and shifts that
        // by columnPoint(line, 0). This measures where the character is actually drawn,
        // independently of how columnPoint expands tabs.
        return display->columnPoint(line, 0).x() +
               int(display->SendScintilla(
                   QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                   display->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) + position)) -
               int(display->SendScintilla(
                   QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                   display->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line)));
    };
    QVERIFY(qAbs(drawnAt(0, 1) - (origin.x() + qRound(8 * column))) <= 1);  // "A"
    QVERIFY(qAbs(drawnAt(0, 3) - (origin.x() + qRound(16 * column))) <= 1); // "B"
    QVERIFY(qAbs(drawnAt(1, 3) - (origin.x() + qRound(8 * column))) <= 1);  // "C" after "ab" and a tab

    // Two characters selected from the keyboard: the tab and "A". The highlight covers the tab's eight
    // columns and "A", nothing beyond, and the copy holds exactly the tab and "A".
    display->setFocus();
    QTest::keyClick(display, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(display, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(display, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(display->selectedText(), QStringLiteral("\tA"));
    const QImage image = shot();
    const QColor highlight = display->palette().color(QPalette::Active, QPalette::Highlight);
    // Columns 0, 3 and 7 all lie inside the first tab, so the highlight must cover the tab's whole
    // width.
    for (int c : {0, 3, 7})
        QCOMPARE(pixelInColumn(image, 0, c).rgb(), highlight.rgb());
    QVERIFY(pixelInColumn(image, 2, 11).rgb() != highlight.rgb());
    const QPoint past = QPoint(origin.x() + qRound(12 * column), display->columnPoint(0, 0).y()) -
                        display->viewport()->pos() + QPoint(0, display->lineHeight() / 2);
    QVERIFY(image.pixelColor(past).rgb() != highlight.rgb()); // inside the second tab, not selected
    QTest::keyClick(display, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\tA"));

    // Hit-testing: a press in the middle of the second tab's drawing and a drag to the start select the
    // tab or not, never half of it.
    display->setFocus();
    const QPoint start = inColumn(0, 0) - QPoint(2, 0);
    QTest::mousePress(display->viewport(), Qt::LeftButton, {}, past);
    QMouseEvent move(QEvent::MouseMove, start, display->viewport()->mapToGlobal(start), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(display->viewport(), &move);
    QTest::mouseRelease(display->viewport(), Qt::LeftButton, {}, start);
    const QString dragged = display->selectedText();
    // Either result is accepted, depending on which half of the tab the press lands in; a
    // selection ending in the middle of a tab is not.
    QVERIFY2(dragged == QStringLiteral("\tA") || dragged == QStringLiteral("\tA\t"), qPrintable(dragged));
}

void TextDisplayTest::partPastTheEdgeColumnIsTintedAndGuided() {
    // Blank lines, so that no glyph lies under the pixels looked at.
    display->showText(QString(100, ' ') + u'\r' + QString(100, ' ') + QStringLiteral("\r\r"));
    // Without focus, no focus-dependent drawing lies under the sampled pixels.
    display->clearFocus();
    const QImage image = shot();
    const QColor base = display->palette().color(QPalette::Base);
    const QColor within = pixelInColumn(image, 0, 70);
    // Columns are counted from 0 here, so column 72 is the 73rd, the first one past the edge set
    // in init.
    const QColor past = pixelInColumn(image, 0, 72); // the 73rd column
    QCOMPARE(within.rgb(), base.rgb());
    QCOMPARE(pixelInColumn(image, 1, 71).rgb(), base.rgb()); // the 72nd column is in area B
    QVERIFY(past.rgb() != base.rgb());
    QCOMPARE(pixelInColumn(image, 1, 90).rgb(), past.rgb());
    // The guide: one pixel wide, just before column 73, on every line, also below the text.
    const QPoint at73 = display->columnPoint(0, 72) - display->viewport()->pos();
    const int below = display->columnPoint(2, 0).y() - display->viewport()->y() + display->lineHeight() + 3;
    const QColor guide = image.pixelColor(at73.x() - 1, below);
    QVERIFY(guide.rgb() != base.rgb());
    // The samples at x−3 and x+1 are base, which bounds how wide the guide can be drawn.
    QCOMPARE(image.pixelColor(at73.x() - 3, below).rgb(), base.rgb());
    QCOMPARE(image.pixelColor(at73.x() + 1, below).rgb(), base.rgb());
    QCOMPARE(image.pixelColor(at73.x() - 1, at73.y() + 2).rgb(), guide.rgb());
}

// selectAll with focus shows the highlight; the sampled border pixel at the display's left edge is
// the focus ring.
void TextDisplayTest::selectionAndFocusRingShowOnlyWithTheFocus() {
    display->showText(QString(20, ' '));
    display->setFocus();
    display->selectAll();
    const QColor highlight = display->palette().color(QPalette::Active, QPalette::Highlight);
    QCOMPARE(pixelInColumn(shot(), 0, 5).rgb(), highlight.rgb());
    const auto border = [this] {
        return display->grab().toImage().pixelColor(0, display->height() / 2).rgb();
    };
    QCOMPARE(border(), highlight.rgb()); // the focus ring
    next->setFocus();
    QVERIFY(display->hasSelection());
    // The selection survives losing focus but is drawn in the base colour until focus returns.
    QCOMPARE(pixelInColumn(shot(), 0, 5).rgb(), display->palette().color(QPalette::Base).rgb());
    QVERIFY(border() != highlight.rgb());
    display->setFocus();
    QCOMPARE(pixelInColumn(shot(), 0, 5).rgb(), highlight.rgb());
}

void TextDisplayTest::scrollRangeFollowsTheText() {
    QString many;
    // Every line ends with CR, so 1000 lines give 1001, the last one empty.
    for (int i = 0; i < 1000; ++i)
        many += QStringLiteral("line %1\r").arg(i);
    display->showText(many);
    QCOMPARE(display->lineCount(), 1001);
    QVERIFY(display->verticalScrollBar()->maximum() > 900);
    // clear must shrink the scroll range back to nothing, not just empty the text.
    display->clear();
    QCOMPARE(display->verticalScrollBar()->maximum(), 0);
    QCOMPARE(display->text(), QString());
}

void TextDisplayTest::otherKeysGoOnAndTabMovesTheFocus() {
    display->showText(u"text");
    display->setFocus();
    // Sent as raw events so that acceptance can be read; left unaccepted, Qt passes them on to the
    // parent widgets.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_X, Qt::Key_Delete}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                        key == Qt::Key_X ? QStringLiteral("x") : QString());
        QApplication::sendEvent(display, &press);
        QVERIFY2(!press.isAccepted(), qPrintable(QString::number(key, 16)));
    }
    QCOMPARE(display->text(), QStringLiteral("text"));
    // Tab and Backtab move the focus instead of inserting anything.
    QTest::keyClick(display, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(display->hasFocus());
    QCOMPARE(display->text(), QStringLiteral("text"));
}

void TextDisplayTest::zoomingOutLeavesNoStrayScrollBar() {
    // A line that fits at zoom 0 but not 6 points larger.
    const QFontMetricsF metrics(display->columnPlacement().font);
    // Eight columns of "M" to spare, so the line fits at zoom 0 but overflows once 6 points
    // larger.
    const int fits = int(display->viewport()->width() / metrics.horizontalAdvance(u'M')) - 8;
    display->showText(QString(fits, u'M'));
    QTest::qWait(50);
    QCOMPARE(display->horizontalScrollBar()->maximum(), 0);
    display->zoomBy(6);
    // The range is only updated once the lines are drawn, hence the retrying checks.
    QTRY_VERIFY(display->horizontalScrollBar()->maximum() > 0);
    display->zoomBy(-6);
    // Forces a paint so that the horizontal range can shrink back.
    display->viewport()->repaint();
    QTRY_COMPARE(display->horizontalScrollBar()->maximum(), 0);
}

void TextDisplayTest::showingAgainKeepsTheView() {
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("line %1 ").arg(i) + QString(200, u'x') + u'\r';
    display->showText(many);
    QTRY_VERIFY(display->horizontalScrollBar()->maximum() > 0); // the range follows the lines drawn
    display->verticalScrollBar()->setValue(120);
    display->horizontalScrollBar()->setValue(150);
    QCOMPARE(display->verticalScrollBar()->value(), 120);
    // The requested 150 can be clamped by the range, so the value actually reached is what is
    // compared.
    const int sideways = display->horizontalScrollBar()->value();
    QVERIFY(sideways > 0);
    // The replacement text differs but is shown in place, keeping both scroll positions.
    display->showTextKeepingView(QString(many).replace(QStringLiteral("line"), QStringLiteral(") line")));
    QCOMPARE(display->verticalScrollBar()->value(), 120);
    QCOMPARE(display->horizontalScrollBar()->value(), sideways);
    display->showText(many); // another text starts at its top-left
    QCOMPARE(display->verticalScrollBar()->value(), 0);
    QCOMPARE(display->horizontalScrollBar()->value(), 0);
}

void TextDisplayTest::marksKeepTextReadable_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light (Fusion)") << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("light grey base") << QColor(239, 239, 239) << QColor(30, 30, 30);
    QTest::newRow("dark (qt6ct darker)") << QColor(53, 53, 53) << QColor(255, 255, 255);
    QTest::newRow("dark (Breeze Dark)") << QColor(27, 30, 32) << QColor(252, 252, 252);
    QTest::newRow("black and white") << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("dark blue, light grey text") << QColor(0, 43, 54) << QColor(147, 161, 161);
    QTest::newRow("cream, brown text") << QColor(253, 246, 227) << QColor(88, 110, 117);
    // The last row's own contrast is below 4.5:1, the case where no tint can be afforded.
    QTest::newRow("grey on grey (a poor palette)") << QColor(120, 120, 120) << QColor(200, 200, 200);
}

// Text keeps 4.5:1 on every tint laid under it, and each guide 3:1 against the base, in light and dark
// palettes alike; where the palette leaves room, every tint shows.
void TextDisplayTest::marksKeepTextReadable() {
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    // The palette's own text-to-base contrast decides what each mark must keep.
    const qreal own = ui::contrastRatio(text, base);
    const struct {
        ui::Mark mark;
        const char* name;
        bool underText;
    } marks[] = {
        {ui::Mark::PastEdge, "past the edge", true},  {ui::Mark::FlaggedLine, "flagged line", true},
        {ui::Mark::Placeholder, "placeholder", true}, {ui::Mark::ColumnShade, "column shade", true},
        {ui::Mark::EdgeGuide, "edge guide", false},   {ui::Mark::ColumnGuide, "column guide", false}};
    for (const auto& m : marks) {
        const QColor colour = ui::markColour(m.mark, base, text);
        // The translucent overlay painted over the base must look like the opaque mark colour,
        // within 1 per channel.
        const QColor overlaid = ui::seenOver(ui::markOverlay(m.mark, base, text), base);
        QVERIFY2(colour.alpha() == 255, m.name);
        // The overlay painted over the base looks like the colour (within rounding).
        QVERIFY2(std::abs(overlaid.red() - colour.red()) <= 1 &&
                     std::abs(overlaid.green() - colour.green()) <= 1 &&
                     std::abs(overlaid.blue() - colour.blue()) <= 1,
                 m.name);
        if (m.underText) {
            const qreal ratio = ui::contrastRatio(text, colour);
            if (own >= 4.5) {
                QVERIFY2(ratio >= 4.5,
                         qPrintable(QStringLiteral("%1: %2:1").arg(QLatin1String(m.name)).arg(ratio)));
                // 4.45 rather than 4.5 allows for the overlay's rounding.
                QVERIFY2(ui::contrastRatio(text, overlaid) >= 4.45, m.name);
            } else {
                // When the palette's own contrast is under 4.5, marks under text keep the base
                // colour rather than lose contrast.
                QCOMPARE(colour.rgb(), base.rgb()); // nothing to spare: no tint rather than less contrast
            }
            // At 7:1 or better there is always room, so every tint must show.
            if (own >= 7)
                QVERIFY2(colour.rgb() != base.rgb(), m.name);
        } else {
            const qreal ratio = ui::contrastRatio(colour, base);
            // Guides stand beside text, not under it, so 3:1 against the base suffices, unless the
            // palette itself has less.
            QVERIFY2(ratio >= 3 || own < 3,
                     qPrintable(QStringLiteral("%1: %2:1").arg(QLatin1String(m.name)).arg(ratio)));
        }
    }
    // The ratio itself, against values worked out by hand (WCAG's relative luminance).
    QCOMPARE(qRound(ui::contrastRatio(Qt::black, Qt::white) * 100), 2100);
    // Black on white gives 21:1, so 2100 after scaling; grey 118 on white gives 4.54:1.
    QCOMPARE(qRound(ui::contrastRatio(QColor(255, 226, 222), Qt::white) * 100), 122);
    QCOMPARE(qRound(ui::contrastRatio(QColor(118, 118, 118), Qt::white) * 100), 454);
}

// As a dark theme shows it: the tint past column 72 stays dark under the light text, and the strip that
// tells about long lines too.
void TextDisplayTest::pastTheEdgeIsReadableInADarkPalette() {
    // The palette is set on a new host so the view inherits it; the window colours are the ones
    // the notice label uses.
    QPalette dark = display->palette();
    dark.setColor(QPalette::Base, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, QColor(255, 255, 255));
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(255, 255, 255));
    QWidget host;
    host.setPalette(dark);
    auto* layout = new QVBoxLayout(&host);
    auto* view = new ui::TextDisplay;
    layout->addWidget(view);
    view->setTextFont(ui::monospacedFont());
    view->setEdgeColumn(72);
    host.resize(700, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    view->showText(QString(100, ' ') + u'\r' + QString(100, ' '));
    view->setNotice(QStringLiteral("1 ligne dépasse la colonne 72"));
    const QImage image = view->viewport()->grab().toImage();
    // Column 80 lies well inside the tinted part past column 72.
    const QPoint at = view->columnPoint(0, 80) - view->viewport()->pos() + QPoint(2, view->lineHeight() / 2);
    const QColor past = image.pixelColor(at);
    const QColor text = view->palette().color(QPalette::Text);
    QVERIFY2(past.rgb() != QColor(53, 53, 53).rgb(), "no tint past column 72");
    QVERIFY2(ui::contrastRatio(text, past) >= 4.5,
             qPrintable(QStringLiteral("text on the tint: %1:1").arg(ui::contrastRatio(text, past))));
    // The notice strip is the view's QLabel child.
    auto* notice = view->findChild<QLabel*>();
    QVERIFY(notice);
    QVERIFY2(ui::contrastRatio(notice->palette().color(QPalette::WindowText),
                               notice->palette().color(QPalette::Window)) >= 4.5,
             "the notice strip");
}

// Fonts at or below 9 points give a face of 7.5; larger ones scale it: 12 points give 7.5 × 12 / 9
// = 10, and 14 points give about 11.67.
void TextDisplayTest::faceFollowsTheApplicationFont_data() {
    QTest::addColumn<int>("points"); // the application's font
    QTest::addColumn<qreal>("face"); // the display's, at zoom 0
    QTest::newRow("design font, 9 pt") << 9 << 7.5;
    QTest::newRow("a smaller font keeps the design face") << 8 << 7.5;
    QTest::newRow("12 pt") << 12 << 10.0;
    QTest::newRow("14 pt") << 14 << 7.5 * 14 / 9;
}

// A desktop's larger font enlarges the template as it enlarges the window: 7.5 points at the design font,
// in proportion above it; the ruler with it, 72 columns still in sight, and the user's zoom on top.
void TextDisplayTest::faceFollowsTheApplicationFont() {
    QFETCH(int, points);
    QFETCH(qreal, face);
    QCOMPARE(ui::monospacedPointSize(points), face);
    const QFont designFont = QApplication::font();
    QFont font = designFont;
    font.setPointSize(points);
    QApplication::setFont(font);
    // Restores the application font on every way out, including a failed check that returns early.
    const auto restore = qScopeGuard([&designFont] { QApplication::setFont(designFont); });

    // Opens a full window in a sandbox with the folder layout it expects, to see the font reach
    // the shown display and tMargCobol.
    Sandbox s;
    s.makeFolders(QStringLiteral("Gabarit/Cobol/Batch"));
    const std::unique_ptr<app::WColler> w = s.open();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    ui::TextDisplay* shown = w->ChDisplay();
    QCOMPARE(shown->columnPlacement().font.pointSizeF(), face);
    QCOMPARE(w->tMargCobol()->font().pointSizeF(), face);
    shown->showText(QString(80, u'X'));
    // Column 73 begins inside the text's room (the design window at the design font, a larger one above).
    const ui::ColumnPlacement placement = shown->columnPlacement();
    // Column 73 must begin at or before the text's right edge, so all 72 columns stay in sight at
    // that face.
    QVERIFY2(shown->columnPoint(0, 72).x() <= placement.textRight,
             qPrintable(QStringLiteral("column 73 at %1, the text ends at %2")
                            .arg(shown->columnPoint(0, 72).x())
                            .arg(placement.textRight)));
    // Zoom adds whole points on top of the face, to the display and tMargCobol alike.
    shown->zoomBy(2);
    QCOMPARE(shown->columnPlacement().font.pointSizeF(), face + 2);
    QCOMPARE(w->tMargCobol()->font().pointSizeF(), face + 2);
    shown->zoomBy(-2);
}

void TextDisplayTest::noticeStandsUnderTheText() {
    display->showText(u"text");
    // The viewport's height without a notice, to see the strip take its room and give it back.
    const int fullHeight = display->viewport()->height();
    display->setNotice(QStringLiteral("1 ligne dépasse la colonne 72"));
    QCOMPARE(display->notice(), QStringLiteral("1 ligne dépasse la colonne 72"));
    auto* label = display->findChild<QLabel*>();
    QVERIFY(label && label->isVisible());
    QVERIFY(display->viewport()->height() < fullHeight);
    // The strip lies below the viewport and inside the display, not over the text.
    QVERIFY(label->geometry().top() >= display->viewport()->geometry().bottom());
    QVERIFY(display->rect().contains(label->geometry()));
    display->setNotice(QString());
    QCOMPARE(display->notice(), QString());
    QCOMPARE(display->viewport()->height(), fullHeight);
}

void TextDisplayTest::longLinesAreCutWithAMark_data() {
    // By the rows below, the bound counts characters, and a cut line with its mark never takes
    // more UTF-8 bytes than the original. With bound + 1 ASCII letters the three-byte mark leaves
    // room for bound − 2 letters; with bound + 1 two-byte accents, bound − 1 remain.
    constexpr qsizetype bound = ui::TextDisplay::kShownLineBound;
    const QString mark = QStringLiteral("…");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("cut");
    QTest::newRow("at the bound, whole") << QString(bound, 'A') + "\r\nB" << QString(bound, 'A') + "\nB" << 0;
    QTest::newRow("far past it") << QString(3 * bound, 'A') + "\rB" << QString(bound, 'A') + mark + "\nB"
                                 << 1;
    // One character past the bound leaves too few bytes for the mark: the shown part gives some back.
    QTest::newRow("one ASCII character past")
        << QString(bound + 1, 'A') << QString(bound - 2, 'A') + mark << 1;
    QTest::newRow("one accent past") << QString(bound + 1, QChar(0xe9))
                                     << QString(bound - 1, QChar(0xe9)) + mark << 1;
    // Each euro sign is three bytes, so all bound signs fit with the mark and none is split.
    QTest::newRow("euro signs, never split")
        << QString(bound + 5, QChar(0x20ac)) << QString(bound, QChar(0x20ac)) + mark << 1;
    QTest::newRow("two lines cut, the one between kept")
        << QString(bound + 9, 'A') + "\rshort\r" + QString(bound + 9, 'B')
        << QString(bound, 'A') + mark + "\nshort\n" + QString(bound, 'B') + mark << 2;
}

// The display's own bound on a line; the caller's notice stays beside its own line about the cut.
void TextDisplayTest::longLinesAreCutWithAMark() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, cut);
    // The caller's notice is set first, to see the display append its own line about the cut and
    // not replace it.
    display->setNotice(QStringLiteral("1 ligne dépasse la colonne 72"));
    display->showText(text);
    QCOMPARE(display->text(), shown);
    QCOMPARE(display->cutLineCount(), cut);
    const QString notice = display->notice();
    QVERIFY(notice.startsWith(QStringLiteral("1 ligne dépasse la colonne 72")));
    // "coupée" appears only when a line was cut.
    QCOMPARE(notice.contains(QStringLiteral("coupée")), cut > 0);
    // Bytes given as UTF-8 must be cut just as the same text given as a string.
    display->showUtf8(text.toUtf8()); // the same from bytes
    QCOMPARE(display->text(), shown);
    // A text with no cut gives back the caller's notice alone.
    display->showText(u"court");
    QCOMPARE(display->notice(), QStringLiteral("1 ligne dépasse la colonne 72"));
}

void TextDisplayTest::zoomKeysAndWheel() {
    display->showText(u"zoom");
    display->setFocus();
    // Every zoom change must emit columnsMoved once: five changes here, to 1, 2, 1, 0 and 1.
    QSignalSpy moved(display, &ui::TextDisplay::columnsMoved);
    const qreal points = display->columnPlacement().font.pointSizeF();
    QTest::keyClick(display, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(display->zoom(), 1);
    QCOMPARE(display->columnPlacement().font.pointSizeF(), points + 1);
    QCOMPARE(moved.count(), 1);
    // Ctrl+= zooms in like Ctrl++, for keyboards where + needs Shift.
    QTest::keyClick(display, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(display->zoom(), 2);
    QTest::keyClick(display, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(display->zoom(), 1);
    QTest::keyClick(display, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(display->zoom(), 0);
    // One notch up (120) with Ctrl zooms in by one.
    QWheelEvent up(QPointF(10, 10), display->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(display->viewport(), &up);
    QCOMPARE(display->zoom(), 1);
    QCOMPARE(moved.count(), 5);
    // The last signal carries the placement now in force.
    QCOMPARE(display->columnPlacement(), moved.last().first().value<ui::ColumnPlacement>());
}

void TextDisplayTest::contextMenuCopiesAndSelectsAll() {
    display->showText(u"menu text");
    display->setFocus();
    QStringList texts;
    // The context menu runs its own loop while open, so a zero timer reads and triggers its
    // actions from inside that loop. If no popup is active, the lambda does nothing and the
    // comparison below fails.
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            texts << action->text() + (action->isEnabled() ? "" : " (off)");
        // The second action, select all.
        menu->actions().at(1)->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            display->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(display->viewport(), &event);
    // Copy is disabled while nothing is selected.
    QCOMPARE(texts, QStringList({"Copier (off)", "Tout Sélectionner"})); // as the Edition menu spells it
    QCOMPARE(display->selectedText(), QStringLiteral("menu text"));

    // Emptied first, so the text found afterwards can only come from Copy.
    QGuiApplication::clipboard()->clear();
    QTimer::singleShot(0, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->actions().at(0)->trigger();
            menu->close();
        }
    });
    QApplication::sendEvent(display->viewport(), &event);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("menu text"));
}

void TextDisplayTest::screenReaderGetsTheText() {
    display->showText(u"DISPLAY 'é'\rSTOP RUN.");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(display);
    QVERIFY(accessible);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    // "DISPLAY 'é'" is 11 characters, the break 1 and "STOP RUN." 9, making 21; é counts as one
    // character and the CR is given as LF.
    QCOMPARE(text->characterCount(), 21);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("DISPLAY 'é'\nSTOP RUN."));
    QVERIFY(accessible->state().readOnly);
}

QTEST_MAIN(TextDisplayTest)
#include "tst_text_display.moc"
