/*
 * Checks the pure text rules with no window: shapeText for indentation and prefix,
 * clipboardTextFor for line endings and the <Recup /> placeholder, isMergeCaption, the COBOL
 * column fault finders, their French summary and English line, and the COBOL tab stops. Most tests
 * are data-driven, pairing an input with a fixed expected output. cobolColumnsAsPasted instead
 * checks one finder against another: the as-pasted finder on the text to paste must agree with the
 * plain finder run on the plain copy of that text.
 */
#include <QtTest>

#include "output/CobolColumns.h"
#include "output/CopyTransform.h"
#include "output/Shaping.h"

using output::LineEnding;

class OutputRules : public QObject {
    Q_OBJECT
private slots:
    void shaping_data();
    void shaping();
    void copyText_data();
    void copyText();
    void captionDecidesTheMode();
    void cobolColumns_data();
    void cobolColumns();
    void cobolColumnsAsPasted_data();
    void cobolColumnsAsPasted();
    void cobolSummaryInFrench();
    void cobolTabStops();
};

void OutputRules::shaping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("prefixOn");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("shaped");
    // At level 0 with the prefix off, the text comes back as given, CR LF included.
    QTest::newRow("level 0, prefix off: unchanged") << "A\r\r  B\r\n"
                                                    << 0 << false << ")"
                                                    << "A\r\r  B\r\n";
    // Each of the three lines, the empty one too, gets ")" and 2 × 3 = 6 spaces.
    QTest::newRow("worked case") << "A\r\rB" << 2 << true << ")"
                                 << ")      A\r)      \r)      B";
    QTest::newRow("final CR gets a last line") << "A\r" << 1 << true << "*"
                                               << "*   A\r*   ";
    QTest::newRow("empty text") << "" << 3 << true << ">>"
                                << ">>         ";
    QTest::newRow("empty text, nothing in force") << "" << 0 << false << ")"
                                                  << "";
    QTest::newRow("empty prefix equals prefix off") << "A\rB" << 1 << true << ""
                                                    << "   A\r   B";
    QTest::newRow("prefix off ignores its text") << "A\rB" << 1 << false << "#"
                                                 << "   A\r   B";
    // Level 7 puts 7 × 3 = 21 spaces after the whole prefix "abc".
    QTest::newRow("several characters, before the indentation") << "X" << 7 << true << "abc"
                                                                << "abc" + QString(21, ' ') + "X";
    // Level 1 adds three spaces in front of the two already there, five in all.
    QTest::newRow("existing indentation kept after the added one") << "  X" << 1 << false << ""
                                                                   << "     X";
}

void OutputRules::shaping() {
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(bool, prefixOn);
    QFETCH(QString, prefix);
    QFETCH(QString, shaped);
    QCOMPARE(output::shapeText(text, level, prefixOn, prefix), shaped);
}

void OutputRules::copyText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<LineEnding>("ending");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("former");
    QTest::addColumn<QString>("copied");
    QTest::newRow("no placeholder, plain") << "A\rB" << LineEnding::CR << false << "X"
                                           << "A\rB";
    QTest::newRow("no placeholder, merge") << "A\rB" << LineEnding::CR << true << "X"
                                           << "A\rB";
    // Merge mode fills every <Recup /> with the former clipboard text, whatever the letter case.
    QTest::newRow("two placeholders filled") << "<recup />-<Recup />" << LineEnding::CR << true << "v"
                                             << "v-v";
    // Only the form with one space before "/>" is a placeholder, so "<Recup/>" stays.
    QTest::newRow("capitals replaced, no space kept") << "<RECUP /><Recup/>" << LineEnding::CR << true << "v"
                                                      << "v<Recup/>";
    // Plain mode removes the placeholder instead of filling it.
    QTest::newRow("plain mode removes") << "a<Recup />b" << LineEnding::CR << false << "v"
                                        << "ab";
    // A CR LF pair becomes one LF, not two.
    QTest::newRow("LF on CR LF: one LF a break") << "A\r\nB\r\n"
                                                 << LineEnding::LF << false << ""
                                                 << "A\nB\n";
    // CR LF output turns each lone LF and each lone CR into CR LF.
    QTest::newRow("CR+LF on LF and CR") << "A\nB\rC" << LineEnding::CRLF << false << ""
                                        << "A\r\nB\r\nC";
    // Line endings are changed before filling, so the LF inside the former text stays.
    QTest::newRow("merged text keeps its own LF") << "A\r<Recup />\rB" << LineEnding::CRLF << true << "x\ny"
                                                  << "A\r\nx\ny\r\nB";
    // The inserted text is not scanned again, so a placeholder it contains stays as is.
    QTest::newRow("inserted placeholder not replaced again")
        << "[<Recup />]" << LineEnding::CR << true << "<recup />"
        << "[<recup />]";
    QTest::newRow("empty former text removes in merge mode") << "a<Recup />b" << LineEnding::LF << true << ""
                                                             << "ab";
    QTest::newRow("empty text") << "" << LineEnding::CRLF << true << "x"
                                << "";
    // A final shaped line of prefix and spaces is kept whole after the last break.
    QTest::newRow("final break keeps the shaped last line") << "A\r)   " << LineEnding::CRLF << false << ""
                                                            << "A\r\n)   ";
}

