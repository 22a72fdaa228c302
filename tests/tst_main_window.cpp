#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "app/WColler.h"
#include "platform/MessageBox.h"
#include "support/Sandbox.h"
#include "ui/ColumnRuler.h"
#include "ui/Controls.h"
#include "ui/TextDisplay.h"
#include "Version.h"

// Geometry, initial state and keyboard order of the main window.
class MainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void geometry_data();
    void geometry();
    void cannotBeMadeSmallerThanTheMinimum();
    void openingState();
    void windowIconGainsItsLargeSizesOncePainted();
    void tabOrder();
    void radioGroupsAreIndependent();
    void rulerColumnsStandOverTheDisplayColumns_data();
    void rulerColumnsStandOverTheDisplayColumns();
    void screenReadersGetANameAndADescription();
    void screenReadersHearPopupsByNameAndRowsByKind();
    void columnNoticeIsAnnouncedWhenItChanges();
    void focusShowsOnTheCopyButtonAndTheList();
    void arrowsHomeAndEndMoveInRadioGroups();
    void controlsGrowWithTheApplicationFont_data();
    void controlsGrowWithTheApplicationFont();

private:
    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<app::WColler> w;
    QRect rectOf(const QString& name) const;
};

void MainWindow::init() {
    sandbox = std::make_unique<Sandbox>();
    w = sandbox->open();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void MainWindow::cleanup() {
    w.reset();
    sandbox.reset();
}

// A control's rectangle in the content area's coordinates.
QRect MainWindow::rectOf(const QString& name) const {
    auto* control = w->findChild<QWidget*>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return QRect(control->mapTo(w->contentArea(), QPoint(0, 0)), control->size());
}

void MainWindow::geometry_data() {
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    const QSize design(722, 473), minimum(684, 369);
    const QList<std::pair<QString, QRect>> atDesign = {
        {"tMargCobol", {249, 2, 453, 17}},  {"LbObjet", {20, 84, 213, 328}},
        {"ChDisplay", {245, 20, 457, 392}}, {"BtCopier", {599, 432, 103, 20}},
        {"GroupBox1", {20, 424, 332, 36}},  {"BtTAB7", {249, 431, 21, 20}},
        {"BtTAB0", {95, 431, 21, 20}},      {"StaticText1", {29, 431, 57, 21}},
        {"BtPrefCar", {283, 431, 21, 20}},  {"ChPrefCar", {306, 431, 35, 22}},
        {"GroupBox2", {364, 424, 183, 36}}, {"BtCR", {373, 431, 47, 20}},
        {"BtCRLF", {422, 431, 68, 20}},     {"BtLF", {494, 431, 47, 20}},
        {"BtLangage", {20, 52, 213, 20}},   {"BtCategorie", {20, 20, 213, 20}},
    };
    for (const auto& [name, rect] : atDesign)
        QTest::addRow("design %s", qPrintable(name)) << design << name << rect;
    const QList<std::pair<QString, QRect>> atMinimum = {
        {"tMargCobol", {249, 2, 415, 17}},  {"LbObjet", {20, 84, 213, 224}},
        {"ChDisplay", {245, 20, 419, 288}}, {"BtCopier", {561, 328, 103, 20}},
        {"GroupBox1", {20, 320, 332, 36}},  {"BtTAB3", {161, 327, 21, 20}},
        {"ChPrefCar", {306, 327, 35, 22}},  {"GroupBox2", {364, 320, 183, 36}},
        {"BtLF", {494, 327, 47, 20}},       {"BtLangage", {20, 52, 213, 20}},
        {"BtCategorie", {20, 20, 213, 20}},
    };
    for (const auto& [name, rect] : atMinimum)
        QTest::addRow("minimum %s", qPrintable(name)) << minimum << name << rect;
    // Larger than designed: the margins to the right and bottom edges stay.
    QTest::newRow("large ChDisplay") << QSize(1000, 700) << "ChDisplay" << QRect(245, 20, 735, 619);
    QTest::newRow("large BtCopier") << QSize(1000, 700) << "BtCopier" << QRect(877, 659, 103, 20);
    QTest::newRow("large GroupBox2") << QSize(1000, 700) << "GroupBox2" << QRect(364, 651, 183, 36);
}

void MainWindow::geometry() {
    QFETCH(QSize, content);
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    w->resize(w->size() - w->contentArea()->size() + content);
    QTRY_COMPARE(w->contentArea()->size(), content);
    QCOMPARE(rectOf(name), rect);
}

void MainWindow::cannotBeMadeSmallerThanTheMinimum() {
    w->resize(10, 10);
    QTRY_COMPARE(w->contentArea()->size(), QSize(684, 369));
}

void MainWindow::openingState() {
    QCOMPARE(w->contentArea()->size(), QSize(722, 473));
    // A first start takes the platform's own line ending (LF here): CR breaks pasted code on Linux.
    QVERIFY(w->BtLF()->isChecked());
    QVERIFY(!w->BtCRLF()->isChecked());
    QVERIFY(!w->BtCR()->isChecked());
    QVERIFY(!w->windowIcon().isNull());
    QVERIFY(!w->windowIcon().availableSizes().isEmpty());
    QVERIFY(w->BtTAB(0)->isChecked());
    for (int i = 1; i < 8; ++i)
        QVERIFY(!w->BtTAB(i)->isChecked());
    QVERIFY(!w->BtPrefCar()->isChecked());
    QCOMPARE(w->ChPrefCar()->text(), QStringLiteral(")"));
    QVERIFY(!w->BtCopier()->isEnabled());
    QCOMPARE(w->BtCopier()->text(), QStringLiteral("Copier"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Quipstack %1").arg(QUIPSTACK_VERSION_STRING));
    QCOMPARE(w->windowTitle(), QString::fromUtf8(app::kLongVersion));
    QVERIFY(w->tMargCobol()->isHidden());
    QVERIFY(w->ChDisplay()->isReadOnly());
    w->ChDisplay()->showText(QString(500, 'x'));
    QCOMPARE(w->ChDisplay()->lineCount(), 1); // long lines scroll sideways, never wrap
    QTRY_VERIFY(w->ChDisplay()->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(w->StaticText1()->text(), QStringLiteral("Indent. :"));
    QVERIFY(w->GroupBox1()->title().isEmpty());
    QVERIFY(QFontInfo(w->ChDisplay()->font()).fixedPitch());
    QCOMPARE(w->tMargCobol()->font(), w->ChDisplay()->font());
    // The prefix field takes any length (Qt's own default stops at 32,767).
    w->ChPrefCar()->setText(QString(40000, u'*'));
    QCOMPARE(w->ChPrefCar()->text().size(), 40000);
}

void MainWindow::windowIconGainsItsLargeSizesOncePainted() {
    // The window starts with the small drawings; a task switcher's 128 and 256 pixel ones (or the icon
    // theme's own icon) follow once the window is painted.
    const auto large = [this] {
        const QIcon icon = w->windowIcon();
        return icon.name() == QStringLiteral("fr.velmo.Quipstack") ||
               (icon.availableSizes().contains(QSize(128, 128)) &&
                icon.availableSizes().contains(QSize(256, 256)));
    };
    QTRY_VERIFY(large());
}

void MainWindow::tabOrder() {
    const QList<QWidget*> expected = {
        w->LbObjet(),   w->ChDisplay(), w->BtCopier(), w->BtTAB(7), w->BtTAB(6),      w->BtTAB(5),
        w->BtTAB(4),    w->BtTAB(3),    w->BtTAB(2),   w->BtTAB(1), w->BtTAB(0),      w->BtPrefCar(),
        w->ChPrefCar(), w->BtCR(),      w->BtCRLF(),   w->BtLF(),   w->BtCategorie(), w->BtLangage(),
    };
    const auto nextAfter = [](QWidget* from, bool tabStopsOnly) {
        QWidget* next = from->nextInFocusChain();
        while (next && !(next->focusPolicy() & (tabStopsOnly ? Qt::TabFocus : Qt::StrongFocus)))
            next = next->nextInFocusChain();
        return next ? next->objectName() : QString();
    };
    for (qsizetype i = 1; i < expected.size(); ++i)
        QCOMPARE(nextAfter(expected[i - 1], false), expected[i]->objectName());

    // Each radio group is one Tab stop, on the member that is on: Space there never changes a choice.
    const QList<QWidget*> stops = {w->LbObjet(), w->ChDisplay(),   w->BtCopier(),
                                   w->BtTAB(0),  w->BtPrefCar(),   w->ChPrefCar(),
                                   w->BtLF(),    w->BtCategorie(), w->BtLangage()};
    for (qsizetype i = 1; i < stops.size(); ++i)
        QCOMPARE(nextAfter(stops[i - 1], true), stops[i]->objectName());
    QTest::mouseClick(w->BtTAB(4), Qt::LeftButton);
    QTest::mouseClick(w->BtCR(), Qt::LeftButton);
    w->LbObjet()->setFocus(); // the focus leaves both groups
    QCOMPARE(nextAfter(w->BtCopier(), true), w->BtTAB(4)->objectName());
    QCOMPARE(nextAfter(w->ChPrefCar(), true), w->BtCR()->objectName());
}

void MainWindow::radioGroupsAreIndependent() {
    QTest::mouseClick(w->BtTAB(5), Qt::LeftButton);
    QVERIFY(w->BtTAB(5)->isChecked());
    QVERIFY(!w->BtTAB(0)->isChecked());
    QVERIFY(w->BtLF()->isChecked());
    QTest::mouseClick(w->BtCR(), Qt::LeftButton);
    QVERIFY(w->BtCR()->isChecked());
    QVERIFY(!w->BtLF()->isChecked());
    QVERIFY(w->BtTAB(5)->isChecked());
}

void MainWindow::rulerColumnsStandOverTheDisplayColumns_data() {
    QTest::addColumn<int>("scroll"); // pixels scrolled sideways
    QTest::addColumn<int>("zoom");   // Ctrl + plus (positive) or Ctrl + minus (negative) presses
    QTest::addColumn<bool>("wheel"); // zoom with Ctrl + wheel instead of the keys
    QTest::newRow("design size") << 0 << 0 << false;
    QTest::newRow("scrolled sideways") << 97 << 0 << false;
    QTest::newRow("zoomed in") << 0 << 3 << false;
    QTest::newRow("zoomed out") << 0 << -2 << false;
    QTest::newRow("zoomed with the wheel, then scrolled") << 61 << 2 << true;
}

void MainWindow::rulerColumnsStandOverTheDisplayColumns() {
    QFETCH(int, scroll);
    QFETCH(int, zoom);
    QFETCH(bool, wheel);
    ui::TextDisplay* display = w->ChDisplay();
    ui::ColumnRuler* ruler = w->tMargCobol();
    QString text;
    for (int line = 0; line < 200; ++line) // enough lines for the vertical scroll bar to show
        text += QString(160, QChar(u'A' + line % 26)) + u'\r';
    display->showText(text);
    display->setFocus();
    QTRY_VERIFY(display->verticalScrollBar()->isVisible());
    for (int i = 0; i < qAbs(zoom); ++i) {
        if (wheel) {
            const QPointF at(20, 20);
            QWheelEvent event(at, display->viewport()->mapToGlobal(at), QPoint(),
                              QPoint(0, zoom > 0 ? 120 : -120), Qt::NoButton, Qt::ControlModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(display->viewport(), &event);
        } else {
            QTest::keyClick(display, zoom > 0 ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
        }
    }
    QCOMPARE(display->zoom(), zoom);
    if (scroll)
        QTRY_VERIFY(display->horizontalScrollBar()->maximum() > scroll);
    display->horizontalScrollBar()->setValue(scroll);
    QCOMPARE(display->horizontalScrollBar()->value(), scroll);

    const QString rulerText = ruler->text();
    QCOMPARE(rulerText.size(), 71);
    for (int column : {1, 7, 8, 12, 40, 71, 72}) {
        const int displayX = display->mapTo(w.get(), display->columnPoint(0, column - 1)).x();
        const int rulerX = ruler->mapTo(w.get(), QPoint(ruler->columnX(column - 1), 0)).x();
        QVERIFY2(qAbs(displayX - rulerX) <= 1,
                 qPrintable(QStringLiteral("column %1: display at %2, ruler at %3")
                                .arg(column)
                                .arg(displayX)
                                .arg(rulerX)));
    }
    if (scroll == 0 && zoom == 0) {
        // At the design size the whole ruler stands in its label, and 72 columns of text are in sight
        // beside the vertical scroll bar.
        QCOMPARE(w->contentArea()->size(), QSize(722, 473));
        QCOMPARE(ruler->columnX(0), 0);
        QVERIFY(ruler->columnX(71) <= ruler->width());
        QVERIFY(display->columnPoint(0, 72).x() <= display->columnPlacement().textRight);
        QVERIFY(display->columnPlacement().textRight <=
                display->verticalScrollBar()->mapTo(display, QPoint()).x());
        QCOMPARE(ruler->font(), display->font());
    }
}

// What an assistive technology reads, through Qt's accessibility interfaces: every control that takes the
// focus or shows text has a French name and a description.
void MainWindow::screenReadersGetANameAndADescription() {
    const auto name = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    };
    const auto description = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description);
    };
    const QList<QPair<QWidget*, QString>> named = {
        {w->BtCategorie(), "Catégorie"},
        {w->BtLangage(), "Langage"},
        {w->LbObjet(), "Objets"},
        {w->ChDisplay(), "Gabarit"},
        {w->BtCopier(), "Copier"},
        {w->BtTAB(0), "Indentation : 0 espace"},
        {w->BtTAB(2), "Indentation : 6 espaces"},
        {w->BtTAB(7), "Indentation : 21 espaces"},
        {w->BtPrefCar(), "Préfixe"},
        {w->ChPrefCar(), "Caractères de préfixe"},
        {w->BtCR(), "CR"},
        {w->BtCRLF(), "CR+LF"},
        {w->BtLF(), "LF"},
    };
    for (const auto& [control, expected] : named) {
        QCOMPARE(name(control), expected);
        QVERIFY2(!description(control).isEmpty(), qPrintable(control->objectName()));
    }
    for (int i = 0; i < 8; ++i)
        QVERIFY2(name(w->BtTAB(i)).endsWith(QStringLiteral(" %1 espace%2").arg(3 * i).arg(i ? "s" : "")),
                 qPrintable(name(w->BtTAB(i))));
}

void MainWindow::screenReadersHearPopupsByNameAndRowsByKind() {
    // Filled popups are heard by their name, their row as the value; a separator row is "séparateur", a
    // refused row says why.
    Sandbox box;
    box.writeFile("Gabarit/Cobol/Batch/F010-Lecture.txt", "READ");
    box.writeFile("Gabarit/Cobol/Batch/F020--------.txt", "");
    box.writeFile("Gabarit/Cobol/Batch/F030-Notes.doc", "x");
    box.writeFile("Gabarit/Cobol/Batch/F040-Zeta.txt", "WRITE");
    const auto filled = box.open();
    filled->show(); // the list lays its rows out for a reader once shown
    QVERIFY(QTest::qWaitForWindowExposed(filled.get()));
    for (const auto& [popup, name, value] :
         {std::tuple<QWidget*, QString, QString>{filled->BtCategorie(), "Catégorie", "Cobol"},
          std::tuple<QWidget*, QString, QString>{filled->BtLangage(), "Langage", "Batch"}}) {
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(popup);
        QCOMPARE(heard->text(QAccessible::Name), name);
        QCOMPARE(heard->text(QAccessible::Value), value);
        QCOMPARE(heard->role(), QAccessible::ComboBox);
        // AT-SPI carries no value text: a reader (Orca) takes a closed popup's value from its text.
        QAccessibleTextInterface* shown = heard->textInterface();
        QVERIFY(shown);
        QCOMPARE(shown->text(0, shown->characterCount()), value);
    }
    // Each row as a reader gets it, in the list's order (the column's heading apart): what is heard, why a
    // dimmed row cannot be chosen, and that it cannot (a dimmed row heard as enabled sends the user to a
    // row that does nothing).
    const QString refusal = filled->LbObjet()->rowIndex(2).data(Qt::ToolTipRole).toString();
    QVERIFY(!refusal.isEmpty());
    struct Heard {
        QString name;
        QString description;
        bool disabled;
    };
    const QList<Heard> expected{{QStringLiteral("Lecture"), QString(), false},
                                {QStringLiteral("séparateur"), QString(), true},
                                {QStringLiteral("Notes"), refusal, true},
                                {QStringLiteral("Zeta"), QString(), false}};
    QCOMPARE(filled->LbObjet()->rowCount(), expected.size());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(filled->LbObjet());
    QList<QAccessibleInterface*> rows;
    for (int i = 0; i < list->childCount(); ++i)
        if (list->child(i)->role() != QAccessible::ColumnHeader)
            rows.append(list->child(i));
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString row = QStringLiteral("row %1: ").arg(i);
        QCOMPARE(row + rows.at(i)->text(QAccessible::Name), row + expected.at(i).name);
        QCOMPARE(row + rows.at(i)->text(QAccessible::Description), row + expected.at(i).description);
        QCOMPARE(row + (rows.at(i)->state().disabled ? "disabled" : "enabled"),
                 row + (expected.at(i).disabled ? "disabled" : "enabled"));
    }
    // The chosen row is the list's focus child, heard as chosen, and numbered as Qt numbers a tree's rows
    // (the heading first): the view's own focus and selection events name rows by that number.
    filled->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(filled.get()));
    filled->LbObjet()->setFocus();
    QTRY_VERIFY(filled->LbObjet()->hasFocus());
    filled->LbObjet()->setListIndex(3);
    QAccessibleInterface* focused = list->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("Zeta"));
    QVERIFY(focused->state().selected);
    QVERIFY(focused->state().focused);
    QTreeWidget plain;
    plain.setColumnCount(1);
    for (const Heard& row : expected)
        plain.addTopLevelItem(new QTreeWidgetItem(QStringList{row.name}));
    plain.doItemsLayout(); // Qt's interface counts the rows laid out
    QAccessibleInterface* qts = QAccessible::queryAccessibleInterface(&plain);
    int zeta = -1;
    for (int i = 0; i < qts->childCount(); ++i)
        if (qts->child(i)->text(QAccessible::Name) == QStringLiteral("Zeta"))
            zeta = i;
    QVERIFY(zeta >= 0);
    QCOMPARE(list->indexOfChild(focused), zeta);
    QCOMPARE(list->child(zeta)->text(QAccessible::Name), QStringLiteral("Zeta"));
}

