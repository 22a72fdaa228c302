// The rules behind `quipstack check`: one template's bytes and one folder's names, as tables.
#include <QtTest>

#include "library/LibraryProblems.h"
#include "library/ShapedTemplate.h"
#include "output/CobolColumns.h"
#include "output/CopyTransform.h"
#include "store/LibraryCheck.h"

using library::NamedProblem;

namespace library {
char* toString(const NamedProblem& p) {
    return QTest::toString(p.name + QStringLiteral(": ") + p.problem);
}
} // namespace library

// Declared before any use: a release build instantiates QMetaTypeId for the table column at its first use.
Q_DECLARE_METATYPE(QList<NamedProblem>)

class TestLibraryProblems : public QObject {
    Q_OBJECT

private slots:
    // One template's problems as check reports them. In a COBOL category the column lines are the window's
    // notice at its first look (indentation 0, no prefix) and `print`'s warnings: the rows marked "window"
    // are lines where check once counted its own way (its indicators, its last non-blank column, the
    // "<Recup />" the copy takes out).
    void templateProblems_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cobol");
        QTest::addColumn<QStringList>("expected");
        const QByteArray ok72 = "       " + QByteArray(65, 'X') + "\r\n"; // ends at column 72 exactly
        QTest::newRow("clean CR+LF") << QByteArray("       DISPLAY 'A'.\r\n      * note\r\n") << true
                                     << QStringList();
        QTest::newRow("column 72 is the last allowed") << ok72 << true << QStringList();
        QTest::newRow("column 73") << QByteArray("       " + QByteArray(66, 'X') + "\r\nB\r\n") << true
                                   << QStringList{
                                          QStringLiteral("line 1: passes column 72 (ends at column 73)")};
        QTest::newRow("window: trailing blanks past 72 are pasted and counted")
            << QByteArray(ok72.chopped(2) + "   \r\n") << true
            << QStringList{QStringLiteral("line 1: passes column 72 (ends at column 75)")};
        QTest::newRow("a tab counts to the next multiple of 8")
            << QByteArray("\t\t\t\t\t\t\t\t\tX\r\n") << true
            << QStringList{QStringLiteral("line 1: passes column 72 (ends at column 73)")};
        // Columns are characters: "é" in UTF-8 is two bytes, one column; an emoji is one column too.
        QTest::newRow("UTF-8 counts characters")
            << QByteArray("       " + QByteArray(64, 'X') + "\xC3\xA9\n") << true << QStringList();
        QTest::newRow("characters outside the BMP count once")
            << QByteArray("       " + QStringLiteral("\U0001F600").repeated(65).toUtf8()) << true
            << QStringList();
        QTest::newRow("Windows-1252 counts bytes as characters")
            << QByteArray("       " + QByteArray(64, 'X') + "\xE9\xE9\r\n") << true
            << QStringList{QStringLiteral("line 1: passes column 72 (ends at column 73)")};
        QTest::newRow("window: \"<Recup />\" is taken out by the copy")
            << QByteArray("       " + QByteArray(60, 'X') + "<Recup />" + QByteArray(5, 'Y') + "\r\n") << true
            << QStringList();
        QTest::newRow("window: \"<recup />\" in any letter case")
            << QByteArray("       <rEcUp />" + QByteArray(65, 'X') + "\r\n") << true << QStringList();
        QTest::newRow("\"<Recup/>\" is no tag: pasted as written")
            << QByteArray("       " + QByteArray(60, 'X') + "<Recup/>\r\n") << true
            << QStringList{QStringLiteral("line 1: passes column 72 (ends at column 75)")};
        // At indentation 0 nothing moves an indicator: the window says nothing of these lines.
        QTest::newRow("window: indicators where the template puts them")
            << QByteArray("      * bien\r\n* colonne 1\r\n        * colonne 9\r\n   / colonne 4\r\n"
                          "   *  colonne 4\r\n      D debug\r\n           *> commentaire libre\r\n")
            << true << QStringList();
        QTest::newRow("not COBOL: columns are free")
            << QByteArray("* " + QByteArray(100, 'X') + "\r\n") << false << QStringList();
        QTest::newRow("mixed line endings, last line counted")
            << QByteArray("a\r\nb\nc\rd\r\ne") << false
            << QStringList{QStringLiteral("mixed line endings (2 CR+LF, 1 LF, 1 CR)")};
        QTest::newRow("one kind only: CR") << QByteArray("a\rb\r") << false << QStringList();
        QTest::newRow("undefined Windows-1252 bytes, one line each")
            << QByteArray("ok \x80\r\nbad \x81 and \x9D\r\nalso \x8F\r\n") << false
            << QStringList{QStringLiteral("line 2: byte 0x81 is undefined in Windows-1252"),
                           QStringLiteral("line 3: byte 0x8F is undefined in Windows-1252")};
        // The same bytes in a UTF-8 file are parts of characters (U+0081 is C2 81), not Windows-1252.
        QTest::newRow("UTF-8 file: no Windows-1252 rule")
            << QByteArray("\xEF\xBB\xBFok \xC2\x81\r\n") << false << QStringList();
        QTest::newRow("COBOL line numbers after LF and mark")
            << QByteArray("\xEF\xBB\xBF       A.\n" + QByteArray(80, 'B') + "\n") << true
            << QStringList{QStringLiteral("line 2: passes column 72 (ends at column 80)")};
    }
    void templateProblems() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cobol);
        QFETCH(QStringList, expected);
        const QStringList problems = store::templateProblems(bytes, cobol);
        QCOMPARE(problems, expected);
        if (!cobol)
            return;
        // As many column lines as the window's notice counts and `print` warns of.
        const QString toPaste = library::shapeTemplate(bytes, QStringView()).toPaste;
        const auto columnLines = std::count_if(problems.cbegin(), problems.cend(), [](const QString& p) {
            return p.contains(QLatin1String("column 72"));
        });
        QCOMPARE(columnLines, output::cobolColumnFaultsAsPasted(toPaste, 0).size());
        const QString printed = output::clipboardTextFor(toPaste, output::LineEnding::LF, false, QString());
        QCOMPARE(columnLines, output::cobolColumnFaults(printed, 0).size());
    }

    void nameClashes_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("languageFolder");
        QTest::addColumn<QList<NamedProblem>>("expected");
        QTest::newRow("distinct") << QStringList{QStringLiteral("0010-A.txt"), QStringLiteral("0020-B.txt")}
                                  << true << QList<NamedProblem>();
        QTest::newRow("one sort key")
            << QStringList{QStringLiteral("0020-B.txt"), QStringLiteral("0010-A.txt"),
                           QStringLiteral("0010-C.txt")}
            << true
            << QList<NamedProblem>{{QStringLiteral("0010-C.txt"),
                                    QStringLiteral("has the sort key \"0010\" of \"0010-A.txt\"")}};
        QTest::newRow("sort key, letter case ignored")
            << QStringList{QStringLiteral("abcd-A.txt"), QStringLiteral("ABCD-B.txt")} << true
            << QList<NamedProblem>{{QStringLiteral("ABCD-B.txt"),
                                    QStringLiteral("has the sort key \"ABCD\" of \"abcd-A.txt\"")}};
        QTest::newRow("a separator shares the key")
            << QStringList{QStringLiteral("0010-A.txt"), QStringLiteral("0010--------.txt")} << true
            << QList<NamedProblem>{{QStringLiteral("0010-A.txt"),
                                    QStringLiteral("has the sort key \"0010\" of \"0010--------.txt\"")}};
        QTest::newRow("letter case only")
            << QStringList{QStringLiteral("0010-Para.txt"), QStringLiteral("0010-PARA.txt")} << true
            << QList<NamedProblem>{{QStringLiteral("0010-Para.txt"),
                                    QStringLiteral("differs only in letter case from \"0010-PARA.txt\"")}};
        QTest::newRow("folders: letter case, no sort keys")
            << QStringList{QStringLiteral("Cobol"), QStringLiteral("COBOL"), QStringLiteral("Cobra")} << false
            << QList<NamedProblem>{
                   {QStringLiteral("Cobol"), QStringLiteral("differs only in letter case from \"COBOL\"")}};
        QTest::newRow("Unicode normalisation only")
            << QStringList{QStringLiteral("Caf\u00E9"), QStringLiteral("Cafe\u0301")} << false
            << QList<NamedProblem>{
                   {QStringLiteral("Caf\u00E9"),
                    QStringLiteral("differs only in Unicode normalisation from \"Cafe\u0301\"")}};
        QTest::newRow("not valid UTF-8")
            << QStringList{QStringLiteral("0010-Caf\uFFFD.txt"), QStringLiteral("Shell")} << false
            << QList<NamedProblem>{{QStringLiteral("0010-Caf\uFFFD.txt"),
                                    QStringLiteral("the name is not valid UTF-8 (its bad bytes show as "
                                                   "\"\uFFFD\"): rename it")}};
        QTest::newRow("names not listed have no key")
            << QStringList{QStringLiteral("0010 A.txt"), QStringLiteral("0010 B.txt")} << true
            << QList<NamedProblem>();
    }
    void nameClashes() {
        QFETCH(QStringList, names);
        QFETCH(bool, languageFolder);
        QFETCH(QList<NamedProblem>, expected);
        QCOMPARE(library::nameClashes(names, languageFolder), expected);
    }
};

QTEST_GUILESS_MAIN(TestLibraryProblems)
#include "tst_library_problems.moc"
