/*
 * Unit tests for the pure rules behind the settings files: reading and writing the tagged
 * preferences text, turning a folder path into one shell word and back, decoding file bytes, and
 * the key=value window state with its screen check. Each test calls a settings function directly
 * on strings, byte arrays or rectangles and compares the result. Every `_data` function fills the
 * table that its matching slot reads row by row through QFETCH. Opt separates an entry that was
 * never found (nullopt) from one found with nothing between its markers (an empty string).
 */
#include <QtTest>

#include "settings/Preferences.h"
#include "settings/ShellPath.h"
#include "settings/ShellWord.h"
#include "settings/WindowState.h"

using Opt = std::optional<QString>;
// Opt has to be registered as a meta-type before QTest can hold it in a data column and QFETCH can
// read it back.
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
    void sizeWithoutPlaceReadsBack();
    void placeNeedsItsTitleBarOnAScreen_data();
    void placeNeedsItsTitleBarOnAScreen();
};

void SettingsRules::parse_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<Opt>("category");
    QTest::addColumn<Opt>("language");
    QTest::addColumn<Opt>("prefix");
    // A default Opt stands for "no such entry in the file", which is not the same as Opt(""), an
    // entry written with an empty value.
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
    // A value ends at the first "<==", so the "b<==" after it lies outside any entry and is
    // ignored.
    QTest::newRow("<== in a value cuts it") << "==(PrefixeCar)==>a<==b<==" << none << none << Opt("a");
    // Going by the expected values, the extra "==>" starts a new value that is paired with the
    // next tag: the language takes "b", the prefix takes "L", and "P" is left without a tag.
    QTest::newRow("==> in a value shifts later pairs")
        << "==(Categorie)==>a==>b<==\n==(SousCategorie)==>L<==\n==(PrefixeCar)==>P<==\n"
        << Opt("a") << Opt("b") << Opt("L");
    // A repeated tag overwrites the earlier value, so the category is "B".
    QTest::newRow("later entry wins")
        << "==(Categorie)==>A<==\n==(Categorie)==>B<==" << Opt("B") << none << none;
    QTest::newRow("unknown tags and text outside ignored")
        << "junk ==(Autre)==>x<== more ==(Categorie)==>C<==" << Opt("C") << none << none;
    QTest::newRow("empty file") << "" << none << none << none;
    // A tag whose "==>" never comes still counts as present with an empty value. Without the tag's
    // closing "==", as in the next row, nothing is read at all.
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
    // The empty language is written as an entry with nothing between its markers rather than left
    // out. It therefore reads back as Opt(""), not as absent.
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
    // Letters, accented ones included, are left bare and only the spaces get a backslash.
    QTest::newRow("accents stay") << "/Éléments à copier"
                                  << "/Éléments\\ à\\ copier";
    QTest::newRow("space") << "/my apps"
                           << "/my\\ apps";
    QTest::newRow("quote") << "/it's"
                           << "/it\\'s";
    QTest::newRow("expansions") << "/$(x)`y`\\~*"
                                << "/\\$\\(x\\)\\`y\\`\\\\\\~\\*";
    // A newline cannot take a backslash, because in sh a backslash before a newline joins two
    // lines. It is put inside single quotes instead.
    QTest::newRow("line break") << "/a\nb"
                                << "/a'\n'b";
    // The emoji is one code point but two UTF-16 units. A single backslash before it shows that
    // escaping works on whole code points.
    QTest::newRow("a sign outside the BMP: one escape")
        << QStringLiteral("/apps/\U0001F600 x") << QStringLiteral("/apps/\\\U0001F600\\ x");
    // U+1D49C is a letter, so it stays bare just like an accented letter inside the BMP.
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
    // The bytes 0xE9 0x80 are not valid UTF-8, so the whole text is decoded as Windows-1252, where
    // they read as "é€".
    QCOMPARE(settings::preferencesText("==(PrefixeCar)==>\xe9\x80<=="),
             QStringLiteral("==(PrefixeCar)==>é€<=="));
    QCOMPARE(settings::preferencesText(""), QString());
}

// Where the display server keeps places to itself (Wayland), only the size is written; an X11 start then
// lets its window manager place the window.
void SettingsRules::sizeWithoutPlaceReadsBack() {
    settings::WindowState state;
    state.frame = QRect(-3, -30, 800, 500);
    state.placeKnown = false;
    const QByteArray written = settings::formatWindowState(state);
    // With placeKnown false, the x and y of the frame are dropped and only width and height are
    // written under the "size" key.
    QCOMPARE(written, QByteArray("size=800,500\n"));
    const settings::WindowState back = settings::parseWindowState(written);
    QVERIFY(back.frame && !back.placeKnown);
    QCOMPARE(back.frame->size(), QSize(800, 500));
    // A later line wins, either way round; a size that is no size is skipped.
    QVERIFY(settings::parseWindowState("size=800,500\nwindow=1,2,3,4\n").placeKnown);
    QVERIFY(!settings::parseWindowState("window=1,2,3,4\nsize=5,6\n").placeKnown);
    // A zero width is rejected, and so is any count of numbers other than two. In each case the
    // frame stays unset.
    QVERIFY(!settings::parseWindowState("size=0,5\n").frame);
    QVERIFY(!settings::parseWindowState("size=5\n").frame);
    QVERIFY(!settings::parseWindowState("size=5,6,7\n").frame);
}