void MainWindow::columnNoticeIsAnnouncedWhenItChanges() {
    Sandbox box;
    box.writeFile("Gabarit/Cobol/Batch/F010-Long.txt", "       " + QByteArray(70, 'X') + "\r\n");
    box.writeFile("Gabarit/Cobol/Batch/F020-Long2.txt", "       " + QByteArray(70, 'Y') + "\r\n");
    box.writeFile("Gabarit/Cobol/Batch/F030-Court.txt", "       DISPLAY.\r\n");
    box.writeFile("Gabarit/Cobol/Batch/F040-Longs.txt",
                  ("       " + QByteArray(70, 'Z') + "\r\n").repeated(2));
    const auto cobol = box.open();
    cobol->show();
    QVERIFY(QTest::qWaitForWindowExposed(cobol.get()));
    QList<QObject*> announced;
    platform::setAnnounceHook([&](QWidget* source) { announced.append(source); });
    cobol->LbObjet()->setListIndex(0);
    QCOMPARE(cobol->ChDisplay()->notice(), QStringLiteral("1 ligne dépasse la colonne 72"));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first(), static_cast<QObject*>(cobol->ChDisplay()));
    // Orca speaks a notification as it shows, and not a label whose text changes away from the focus: the
    // strip is heard as a notification saying the notice, and each new notice shows it anew.
    auto* strip = cobol->ChDisplay()->findChild<QWidget*>(QStringLiteral("ChDisplayNotice"));
    QVERIFY(strip && strip->isVisible());
    struct ShowCount : QObject {
        int shows = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            shows += event->type() == QEvent::Show;
            return false;
        }
    } count;
    strip->installEventFilter(&count);
    // (row, the notice, announcements so far, showings of the strip since the first)
    const QList<std::tuple<int, QString, int, int>> steps{
        {1, QStringLiteral("1 ligne dépasse la colonne 72"), 1, 0}, // the same notice: nothing new to say
        {3, QStringLiteral("2 lignes dépassent la colonne 72"), 2, 1},
        {2, QString(), 2, 1},
        {0, QStringLiteral("1 ligne dépasse la colonne 72"), 3, 2},
    };
    for (const auto& [row, notice, announcements, shows] : steps) {
        cobol->LbObjet()->setListIndex(row);
        const QString step = QStringLiteral("row %1: ").arg(row);
        QCOMPARE(step + cobol->ChDisplay()->notice(), step + notice);
        QCOMPARE(step + QString::number(announced.size()), step + QString::number(announcements));
        QCOMPARE(step + QString::number(count.shows), step + QString::number(shows));
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(strip);
        QCOMPARE(heard->role(), QAccessible::Notification);
        QCOMPARE(step + heard->text(QAccessible::Name), step + notice);
    }
    platform::setAnnounceHook({});
}

