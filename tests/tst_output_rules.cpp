#include <QtTest>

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
};

void OutputRules::shaping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("prefixOn");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("shaped");
    QTest::newRow("level 0, prefix off: unchanged") << "A\r\r  B\r\n"
                                                    << 0 << false << ")"
                                                    << "A\r\r  B\r\n";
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
    QTest::newRow("several characters, before the indentation") << "X" << 7 << true << "abc"
                                                                << "abc" + QString(21, ' ') + "X";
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
    QTest::newRow("two placeholders filled") << "<recup />-<Recup />" << LineEnding::CR << true << "v"
                                             << "v-v";
    QTest::newRow("capitals replaced, no space kept") << "<RECUP /><Recup/>" << LineEnding::CR << true << "v"
                                                      << "v<Recup/>";
    QTest::newRow("plain mode removes") << "a<Recup />b" << LineEnding::CR << false << "v"
                                        << "ab";
    QTest::newRow("LF on CR LF: one LF a break") << "A\r\nB\r\n"
                                                 << LineEnding::LF << false << ""
                                                 << "A\nB\n";
    QTest::newRow("CR+LF on LF and CR") << "A\nB\rC" << LineEnding::CRLF << false << ""
                                        << "A\r\nB\r\nC";
    QTest::newRow("merged text keeps its own LF") << "A\r<Recup />\rB" << LineEnding::CRLF << true << "x\ny"
                                                  << "A\r\nx\ny\r\nB";
    QTest::newRow("inserted placeholder not replaced again")
        << "[<Recup />]" << LineEnding::CR << true << "<recup />"
        << "[<recup />]";
    QTest::newRow("empty former text removes in merge mode") << "a<Recup />b" << LineEnding::LF << true << ""
                                                             << "ab";
    QTest::newRow("empty text") << "" << LineEnding::CRLF << true << "x"
                                << "";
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
    QVERIFY(!output::isMergeCaption("Copier"));
    QVERIFY(!output::isMergeCaption("COPIER"));
    QVERIFY(output::isMergeCaption("Copier + pp"));
}

QTEST_GUILESS_MAIN(OutputRules)
#include "tst_output_rules.moc"