void SettingsRules::placeNeedsItsTitleBarOnAScreen_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<bool>("restored");
    const QList<QRect> one{QRect(0, 0, 1280, 1024)};
    // Two screens side by side, the right one lower and with a panel along its top.
    const QList<QRect> two{QRect(0, 0, 1280, 1024), QRect(1280, 30, 1920, 1050)};
    QTest::newRow("inside") << QRect(100, 100, 722, 473) << one << true;
    QTest::newRow("at the corner") << QRect(0, 0, 722, 473) << one << true;
    QTest::newRow("partly off the left") << QRect(-200, 40, 722, 473) << one << true;
    QTest::newRow("title bar above the screen (a Wayland run's place)")
        << QRect(-3, -30, 722, 473) << one << false;
    QTest::newRow("title bar cut by the top") << QRect(100, -5, 722, 473) << one << false;
    // At x=1250 on a 1280-pixel-wide screen only 30 pixels of the title bar would show, which is
    // too little to count.
    QTest::newRow("only a sliver on the right") << QRect(1250, 100, 722, 473) << one << false;
    QTest::newRow("below the screen") << QRect(100, 1010, 722, 473) << one << false;
    QTest::newRow("on a screen gone since") << QRect(2000, 300, 722, 473) << one << false;
    QTest::newRow("on the second screen") << QRect(2000, 300, 722, 473) << two << true;
    // The frame starts at y=10, above the second screen's top at 30, so its title bar is
    // off-screen there.
    QTest::newRow("under the second screen's panel") << QRect(2000, 10, 722, 473) << two << false;
    // The title bar runs from x=1000 to 1722 and crosses both screens at y=100. Taken together,
    // the two screens show it.
    QTest::newRow("across both screens") << QRect(1000, 100, 722, 473) << two << true;
    // With no screens in the list, no place is ever restored.
    QTest::newRow("no screen") << QRect(100, 100, 722, 473) << QList<QRect>() << false;
}

// A place saved by another session (another monitor, a native Wayland run) must not put the title bar
// where it cannot be grabbed.
void SettingsRules::placeNeedsItsTitleBarOnAScreen() {
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, screens);
    QFETCH(bool, restored);
    QCOMPARE(settings::placeShowsTitleBar(frame, screens), restored);
}

void SettingsRules::windowStateReadsBackAndSkipsNonsense() {
    settings::WindowState state;
    state.lineEnding = output::LineEnding::CRLF;
    state.zoom = -3;
    state.frame = QRect(-20, 40, 800, 500);
    state.maximized = true;
    const QByteArray written = settings::formatWindowState(state);
    // Keys are written in a fixed order: eol, zoom, window, maximized. A negative zoom is kept.
    QCOMPARE(written, QByteArray("eol=crlf\nzoom=-3\nwindow=-20,40,800,500\nmaximized=1\n"));
    const settings::WindowState back = settings::parseWindowState(written);
    QCOMPARE(back.lineEnding, state.lineEnding);
    QCOMPARE(back.zoom, state.zoom);
    QCOMPARE(back.frame, state.frame);
    QVERIFY(back.maximized);

    // Bad values leave their entry unset; a later line wins; CR LF files and spaces read the same.
    const settings::WindowState odd = settings::parseWindowState(
        "eol=CR\r\nzoom=99\r\nwindow=1,2,0,5\r\n junk \r\n eol = lf \r\nzoom=2\r\nzoom=x\r\n");
    // "zoom=99" is rejected, "zoom=2" is kept, and "zoom=x" is skipped without clearing that 2. "
    // eol = lf " is trimmed and replaces the earlier CR. The frame stays unset because of its zero
    // width.
    QCOMPARE(odd.lineEnding, std::optional(output::LineEnding::LF));
    QCOMPARE(odd.zoom, std::optional(2));
    QVERIFY(!odd.frame);
    QVERIFY(!odd.maximized);
    // Empty input leaves every entry unset.
    QVERIFY(!settings::parseWindowState({}).lineEnding);
#ifdef Q_OS_WIN
    QCOMPARE(settings::nativeLineEnding(), output::LineEnding::CRLF);
#else
    QCOMPARE(settings::nativeLineEnding(), output::LineEnding::LF);
#endif
}

// QTEST_GUILESS_MAIN starts only a core application, which is enough because none of these tests
// creates a widget.
QTEST_GUILESS_MAIN(SettingsRules)
#include "tst_settings_rules.moc"
