#pragma once

#include <array>
#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "output/Choices.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {

class BtTAB;
class ObjectListBox;
class ColumnRuler;
class PopupMenu;
class TextDisplay;

inline constexpr QSize kDesignContentSize{722, 473};
inline constexpr QSize kMinimumContentSize{684, 369};

inline const QString kCobolRuler =
    QStringLiteral("....+.*A.1.B..+....2....+....3....+....4....+....5....+....6....+....7.");

// The edges a control keeps its distance to when the window is resized.
enum Lock { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8 };

// Where a control designed at `design` in a content area of `designSize` stands when the area is `size`:
// locked to both sides it stretches, to the far side only it moves, to neither it stays.
QRect lockedRect(const QRect& design, int locks, QSize designSize, QSize size);

// Which of a control's measures must hold its text at the user's font.
enum Fit { FitNone = 0, FitWidth = 1, FitHeight = 2, FitBoth = 3 };

// The point size the rectangles were drawn for; a larger application font makes the controls grow.
inline constexpr int kDesignFontPointSize = 9;

// The main window's content area: places its controls by their locks at every resize. A control inside a
// group box is placed by its offset in the box, with no lock.
class LockedArea : public QWidget {
public:
    explicit LockedArea(QWidget* parent = nullptr);
    void place(QWidget* control, const QRect& design, int locks, int fit = FitNone);

    // The design rectangles are the minimum: at a font larger than the design font each fitted control
    // needs its size hint, and the whole design (positions, sizes, the area's design and minimum size) is
    // stretched across and down by the largest need, so that nothing overlaps. At the design font (or a
    // smaller one) nothing moves.
    void fitToFont();
    QSize designSize() const { return scaled(QRect(QPoint(), kDesignContentSize)).size(); }
    QSizeF stretch() const { return stretch_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placed {
        QWidget* control;
        QRect design;
        int locks;
        int fit;
    };
    QRect scaled(const QRect& design) const;
    void placeAll(QSize size);
    QList<Placed> placed_;
    QSizeF stretch_{1, 1};
};

// The main window's controls, by the names the program gives them.
struct WCollerControls {
    ColumnRuler* tMargCobol = nullptr;
    ObjectListBox* LbObjet = nullptr;
    TextDisplay* ChDisplay = nullptr;
    QPushButton* BtCopier = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    std::array<ui::BtTAB*, output::kLevelCount> BtTAB{};
    QLabel* StaticText1 = nullptr;
    QCheckBox* BtPrefCar = nullptr;
    QLineEdit* ChPrefCar = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* BtCR = nullptr;
    QRadioButton* BtCRLF = nullptr;
    QRadioButton* BtLF = nullptr;
    QButtonGroup* indentGroup = nullptr; // the BtTAB members, the id of each its level
    QButtonGroup* endingGroup = nullptr; // one button per output::kLineEndings row, the id its LineEnding
    PopupMenu* BtLangage = nullptr;
    PopupMenu* BtCategorie = nullptr;
};

// Creates the controls in their design order, with their design-time state and the keyboard order.
WCollerControls buildMainWindowControls(LockedArea* area);

} // namespace ui
