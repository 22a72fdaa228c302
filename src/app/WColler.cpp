#include "app/WColler.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

#include "app/LibraryFollower.h"
#include "library/LibraryFolders.h"
#include "library/ObjectNames.h"
#include "library/SelectorRows.h"
#include "library/ShapedTemplate.h"
#include "library/TemplateText.h"
#include "output/CopyTransform.h"
#include "output/Shaping.h"
#include "platform/AppFolder.h"
#include "platform/Clipboard.h"
#include "platform/ConfigFolder.h"
#include "platform/FolderEntries.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/OptionKey.h"
#include "platform/TextFiles.h"
#include "settings/Preferences.h"
#include "settings/ShellPath.h"
#include "store/Library.h"
#include "ui/ColumnRuler.h"
#include "ui/Controls.h"
#include "ui/MenuBar1.h"
#include "ui/TextDisplay.h"
#include "ui/WPPapier.h"
#include "Version.h"

namespace app {

namespace {
WColler* theWindow = nullptr;
QString longVersionText() {
    return QString::fromUtf8(kLongVersion);
}
} // namespace

WColler* WColler::instance() {
    if (!theWindow)
        new WColler;
    return theWindow;
}

WColler::WColler()
    : menuBar_(new ui::MenuBar1(this))
    , area_(new ui::LockedArea(this)) {
    theWindow = this;
    setObjectName(QStringLiteral("WColler"));
    setWindowTitle(QStringLiteral("Quipstack"));
    setMenuBar(menuBar_);
    setCentralWidget(area_);
    const int menuHeight = menuBar_->isNativeMenuBar() ? 0 : menuBar_->sizeHint().height();
    resize(ui::kDesignContentSize + QSize(0, menuHeight));

    c_ = ui::buildMainWindowControls(area_);
    wireEvents();

    LbObjet_Open();
    BtLangage_Open();
    BtCategorie_Open();
    Event_Open();
    new LibraryFollower(this); // the library as it changes while the window runs
}

WColler::~WColler() {
    qApp->removeEventFilter(this);
    if (theWindow == this)
        theWindow = nullptr;
}

QAction* WColler::MnParam() const {
    return menuBar_->item(QStringLiteral("MnParam"));
}

void WColler::wireEvents() {
    connect(LbObjet(), &ui::ObjectListBox::change, this, &WColler::LbObjet_Change);
    connect(LbObjet(), &ui::ObjectListBox::doubleClick, this, &WColler::LbObjet_DoubleClick);
    connect(LbObjet()->header(), &QHeaderView::sectionClicked, this, &WColler::LbObjet_SortColumn);
    connect(BtCopier(), &QPushButton::clicked, this, &WColler::BtCopier_Action);
    for (int i = 0; i < output::kLevelCount; ++i)
        connect(BtTAB(i), &QRadioButton::clicked, this, [this, i] { BtTAB_Action(i); });
    connect(BtPrefCar(), &QCheckBox::toggled, this, &WColler::BtPrefCar_Action);
    connect(ChPrefCar(), &QLineEdit::textChanged, this, &WColler::ChPrefCar_TextChange);
    connect(BtLangage(), &ui::PopupMenu::change, this, &WColler::BtLangage_Change);
    connect(BtCategorie(), &ui::PopupMenu::change, this, &WColler::BtCategorie_Change);
    connect(menuBar_->FichierMenu(), &QMenu::aboutToShow, this, &WColler::Event_EnableMenuItems);
    connect(MnParam(), &QAction::triggered, this, &WColler::_MnParam_Action);
    connect(menuBar_->item(QStringLiteral("MnPPapier")), &QAction::triggered, this,
            &WColler::_MnPPapier_Action);
    // Pointer moves over child controls never reach the window itself: watch the whole application.
    qApp->installEventFilter(this);
}

// ---- Start-up and ending

void WColler::Event_Open() {
    BtCR()->setChecked(true);
    platform::removeStaleTemporaryFiles(platform::configFolder(),
                                        {settings::kPreferencesFileName, settings::kLauncherFileName});
    mPrefLecture();
    mAlimListeCategorie();
    mPrefLanceur();
    setWindowTitle(longVersionText());
    pTopParamOK =
        platform::exists(platform::childPath(platform::applicationFolder(), library::kCompanionName));
    Event_EnableMenuItems();
}

void WColler::Event_Close() {
    mPrefSauvegarde();
}

void WColler::closeEvent(QCloseEvent* event) {
    Event_Close();
    event->accept();
}

// ---- Library folders and selectors

store::Library WColler::library() const {
    return store::Library(store::defaultLibraryRoot());
}

namespace {
void addRows(ui::PopupMenu* popup, const QStringList& names) {
    for (const QString& name : names)
        popup->addRow(name);
}
} // namespace

void WColler::mAlimListeCategorie() {
    const store::Library lib = library();
    if (!lib.prepareRoot()) {
        BtCategorie()->deleteAllRows();
        BtLangage()->deleteAllRows();
        LbObjet()->deleteAllRows();
        LbObjet()->setHeading(QString());
        return;
    }
    BtCategorie()->setListIndex(-1);
    BtCategorie()->deleteAllRows();
    BtLangage()->deleteAllRows();
    pCategorie.clear();
    const library::SelectorRows rows = lib.categories(pInitCat, true);
    addRows(BtCategorie(), rows.names);
    if (!rows.names.isEmpty())
        pCategorie = rows.names.first();
    // The remembered language belongs to the remembered category: the fill of row 0 may restore it only
    // when row 0 is that category, so pInitCat is used up just before that category is selected.
    if (rows.rememberedRow == 0)
        pInitCat.clear();
    if (BtCategorie()->rowCount() > 0)
        BtCategorie()->setListIndex(0);
    if (rows.rememberedRow >= 0) {
        pInitCat.clear();
        BtCategorie()->setListIndex(rows.rememberedRow);
    }
}

void WColler::mAlimLangage() {
    const int selected = BtCategorie()->listIndex();
    if (selected < 0) {
        BtLangage()->deleteAllRows();
        LbObjet()->deleteAllRows();
        LbObjet()->setHeading(QString());
        return;
    }
    pCategorie = BtCategorie()->rowText(selected);
    tMargCobol()->setVisible(library::wantsCobolRuler(pCategorie));

    const store::Library lib = library();
    lib.prepareCategory(pCategorie);

    BtLangage()->setListIndex(-1);
    BtLangage()->deleteAllRows();
    pLangage.clear();
    const library::SelectorRows rows = lib.languages(pCategorie, pInitLang, pInitCat.isEmpty());
    addRows(BtLangage(), rows.names);
    if (!rows.names.isEmpty())
        pLangage = rows.names.first();
    if (rows.rememberedRow >= 0)
        pInitLang.clear();
    if (BtLangage()->rowCount() > 0)
        BtLangage()->setListIndex(0);
    if (rows.rememberedRow >= 0)
        BtLangage()->setListIndex(rows.rememberedRow);
}

void WColler::BtCategorie_Open() {
    if (BtCategorie()->rowCount() > 0)
        BtCategorie()->setListIndex(0);
}

void WColler::BtLangage_Open() {
    if (BtLangage()->rowCount() > 0)
        BtLangage()->setListIndex(0);
}

void WColler::BtCategorie_Change() {
    mAlimLangage();
}

// ---- Object list

void WColler::LbObjet_Open() {
    LbObjet()->setHeading(QString());
    mAlimListeBox();
}

void WColler::BtLangage_Change() {
    mAlimListeBox();
}

bool WColler::LbObjet_SortColumn(int) {
    return true;
}

void WColler::mAlimListeBox() {
    const int category = BtCategorie()->listIndex();
    const int language = BtLangage()->listIndex();
    if (category < 0 || language < 0) {
        LbObjet()->setHeading(QString());
        LbObjet()->deleteAllRows();
        return;
    }
    pCategorie = BtCategorie()->rowText(category);
    pLangage = BtLangage()->rowText(language);
    LbObjet()->deleteAllRows();
    LbObjet()->setHeading(QString());
    const store::ObjectListing listing = library().objects(pCategorie, pLangage);
    if (!listing.listed)
        return;
    LbObjet()->setHeading(pCategorie + QLatin1String(" - ") + pLangage);
    LbObjet()->addRows(listing.rows);
}

// ---- Template reader and shaping

bool WColler::mLectureGabarit(const QString& name) {
    setWindowTitle(longVersionText());
    const store::TemplateRead read = library().read(pCategorie, pLangage, name, shapingHead());
    if (!read.ok()) {
        if (read.failure == store::ReadFailure::NoLanguageFolder)
            platform::showMessage(this, QStringLiteral("Gabarit non trouvé !"));
        // Nothing of an earlier template may stay ready to paste: the display says why instead.
        pTEXTEACOLLER.clear();
        ChDisplay()->showText(store::readFailureText(read.failure));
        BtCopier()->setEnabled(false);
        return false;
    }
    pTEXTEACOLLER = read.text.toPaste;
    ChDisplay()->showText(library::withRecupShown(read.text.shaped));
    setWindowTitle(library::windowTitleAfterReading(longVersionText(), name));
    return true;
}

QString WColler::shapingHead() const {
    int level = 0; // the last member that is on
    for (int i = 0; i < output::kLevelCount; ++i)
        if (BtTAB(i)->isChecked())
            level = i;
    return output::lineHead(level, BtPrefCar()->isChecked(), ChPrefCar()->text());
}

QString WColler::mPaletAjouteTexte(const QString& text) const {
    return output::prependToEveryLine(text, shapingHead());
}

void WColler::LbObjet_Change() {
    const int row = LbObjet()->listIndex();
    if (row > -1) {
        BtCopier()->setEnabled(mLectureGabarit(LbObjet()->rowFileName(row)));
    } else {
        ChDisplay()->clear();
        BtCopier()->setEnabled(false);
    }
}

void WColler::reshape() {
    const int row = LbObjet()->listIndex();
    if (row > -1)
        BtCopier()->setEnabled(mLectureGabarit(LbObjet()->rowFileName(row)));
    else
        ChDisplay()->clear();
}

void WColler::BtTAB_Action(int) {
    reshape();
}
void WColler::BtPrefCar_Action() {
    reshape();
}
void WColler::ChPrefCar_TextChange() {
    reshape();
}

// ---- Copy

void WColler::mCopier() {
    copyToClipboard(output::isMergeCaption(BtCopier()->text()));
}

void WColler::copyToClipboard(bool merge) {
    const QString former = platform::clipboardText().value_or(QString());
    const output::LineEnding ending = BtCRLF()->isChecked() ? output::LineEnding::CRLF
                                      : BtLF()->isChecked() ? output::LineEnding::LF
                                                            : output::LineEnding::CR;
    platform::setClipboardText(output::clipboardTextFor(pTEXTEACOLLER, ending, merge, former));
}

void WColler::BtCopier_Action() {
    mCopier();
}

void WColler::LbObjet_DoubleClick() {
    const int row = LbObjet()->listIndex();
    if (row > -1) {
        const bool read = mLectureGabarit(LbObjet()->rowFileName(row));
        BtCopier()->setEnabled(read);
        if (!read)
            return; // a template that cannot be read copies nothing
    } else {
        ChDisplay()->clear();
    }
    mCopier();
}

void WColler::keyPressEvent(QKeyEvent* event) {
    // A default button does nothing outside dialogs: Return and Enter press it from any control.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (BtCopier()->isEnabled())
            BtCopier()->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void WColler::Event_MouseMove(int, int) {
    const bool option = platform::optionKeyDown();
    const QString caption = BtCopier()->text();
    if (option && caption.compare(output::kPlainCaption, Qt::CaseInsensitive) == 0)
        BtCopier()->setText(output::kMergeCaption);
    if (!option && caption.compare(output::kMergeCaption, Qt::CaseInsensitive) == 0)
        BtCopier()->setText(output::kPlainCaption);
}

bool WColler::eventFilter(QObject* watched, QEvent* event) {
    // The window's QWindow sees every pointer move over the window and its controls; the widget that
    // gets the same move afterwards is not asked again (reading the keyboard state is a round trip to the
    // display server).
    if (event->type() == QEvent::MouseMove && watched == windowHandle()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        Event_MouseMove(at.x(), at.y());
    }
    // Ctrl+Return and Ctrl+Enter copy in the merge mode whatever the caption (many window managers take
    // Alt with the pointer for themselves). Caught before the control with the focus sees them: a push
    // button with the focus would click itself on any Return. Popups are windows of their own.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            if (BtCopier()->isEnabled())
                copyToClipboard(true);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Preferences and launcher file

void WColler::mPrefLecture() {
    pInitCat.clear();
    pInitLang.clear();
    const QString path = platform::configFilePath(settings::kPreferencesFileName, false);
    if (path.isEmpty())
        return;
    const std::optional<QByteArray> content = platform::readWholeFile(path);
    if (!content)
        return;
    const settings::Preferences prefs = settings::parsePreferences(settings::preferencesText(*content));
    if (prefs.category)
        pInitCat = *prefs.category;
    if (prefs.language)
        pInitLang = *prefs.language;
    if (prefs.prefix) {
        pInitCar = *prefs.prefix;
        ChPrefCar()->setText(pInitCar);
    }
}

void WColler::mPrefSauvegarde() {
    const QString path = platform::configFilePath(settings::kPreferencesFileName, true);
    if (path.isEmpty())
        return;
    const int category = BtCategorie()->listIndex();
    const int language = BtLangage()->listIndex();
    const QString text = settings::formatPreferences(
        category < 0 ? QString() : BtCategorie()->rowText(category),
        language < 0 ? QString() : BtLangage()->rowText(language), ChPrefCar()->text());
    platform::writeWholeFile(path, text.toUtf8());
}

void WColler::mPrefLanceur() {
    const QString folder = platform::applicationFolder();
    const QString path =
        folder.isEmpty() ? QString() : platform::configFilePath(settings::kLauncherFileName, true);
    if (path.isEmpty())
        return;
    platform::writeWholeFile(path, QFile::encodeName(settings::shellQuoted(folder)));
}

// ---- Menus

bool WColler::isFrontWindow() const {
    const QWidget* active = QApplication::activeWindow();
    return !active || active == this;
}

void WColler::Event_EnableMenuItems() {
    if (pTopParamOK)
        MnParam()->setEnabled(true);
}

bool WColler::_MnParam_Action() {
    if (isFrontWindow()) {
        const QString companion = platform::childPath(platform::applicationFolder(), library::kCompanionName);
        if (platform::exists(companion))
            platform::launchApplication(companion);
    }
    return true;
}

bool WColler::_MnPPapier_Action() {
    if (isFrontWindow()) {
        // A hidden main window's menu bar gives no shortcuts: the viewer carries "Quitter" too, so Ctrl+Q
        // still quits once only the viewer is left.
        ui::WPPapier::showViewer()->addAction(menuBar_->item(QStringLiteral("FileQuit")));
    }
    return true;
}

} // namespace app
