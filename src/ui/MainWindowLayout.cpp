/*
 * Lays out the main window's controls on a content area that re-places them at every resize, and
 * creates those controls with their design rectangles, starting states and keyboard order.
 * buildMainWindowControls creates each control and hands it to LockedArea::place, which records
 * its design rectangle, locks and fit and positions it at once. fitToFont runs last: it derives a
 * stretch from the fitted controls' size hints and re-places everything. After that, each resize
 * recomputes every geometry from the recorded design rectangles, so a geometry set elsewhere on a
 * placed control lasts only until the next resize.
 */
#include "ui/MainWindowLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <limits>
#include <QtMath>

#include "ui/ColumnRuler.h"
#include "ui/ControlDescriptions.h"
#include "ui/Controls.h"
#include "ui/MonoFont.h"
#include "ui/RadioTabStop.h"
#include "ui/TextDisplay.h"

namespace ui {

// dx and dy are the area's growth over the design size, and may be negative. Example: an area of
// 800×500 against a design of 722×473 gives dx 78 and dy 27; the copy button {599, 432, 103, 20},
// locked right and bottom, moves to left 677 and top 459, while the display {245, 20, 457, 392},
// locked on all four sides, becomes 535 wide and 419 high.
QRect lockedRect(const QRect& design, int locks, QSize designSize, QSize size) {
    const int dx = size.width() - designSize.width();
    const int dy = size.height() - designSize.height();
    QRect r = design;
    // Locked left only, or to neither side, the rectangle keeps its design x and width.
    if ((locks & LockLeft) && (locks & LockRight))
        r.setWidth(design.width() + dx);
    else if (locks & LockRight)
        r.moveLeft(design.left() + dx);
    if ((locks & LockTop) && (locks & LockBottom))
        r.setHeight(design.height() + dy);
    else if (locks & LockBottom)
        r.moveTop(design.top() + dy);
    return r;
}

LockedArea::LockedArea(QWidget* parent)
    : QWidget(parent) {
    // The minimum is set before the first resize; fitToFont later replaces it with the stretched
    // minimum.
    setMinimumSize(kMinimumContentSize);
    resize(kDesignContentSize);
    setMaximumSize(32000, 32000);
}

// The record is what placeAll and fitToFont read later; placing the same control twice records it
// twice.
void LockedArea::place(QWidget* control, const QRect& design, int locks, int fit) {
    placed_.append({control, design, locks, fit});
    control->setGeometry(lockedRect(scaled(design), locks, designSize(), size()));
}

// Positions are rounded and sizes rounded up, so a stretched control is never narrower than its
// design width times the stretch. Example at a stretch of 1.1 by 1: {599, 432, 103, 20} becomes
// {659, 432, 114, 20}.
QRect LockedArea::scaled(const QRect& design) const {
    if (stretch_ == QSizeF(1, 1))
        return design;
    const qreal sx = stretch_.width();
    const qreal sy = stretch_.height();
    return QRect(qRound(design.x() * sx), qRound(design.y() * sy), qCeil(design.width() * sx),
                 qCeil(design.height() * sy));
}

// The size is passed in because resizeEvent places by the event's new size.
void LockedArea::placeAll(QSize size) {
    for (const Placed& p : std::as_const(placed_))
        p.control->setGeometry(lockedRect(scaled(p.design), p.locks, designSize(), size));
}

// Starting from 1 on each call means a font brought back to the design size or below restores the
// drawn rectangles. Example: a fitted button drawn 103 wide whose hint asks 124 gives sx = 124 /
// 103 ≈ 1.204, and the largest such ratio wins.
void LockedArea::fitToFont() {
    qreal sx = 1;
    qreal sy = 1;
    // At the design font the rectangles stand as drawn, even where a style would like a few pixels more.
    if (font().pointSizeF() > kDesignFontPointSize) {
        for (const Placed& p : std::as_const(placed_)) {
            const QSize hint = p.control->sizeHint();
            if (p.fit & FitWidth)
                sx = std::max(sx, qreal(hint.width()) / p.design.width());
            if (p.fit & FitHeight)
                sy = std::max(sy, qreal(hint.height()) / p.design.height());
        }
    }
    // The stretch is stored before the minimum and designSize are derived, since both go through
    // scaled.
    stretch_ = QSizeF(sx, sy);
    setMinimumSize(scaled(QRect(QPoint(), kMinimumContentSize)).size());
    // The area only grows to the stretched design size; a current size already larger is kept.
    resize(size().expandedTo(designSize()));
    placeAll(size());
}

void LockedArea::resizeEvent(QResizeEvent* event) {
    placeAll(event->size());
}

namespace {

// Inside a group box a control keeps its offset; the boxes never change size.
template <typename W> W* inBox(LockedArea* area, W* control, const QRect& offset, int fit = FitNone) {
    // With no lock, lockedRect leaves the rectangle as scaled. The control's parent is the group
    // box, so the rectangle is an offset inside the box.
    area->place(control, offset, 0, fit);
    return control;
}

// Keeps the ruler's columns over the display's, wherever scrolling and zoom put them. The display only
// tells where its columns are; the two stand side by side in the same area.
void rulerFollowsDisplay(ColumnRuler* ruler, TextDisplay* display) {
    // dx turns an x in the display's coordinates into one in the ruler's, since both are children
    // of the same area.
    const auto follow = [ruler, display](const ColumnPlacement& placement) {
        const int dx = display->x() - ruler->x();
        ruler->follow(placement.firstColumnX + dx, placement.textRight + dx, placement.font);
    };
    QObject::connect(display, &TextDisplay::columnsMoved, ruler, follow);
    // The first call aligns the ruler before the display has emitted columnsMoved.
    follow(display->columnPlacement());
}

} // namespace

WCollerControls buildMainWindowControls(LockedArea* area) {
    WCollerControls c;
    const QFont mono = monospacedFont();

    c.tMargCobol = new ColumnRuler(kCobolRuler, area);
    c.tMargCobol->setObjectName(QStringLiteral("tMargCobol"));
    c.tMargCobol->setFont(mono);
    c.tMargCobol->hide();
    area->place(c.tMargCobol, {249, 2, 453, 17}, LockLeft | LockTop | LockRight);

    c.LbObjet = new ObjectListBox(area);
    c.LbObjet->setObjectName(QStringLiteral("LbObjet"));
    area->place(c.LbObjet, {20, 84, 213, 328}, LockLeft | LockTop | LockBottom);

    c.ChDisplay = new TextDisplay(TextDisplay::Lines::Unwrapped, area);
    c.ChDisplay->setObjectName(QStringLiteral("ChDisplay"));
    c.ChDisplay->setTextFont(mono);
    // Column 1 stands where the ruler begins, 4 points in from the display's left edge.
    c.ChDisplay->setTextInset(249 - 245);
    // The face grows with the application's font (ui/MonoFont): the window grows so that 72 columns
    // still fit beside the list.
    c.ChDisplay->setHintColumns(72);
    // FitWidth lets the display's size hint, sized for its hint columns, widen the whole design at
    // a larger font.
    area->place(c.ChDisplay, {245, 20, 457, 392}, LockLeft | LockTop | LockRight | LockBottom, FitWidth);
    rulerFollowsDisplay(c.tMargCobol, c.ChDisplay);

    c.BtCopier = new CopyButton(QStringLiteral("Copier"), area);
    c.BtCopier->setObjectName(QStringLiteral("BtCopier"));
    c.BtCopier->setDefault(true);
    // The copy button starts disabled.
    c.BtCopier->setEnabled(false);
    area->place(c.BtCopier, {599, 432, 103, 20}, LockRight | LockBottom, FitBoth);

    c.GroupBox1 = new QGroupBox(area);
    c.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    area->place(c.GroupBox1, {20, 424, 332, 36}, LockLeft | LockBottom);

    c.indentGroup = new QButtonGroup(c.GroupBox1);
    // Members are created from the last index down. Each stands at x = 75 + 22 × i (index 0 at 75,
    // index 1 at 97), and its group id is its index.
    for (int i = output::kLevelCount - 1; i >= 0; --i) {
        auto* member = inBox(area, new BtTAB(i, c.GroupBox1), {75 + 22 * i, 7, 21, 20}, FitBoth);
        member->setObjectName(QStringLiteral("BtTAB%1").arg(i));
        c.BtTAB[i] = member;
        c.indentGroup->addButton(member, i);
    }
    // The first indentation level is the one checked at start.
    c.BtTAB[0]->setChecked(true);

    c.StaticText1 =
        inBox(area, new QLabel(QStringLiteral("Indent. :"), c.GroupBox1), {9, 7, 57, 21}, FitBoth);
    c.StaticText1->setObjectName(QStringLiteral("StaticText1"));
    c.StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    c.BtPrefCar = inBox(area, new QCheckBox(c.GroupBox1), {263, 7, 21, 20}, FitBoth);
    c.BtPrefCar->setObjectName(QStringLiteral("BtPrefCar"));

    c.ChPrefCar = inBox(area, new QLineEdit(QStringLiteral(")"), c.GroupBox1), {286, 7, 35, 22}, FitHeight);
    c.ChPrefCar->setObjectName(QStringLiteral("ChPrefCar"));
    c.ChPrefCar->setAlignment(Qt::AlignCenter);
    c.ChPrefCar->setAttribute(Qt::WA_MacShowFocusRect, false);
    c.ChPrefCar->setMaxLength(std::numeric_limits<int>::max()); // Qt's default stops at 32,767

    c.GroupBox2 = new QGroupBox(area);
    c.GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    area->place(c.GroupBox2, {364, 424, 183, 36}, LockLeft | LockBottom);

    // One button per line ending of the table, in its order, in these rectangles.
    constexpr QRect kEndingRects[] = {{9, 7, 47, 20}, {58, 7, 68, 20}, {130, 7, 47, 20}};
    // The table and the rectangles must stay the same length, or kEndingRects[i] would read past
    // its end.
    static_assert(std::size(kEndingRects) == std::size(output::kLineEndings), "a rectangle per line ending");
    c.endingGroup = new QButtonGroup(c.GroupBox2);
    QList<QAbstractButton*> endingButtons;
    for (qsizetype i = 0; i < qsizetype(std::size(output::kLineEndings)); ++i) {
        const output::LineEndingChoice& ending = output::kLineEndings[i];
        auto* button =
            inBox(area, new QRadioButton(QString(ending.caption), c.GroupBox2), kEndingRects[i], FitBoth);
        // The object name is "Bt" and the caption without its '+' signs; for example, a caption
        // "A+B" gives "BtAB".
        button->setObjectName(QLatin1String("Bt") + QString(ending.caption).remove(u'+'));
        c.endingGroup->addButton(button, int(ending.value));
        endingButtons.append(button);
    }
    // The three buttons are found by group id, which is the ending's LineEnding value, so these
    // lookups do not depend on the table's order.
    c.BtCR = qobject_cast<QRadioButton*>(c.endingGroup->button(int(output::LineEnding::CR)));
    c.BtCRLF = qobject_cast<QRadioButton*>(c.endingGroup->button(int(output::LineEnding::CRLF)));
    c.BtLF = qobject_cast<QRadioButton*>(c.endingGroup->button(int(output::LineEnding::LF)));
    c.BtCRLF->setChecked(true);

    c.BtLangage = new PopupMenu(area);
    c.BtLangage->setObjectName(QStringLiteral("BtLangage"));
    // Locked to no edge, the two menus keep their design place at the top left. The category menu
    // stands above the language menu although it is created after it.
    area->place(c.BtLangage, {20, 52, 213, 20}, 0, FitHeight);

    c.BtCategorie = new PopupMenu(area);
    c.BtCategorie->setObjectName(QStringLiteral("BtCategorie"));
    area->place(c.BtCategorie, {20, 20, 213, 20}, 0, FitHeight);

    // The Tab key goes from the list to the display and the copy button, then through the
    // indentation levels from the highest down, the prefix box and its field, the endings in table
    // order, and last the two menus.
    QList<QWidget*> keyboardOrder = {
        c.LbObjet,  c.ChDisplay, c.BtCopier, c.BtTAB[7], c.BtTAB[6],  c.BtTAB[5],  c.BtTAB[4],
        c.BtTAB[3], c.BtTAB[2],  c.BtTAB[1], c.BtTAB[0], c.BtPrefCar, c.ChPrefCar,
    };
    for (QAbstractButton* button : std::as_const(endingButtons))
        keyboardOrder.append(button);
    keyboardOrder += {c.BtLangage, c.BtCategorie};
    // Each call links one control to the next, so the chain follows the list exactly.
    for (qsizetype i = 1; i < keyboardOrder.size(); ++i)
        QWidget::setTabOrder(keyboardOrder[i - 1], keyboardOrder[i]);
    keepCheckedMemberAsTabStop({c.BtTAB.cbegin(), c.BtTAB.cend()});
    keepCheckedMemberAsTabStop(endingButtons);
    describeControls(c);
    // fitToFont runs after every control has been placed, so each fitted control's size hint
    // counts toward the stretch.
    area->fitToFont();
    return c;
}

} // namespace ui
