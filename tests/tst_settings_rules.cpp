#include <QtTest>

#include "settings/Preferences.h"
#include "settings/ShellPath.h"
#include "settings/ShellWord.h"
#include "settings/WindowState.h"

using Opt = std::optional<QString>;
Q_DECLARE_METATYPE(Opt)

class SettingsRules : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void writtenFileReadsBack();
    void shellWord_data();
    void shellWord();
    void fileTextIsUtf8OrElseWindows1252();
    void windowStateReadsBackAndSkipsNonsense();
};

void SettingsRules::parse_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<Opt>("category");
    QTest::addColumn<Opt>("language");
    QTest::addColumn<Opt>("prefix");
    const Opt none;
    QTest::newRow("only a prefix") << "==(PrefixeCar)==>*<==\n" << none << none << Opt("*");
    QTest::newRow("empty value") << "==(PrefixeCar)==><==\n" << none << none << Opt("");
    QTest::newRow("tags in capitals")
        << "==(CATEGORIE)==>Cobol<==\n==(souscategorie)==>IBM<==" << Opt("Cobol") << Opt("IBM") << none;
    QTest::newRow("spaces kept") << "==(Categorie)==>  Co bol <==" << Opt("  Co bol ") << none << none;
    QTest::newRow("one line") << "==(Categorie)==>A<====(SousCategorie)==>B<====(PrefixeCar)==>C<=="
                              << Opt("A") << Opt("B") << Opt("C");
    QTest::newRow("CR") << "==(Categorie)==>A<==\r==(SousCategorie)==>B<==\r" << Opt("A") << Opt("B") << none;
    QTest::newRow("CR LF") << "==(Categorie)==>A<==\r\n==(SousCategorie)==>B<==\r\n"
                           << Opt("A") << Opt("B") << none;
    QTest::newRow("<== in a value cuts it") << "==(PrefixeCar)==>a<==b<==" << none << none << Opt("a");
    QTest::newRow("==> in a value shifts later pairs")
        << "==(Categorie)==>a==>b<==\n==(SousCategorie)==>L<==\n==(PrefixeCar)==>P<==\n"
        << Opt("a") << Opt("b") << Opt("L");
    QTest::newRow("later entry wins")
        << "==(Categorie)==>A<==\n==(Categorie)==>B<==" << Opt("B") << none << none;
    QTest::newRow("unknown tags and text outside ignored")
        << "junk ==(Autre)==>x<== more ==(Categorie)==>C<==" << Opt("C") << none << none;
    QTest::newRow("empty file") << "" << none << none << none;
    QTest::newRow("tag without value marker") << "==(Categorie)==" << Opt("") << none << none;
    QTest::newRow("tag without its closing marker") << "==(Categorie)" << none << none << none;
}

void SettingsRules::parse() {
    QFETCH(QString, content);
    QFETCH(Opt, category);
    QFETCH(Opt, language);
    QFETCH(Opt, prefix);
    const settings::Preferences p = settings::parsePreferences(content);
    QCOMPARE(p.category, category);
    QCOMPARE(p.language, language);
    QCOMPARE(p.prefix, prefix);
}

void SettingsRules::writtenFileReadsBack() {
    const QString written = settings::formatPreferences("Cobol é", "", ") ");
    QCOMPARE(written,
             QStringLiteral("==(Categorie)==>Cobol é<==\n==(SousCategorie)==><==\n==(PrefixeCar)==>) <==\n"));
    const settings::Preferences p = settings::parsePreferences(written);
    QCOMPARE(p.category, Opt("Cobol é"));
    QCOMPARE(p.language, Opt(""));
    QCOMPARE(p.prefix, Opt(") "));
}

void SettingsRules::shellWord_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("word");
    QTest::newRow("plain stays plain") << "/home/u/.local/lib/quipstack"
                                       << "/home/u/.local/lib/quipstack";
    QTest::newRow("signs no shell reads") << "/a_b@c%d+e=f:g,h.i-j"
                                          << "/a_b@c%d+e=f:g,h.i-j";
    QTest::newRow("accents stay") << "/Éléments à copier"
                                  << "/Éléments\\ à\\ copier";
    QTest::newRow("space") << "/my apps"
                           << "/my\\ apps";
    QTest::newRow("quote") << "/it's"
                           << "/it\\'s";
    QTest::newRow("expansions") << "/$(x)`y`\\~*"
                                << "/\\$\\(x\\)\\`y\\`\\\\\\~\\*";
    QTest::newRow("line break") << "/a\nb"
                                << "/a'\n'b";
    QTest::newRow("a sign outside the BMP: one escape")
        << QStringLiteral("/apps/\U0001F600 x") << QStringLiteral("/apps/\\\U0001F600\\ x");
    QTest::newRow("a letter outside the BMP stays")
        << QStringLiteral("/\U0001D49Cb") << QStringLiteral("/\U0001D49Cb");
}

void SettingsRules::shellWord() {
    QFETCH(QString, path);
    QFETCH(QString, word);
    QCOMPARE(settings::shellWord(path), word);
    // What the launcher file says reads back as the path, byte for byte.
    QCOMPARE(settings::readShellWord(word.toUtf8()), std::optional<QByteArray>(path.toUtf8()));
}

void SettingsRules::fileTextIsUtf8OrElseWindows1252() {
    QCOMPARE(settings::preferencesText("==(PrefixeCar)==>\xc3\xa9<=="),
             QStringLiteral("==(PrefixeCar)==>é<=="));
    QCOMPARE(settings::preferencesText("==(PrefixeCar)==>\xe9\x80<=="),
             QStringLiteral("==(PrefixeCar)==>é€<=="));
    QCOMPARE(settings::preferencesText(""), QString());
}

void SettingsRules::windowStateReadsBackAndSkipsNonsense() {
    settings::WindowState state;
    state.lineEnding = output::LineEnding::CRLF;
    state.zoom = -3;
    state.frame = QRect(-20, 40, 800, 500);
    state.maximized = true;
    const QByteArray written = settings::formatWindowState(state);
    QCOMPARE(written, QByteArray("eol=crlf\nzoom=-3\nwindow=-20,40,800,500\nmaximized=1\n"));
    const settings::WindowState back = settings::parseWindowState(written);
    QCOMPARE(back.lineEnding, state.lineEnding);
    QCOMPARE(back.zoom, state.zoom);
    QCOMPARE(back.frame, state.frame);
    QVERIFY(back.maximized);

    // Bad values leave their entry unset; a later line wins; CR LF files and spaces read the same.
    const settings::WindowState odd = settings::parseWindowState(
        "eol=CR\r\nzoom=99\r\nwindow=1,2,0,5\r\n junk \r\n eol = lf \r\nzoom=2\r\nzoom=x\r\n");
    QCOMPARE(odd.lineEnding, std::optional(output::LineEnding::LF));
    QCOMPARE(odd.zoom, std::optional(2));
    QVERIFY(!odd.frame);
    QVERIFY(!odd.maximized);
    QVERIFY(!settings::parseWindowState({}).lineEnding);
#ifdef Q_OS_WIN
    QCOMPARE(settings::nativeLineEnding(), output::LineEnding::CRLF);
#else
    QCOMPARE(settings::nativeLineEnding(), output::LineEnding::LF);
#endif
}

QTEST_GUILESS_MAIN(SettingsRules)
#include "tst_settings_rules.moc"