void OutputRules::copyText() {
    QFETCH(QString, text);
    QFETCH(LineEnding, ending);
    QFETCH(bool, merge);
    QFETCH(QString, former);
    QFETCH(QString, copied);
    QCOMPARE(output::clipboardTextFor(text, ending, merge, former), copied);
}

void OutputRules::captionDecidesTheMode() {
    // Captions are compared by content: "Copier" in either case is plain, "Copier + pp" is merge.
    QVERIFY(!output::isMergeCaption("Copier"));
    QVERIFY(!output::isMergeCaption("COPIER"));
    QVERIFY(output::isMergeCaption("Copier + pp"));
}

// Each fault as "p<line>:<last column>" or "i<line>:<column now>".
static QStringList faultWords(const QList<output::CobolColumnFault>& faults) {
    QStringList words;
    for (const output::CobolColumnFault& f : faults)
        words.append(QStringLiteral("%1%2:%3")
                         .arg(f.kind == output::CobolColumnFault::Kind::PastLastColumn ? 'p' : 'i')
                         .arg(f.line)
                         .arg(f.column));
    return words;
}

void OutputRules::cobolColumns_data() {
    QTest::addColumn<QString>("shaped");
    QTest::addColumn<int>("head");
    QTest::addColumn<QStringList>("faults");
    const QString seventyTwo = QString(7, ' ') + QString(65, 'X');
    // Seven spaces and 65 X make exactly 72 columns, the last one allowed.
    QTest::newRow("72 columns pass") << seventyTwo << 0 << QStringList{};
    // One extra letter on the second line gives column 73; the lines around it are short.
    QTest::newRow("73 columns, CR breaks") << "A\r" + seventyTwo + "Y\rB" << 0 << QStringList{"p2:73"};
    QTest::newRow("LF and CR LF breaks count lines alike")
        << "A\r\n" + seventyTwo + "YY\n" + seventyTwo + "Z" << 0 << QStringList{"p2:74", "p3:73"};
    // The compiler counts a tab to the next stop of 8: 8 tabs reach column 64, 9 letters then 73.
    QTest::newRow("tabs to stops of 8") << QString(8, '\t') + "123456789" << 0 << QStringList{"p1:73"};
    // Seventy-two accented letters count as 72 columns, one per character.
    QTest::newRow("accented letters count once") << QString(72, QChar(0xe9)) << 0 << QStringList{};
    // Indentation 2 (six spaces) in front of a comment line and a continuation line.
    QTest::newRow("indicators moved by the indentation")
        << "      000100*COMMENT\r      000200-    'SUITE'\r      000300 MOVE A TO B\r      000400d DEBUG"
        << 6 << QStringList{"i1:13", "i2:13", "i4:13"};
    // In the case above, head 6 plus the six sequence columns puts each indicator in column 13,
    // and the blank indicator of the MOVE line is not flagged. Here, with no head, the "*" and "/"
    // stay in column 7.
    QTest::newRow("without a head nothing moves") << "000100*COMMENT\r      / PAGE" << 0 << QStringList{};
    // A head of 4 (prefix plus three spaces) puts the "/" in column 4 + 6 + 1 = 11.
    QTest::newRow("prefix and indentation both move it") << ")   000100/PAGE" << 4 << QStringList{"i1:11"};
    // Four characters do not reach the indicator area of a head of 3, so the "*" is not checked.
    QTest::newRow("a short line has no indicator area") << "   *" << 3 << QStringList{};
    // 6 + 6 spaces, the "*" and 70 C give 83 columns. The line fault comes before the indicator
    // fault of the same line.
    QTest::newRow("both kinds on one line")
        << QString(6, ' ') + "      *" + QString(70, 'C') << 6 << QStringList{"p1:83", "i1:13"};
}

