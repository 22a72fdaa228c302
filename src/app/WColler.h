#pragma once

#include <optional>
#include <QMainWindow>

#include "output/Choices.h"
#include "output/CopyTransform.h"
#include "platform/PathWatcher.h"
#include "ui/MainWindowLayout.h"

class QAction;

namespace store {
class Library;
}

namespace ui {
class MenuBar1;
}

namespace app {

// What is in sight, to keep across a refill from the library: the names, and the shown template's title and
// identity (a rename or renumbering keeps it).
struct KeptChoice {
    QString category;
    QString language;
    QString objectFile;
    QString objectTitle;
    platform::FileIdentity objectIdentity;
};

// The main window. Its methods carry the program's work; each one gathers the controls' state, calls the
// rules of library/, output/ and settings/, and writes the controls back.
class WColler : public QMainWindow {
    Q_OBJECT
public:
    // The one main window, created (and opened) on first use.
    static WColler* instance();

    WColler();
    ~WColler() override;

    // State record.
    QString pCategorie;
    QString pLangage;
    bool pTopParamOK = false;
    // The text to copy, held once, in UTF-8 (half a QString's size): shaped, "<User>" filled, CR line
    // breaks, "<Recup />" still in place.
    QByteArray pTEXTEACOLLER;
    QString pInitCat;
    QString pInitLang;
    QString pInitCar;

    // Reads and shows one template of the listed language; false (display saying why, nothing to paste,
    // BtCopier disabled) when it cannot be read.
    bool mLectureGabarit(const QString& name);
    void mAlimListeBox();
    void mCopier();
    void mAlimListeCategorie();
    void mAlimLangage();
    void mPrefLanceur();
    void mPrefSauvegarde();
    void mPrefLecture();
    // Fills the popups and the list again from the library as it is now, keeping `kept` where it still
    // exists (the shown template found by its identity after a rename); says in the display what vanished.
    // Creates no folder.
    void refillKeeping(const KeptChoice& kept);
    // The choice in sight now.
    KeptChoice keptChoice() const;

    // Controls, by name.
    ui::ColumnRuler* tMargCobol() const { return c_.tMargCobol; }
    ui::ObjectListBox* LbObjet() const { return c_.LbObjet; }
    ui::TextDisplay* ChDisplay() const { return c_.ChDisplay; }
    QPushButton* BtCopier() const { return c_.BtCopier; }
    QGroupBox* GroupBox1() const { return c_.GroupBox1; }
    ui::BtTAB* BtTAB(int index) const { return c_.BtTAB.at(index); }
    QLabel* StaticText1() const { return c_.StaticText1; }
    QCheckBox* BtPrefCar() const { return c_.BtPrefCar; }
    QLineEdit* ChPrefCar() const { return c_.ChPrefCar; }
    QGroupBox* GroupBox2() const { return c_.GroupBox2; }
    QRadioButton* BtCR() const { return c_.BtCR; }
    QRadioButton* BtCRLF() const { return c_.BtCRLF; }
    QRadioButton* BtLF() const { return c_.BtLF; }
    ui::PopupMenu* BtLangage() const { return c_.BtLangage; }
    ui::PopupMenu* BtCategorie() const { return c_.BtCategorie; }
    ui::LockedArea* contentArea() const { return area_; }

    ui::MenuBar1* MenuBar1() const { return menuBar_; }
    QAction* MnParam() const;

    // Handlers.
    void LbObjet_Open();
    void LbObjet_Change();
    void LbObjet_DoubleClick();
    void BtCopier_Action();
    void BtTAB_Action(int index);
    void BtPrefCar_Action();
    void ChPrefCar_TextChange();
    void BtLangage_Open();
    void BtLangage_Change();
    void BtCategorie_Open();
    void BtCategorie_Change();
    void Event_Open();
    void Event_Close();
    void Event_MouseMove(int x, int y);
    void Event_EnableMenuItems();
    bool _MnParam_Action();
    bool _MnPPapier_Action();

    // The copy button's caption follows the Option (Alt) key.
    void followOptionKey(bool down);
    // The copy mode: the merge while Alt is held in this window, shown by the caption.
    bool mergeMode() const { return mergeMode_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireEvents();
    void reshape();
    void copyToClipboard(bool merge);
    QString shapingHead() const;
    store::Library library() const;
    bool isFrontWindow() const;
    output::LineEnding lineEnding() const;
    void setLineEnding(output::LineEnding ending);
    void readWindowState();
    void writeWindowState() const;
    void showCategoryLook(bool cobol);
    void showColumnFaults(const QString& toPaste, qsizetype headLength);
    void showVanished(const QString& text);
    void copyFromObjectList();

    void setMergeMode(bool merge);
    void keyboardMayHaveMoved();

    // The chosen indentation level and line ending, kept as the button groups report them; the prefix box
    // and characters as their controls report them; the copy mode, shown by the copy button's caption.
    int indentLevel_ = 0;
    output::LineEnding lineEnding_ = output::LineEnding::CRLF;
    bool prefixOn_ = false;
    QString prefix_;
    bool mergeMode_ = false;
    // While the library is followed: no folder is created, and the language to keep, if any.
    bool following_ = false;
    std::optional<QString> keptLanguage_;
    bool themeIconAsked_ = false; // the icon theme is looked through after the first paint

    ui::MenuBar1* menuBar_;
    ui::LockedArea* area_;
    ui::WCollerControls c_;
    // What the preferences held at opening: kept at closing for a popup with nothing selected.
    QString rememberedCategory_;
    QString rememberedLanguage_;
    QString shownTemplate_; // folder and name of the template in the display, to keep its view on reshape
};

} // namespace app