void MainWindow::focusShowsOnTheCopyButtonAndTheList() {
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    for (QWidget* control : {static_cast<QWidget*>(w->BtCopier()), static_cast<QWidget*>(w->LbObjet())}) {
        w->BtCopier()->setEnabled(true);
        w->ChPrefCar()->setFocus();
        QTRY_VERIFY(!control->hasFocus());
        const QImage without = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        const QImage with = control->grab().toImage();
        QVERIFY2(with != without, qPrintable(control->objectName() + " looks the same with the focus"));
    }
}

void MainWindow::arrowsHomeAndEndMoveInRadioGroups() {
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QSignalSpy reshaped(w->BtTAB(1), &QAbstractButton::clicked);
    w->BtTAB(0)->setFocus();
    QTest::keyClick(w->BtTAB(0), Qt::Key_Down);
    QVERIFY(w->BtTAB(1)->isChecked());
    QVERIFY(w->BtTAB(1)->hasFocus());
    QCOMPARE(reshaped.count(), 1); // as a click: the template is shaped again
    QTest::keyClick(w->BtTAB(1), Qt::Key_End);
    QVERIFY(w->BtTAB(7)->isChecked());
    QTest::keyClick(w->BtTAB(7), Qt::Key_Down); // the last stays the last
    QVERIFY(w->BtTAB(7)->isChecked());
    QTest::keyClick(w->BtTAB(7), Qt::Key_Up);
    QVERIFY(w->BtTAB(6)->isChecked());
    QTest::keyClick(w->BtTAB(6), Qt::Key_Home);
    QVERIFY(w->BtTAB(0)->isChecked());
    QVERIFY(w->BtLF()->isChecked()); // the other group is left alone

    w->BtLF()->setFocus();
    QTest::keyClick(w->BtLF(), Qt::Key_Up);
    QVERIFY(w->BtCRLF()->isChecked());
    QTest::keyClick(w->BtCRLF(), Qt::Key_Home);
    QVERIFY(w->BtCR()->isChecked());
    QTest::keyClick(w->BtCR(), Qt::Key_End);
    QVERIFY(w->BtLF()->isChecked());
    QVERIFY(w->BtTAB(0)->isChecked());
}