void OutputRules::cobolColumns() {
    QFETCH(QString, shaped);
    QFETCH(int, head);
    QFETCH(QStringList, faults);
    // Each case is checked with both finders, and both must give the same fault list.
    QCOMPARE(faultWords(output::cobolColumnFaults(shaped, head)), faults);
    // With no placeholder in it, the text as pasted is the text itself.
    QCOMPARE(faultWords(output::cobolColumnFaultsAsPasted(shaped, head)), faults);
}

// The line-by-line reading of the text to paste against the whole plain copy made first.
void OutputRules::cobolColumnsAsPasted_data() {
    QTest::addColumn<QString>("toPaste");
    QTest::addColumn<int>("head");
    const QString seventyTwo = QString(7, ' ') + QString(65, 'X');
    // The tag is removed in the plain copy, so the line is 72 columns when pasted.
    QTest::newRow("a tag past column 72 goes") << seventyTwo + "<Recup />\rB" << 0;
    QTest::newRow("letter case") << seventyTwo + "Y<rEcUp />Z\r\nB" << 0;
    QTest::newRow("what remains passes 72") << seventyTwo + "<Recup />YY" << 0;
    // Removing the tag moves the indicator back to column 13 for the reading.
    QTest::newRow("a tag before the indicator") << "      <Recup />000100*COMMENT\r      000200-X" << 6;
    QTest::newRow("a tag in the sequence area") << ")   0001<Recup />00/PAGE" << 4;
    // Without the space this is text, not a tag, so its eight characters count past 72.
    QTest::newRow("not a tag") << seventyTwo + "<Recup/>" << 0;
    // Tab stops are counted after the tag is removed, so the digits still end in column 73.
    QTest::newRow("tabs after a tag") << "<Recup />" + QString(8, '\t') + "123456789" << 0;
    QTest::newRow("a long line with tags")
        << QString(200, 'A') + "<Recup />" + QString(10, 'B') + "\r" + seventyTwo + "<RECUP />" << 2;
}

void OutputRules::cobolColumnsAsPasted() {
    QFETCH(QString, toPaste);
    QFETCH(int, head);
    // Plain mode with LF removes every tag and keeps one line per break, giving the text the
    // reference finder reads.
    const QString pasted = output::clipboardTextFor(toPaste, output::LineEnding::LF, false, QString());
    QCOMPARE(faultWords(output::cobolColumnFaultsAsPasted(toPaste, head)),
             faultWords(output::cobolColumnFaults(pasted, head)));
}

void OutputRules::cobolSummaryInFrench() {
    using K = output::CobolColumnFault::Kind;
    // No fault gives an empty summary, so the notice has nothing to show.
    QCOMPARE(output::cobolFaultSummary({}), QString());
    QCOMPARE(output::cobolFaultSummary({{K::PastLastColumn, 3, 74, {}}}),
             QStringLiteral("1 ligne dépasse la colonne 72"));
    // Faults past column 72 are summed first and indicator faults second, joined by " ; ",
    // whatever their order in the list; counts above one take the plural.
    QCOMPARE(output::cobolFaultSummary({{K::PastLastColumn, 3, 74, {}},
                                        {K::IndicatorMoved, 1, 13, u'*'},
                                        {K::PastLastColumn, 5, 80, {}},
                                        {K::IndicatorMoved, 2, 13, u'-'}}),
             QStringLiteral("2 lignes dépassent la colonne 72 ; 2 indicateurs ont quitté la colonne 7"));
    // The fourth field carries the indicator character, used in the English line; faults past
    // column 72 leave it empty.
    QCOMPARE(output::cobolFaultLine({K::IndicatorMoved, 4, 13, u'*'}),
             QStringLiteral("warning: line 4: the indicator '*' stands in column 13, not in column 7"));
}

// Tab in a COBOL line: column 8 (area A), column 12 (area B), then every 4 columns; columns from 0 here.
void OutputRules::cobolTabStops() {
    // Each pair is a column and the stop it reaches: any column up to 6 goes to 7, up to 10 goes
    // to 11, and from 11 on to the next multiple of 4 plus 3, as 71 goes to 75.
    const QList<std::pair<int, int>> stops{{0, 7},   {6, 7},   {7, 11},  {10, 11}, {11, 15},
                                           {14, 15}, {15, 19}, {70, 71}, {71, 75}};
    for (const auto& [from, to] : stops)
        QCOMPARE(output::nextCobolTabStop(from), to);
}

QTEST_GUILESS_MAIN(OutputRules)
#include "tst_output_rules.moc"
