// The rules behind `quipstack check`: one template's bytes and one folder's names, as tables.
#include <QtTest>

#include "library/LibraryProblems.h"

using library::NamedProblem;

namespace library {
char* toString(const NamedProblem& p) {
    return QTest::toString(p.name + QStringLiteral(": ") + p.problem);
}
} // namespace library

class TestLibraryProblems : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("trailing blanks past 72 carry nothing")
            << QByteArray(ok72.chopped(2) + "      \r\n") << true << QStringList();
        QTest::newRow("a tab counts to the next multiple of 8")
            << QByteArray("\t\t\t\t\t\t\t\t\tX\r\n") << true
            << QStringList{QStringLiteral("line 1: passes column 72 (ends at column 73)")};
        // Columns are characters: "é" in UTF-8 is two bytes, one column.
        QTest::newRow("UTF-8 counts characters")
            << QByteArray("       " + QByteArray(64, 'X') + "\xC3\xA9\n") << true << QStringList();
        QTest::newRow("Windows-1252 counts bytes as characters")
            << QByteArray("       " + QByteArray(64, 'X') + "\xE9\xE9\r\n") << true
            << QStringList{QStringLiteral("line 1: passes column 72 (ends at column 73)")};
        QTest::newRow("indicators out of column 7")
            << QByteArray("      * bien\r\n* colonne 1\r\n        * colonne 9\r\n   / colonne 4\r\n"
                          "           *> commentaire libre\r\n")
            << true
            << QStringList{QStringLiteral("line 2: indicator \"*\" in column 1, not 7"),
                           QStringLiteral("line 3: indicator \"*\" in column 9, not 7"),
                           QStringLiteral("line 4: indicator \"/\" in column 4, not 7")};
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
            << QByteArray("\xEF\xBB\xBF       A.\n*B\n") << true
            << QStringList{QStringLiteral("line 2: indicator \"*\" in column 1, not 7")};
    }
    void templateProblems() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cobol);
        QFETCH(QStringList, expected);
        QCOMPARE(library::templateProblems(bytes, cobol), expected);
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

Q_DECLARE_METATYPE(QList<NamedProblem>)

QTEST_GUILESS_MAIN(TestLibraryProblems)
#include "tst_library_problems.moc"