void MainWindow::controlsGrowWithTheApplicationFont_data() {
    QTest::addColumn<int>("points");
    QTest::newRow("11 pt") << 11;
    QTest::newRow("12 pt") << 12;
}

// A desktop that sets a larger font for the whole application (as KDE's platform theme does): every
// control holds its text, and the window's minimum grows with them.
void MainWindow::controlsGrowWithTheApplicationFont() {
    QFETCH(int, points);
    w.reset();
    const QFont designFont = QApplication::font();
    QFont larger = designFont;
    larger.setPointSize(points);
    QApplication::setFont(larger);
    const auto restore = qScopeGuard([&designFont] { QApplication::setFont(designFont); });
    w = sandbox->open();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (const char* name : {"StaticText1", "BtCR", "BtCRLF", "BtLF", "BtCopier", "BtPrefCar", "BtTAB3"}) {
        auto* control = w->findChild<QWidget*>(name);
        QVERIFY2(control->width() >= control->sizeHint().width(), name);
        QVERIFY2(control->height() >= control->sizeHint().height(), name);
    }
    for (const char* name : {"ChPrefCar", "BtLangage", "BtCategorie"}) {
        auto* control = w->findChild<QWidget*>(name);
        QVERIFY2(control->height() >= control->sizeHint().height(), name);
    }
    // Nothing overlaps: the rows of the bottom stand one after the other, inside their boxes.
    QVERIFY(rectOf("StaticText1").right() < rectOf("BtTAB0").left());
    QVERIFY(rectOf("BtTAB7").right() < rectOf("BtPrefCar").left());
    QVERIFY(rectOf("ChPrefCar").right() < rectOf("GroupBox1").right());
    QVERIFY(rectOf("GroupBox1").right() < rectOf("GroupBox2").left());
    QVERIFY(rectOf("BtCR").right() < rectOf("BtCRLF").left());
    QVERIFY(rectOf("BtLF").right() < rectOf("GroupBox2").right());
    QVERIFY(rectOf("GroupBox2").right() < rectOf("BtCopier").left());
    QVERIFY(rectOf("BtCategorie").bottom() < rectOf("BtLangage").top());
    QVERIFY(rectOf("BtLangage").bottom() < rectOf("LbObjet").top());
    const QSize minimum = w->contentArea()->minimumSize();
    QVERIFY(minimum.width() > 684 && minimum.height() > 369);
    w->resize(10, 10);
    QTRY_COMPARE(w->contentArea()->size(), minimum);
    QVERIFY(rectOf("GroupBox2").right() < rectOf("BtCopier").left());
    w.reset();
}

QTEST_MAIN(MainWindow)
#include "tst_main_window.moc"
