#include "app/WColler.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/LibraryFollower.h"
#include "library/LibraryFolders.h"
#include "library/ObjectNames.h"
#include "library/SelectorRows.h"
#include "library/ShapedTemplate.h"
#include "library/TemplateText.h"
#include "output/CobolColumns.h"
#include "output/CopyTransform.h"
#include "output/Shaping.h"
#include "platform/ActivationToken.h"
#include "platform/AppFolder.h"
#include "platform/Clipboard.h"
#include "platform/ConfigFolder.h"
#include "platform/FolderEntries.h"
#include "platform/Launcher.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/OptionKey.h"
#include "platform/StartUp.h"
#include "platform/TextFiles.h"
#include "settings/Preferences.h"
#include "settings/ShellPath.h"
#include "settings/WindowState.h"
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
// The drawings built into the program, up to `largest` pixels. The window starts with the sizes a title bar
// and a panel use; once it is painted, the installed theme's icon replaces them, or the drawings in every
// size do (task switchers show the large ones). Looking through the icon themes costs about a tenth of the
// start-up, decoding the 128 and 256 pixel drawings another twentieth and a third of a megabyte.
QIcon builtInIcon(int largest) {
    QIcon builtIn;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        if (size <= largest)
            builtIn.addFile(QStringLiteral(":/icons/%1/fr.velmo.Quipstack.png").arg(size), QSize(size, size));
    }
    return builtIn;
}
constexpr int kFirstIconSize = 64;
constexpr int kLargestIconSize = 256;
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
    setWindowIcon(builtInIcon(kFirstIconSize));
    setMenuBar(menuBar_);
    setCentralWidget(area_);
    c_ = ui::buildMainWindowControls(area_);
    prefixOn_ = BtPrefCar()->isChecked();
    prefix_ = ChPrefCar()->text();
    const int menuHeight = menuBar_->isNativeMenuBar() ? 0 : menuBar_->sizeHint().height();
    resize(area_->designSize() + QSize(0, menuHeight));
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
    connect(BtCopier(), &QPushButton::clicked, this, &WColler::BtCopier_Action);
    // The chosen indentation and line ending are the window's state: each group says which member is on,
    // by its id, also when the program sets one; a click by the user reshapes.
    connect(c_.indentGroup, &QButtonGroup::idToggled, this, [this](int level, bool on) {
        if (on)
            indentLevel_ = level;
    });
    connect(c_.indentGroup, &QButtonGroup::idClicked, this, &WColler::BtTAB_Action);
    connect(c_.endingGroup, &QButtonGroup::idToggled, this, [this](int ending, bool on) {
        if (on)
            lineEnding_ = output::LineEnding(ending);
    });
    connect(BtPrefCar(), &QCheckBox::toggled, this, [this](bool on) {
        prefixOn_ = on;
        BtPrefCar_Action();
    });
    connect(ChPrefCar(), &QLineEdit::textChanged, this, [this](const QString& text) {
        prefix_ = text;
        ChPrefCar_TextChange();
    });
    connect(BtLangage(), &ui::PopupMenu::change, this, &WColler::BtLangage_Change);
    connect(BtCategorie(), &ui::PopupMenu::change, this, &WColler::BtCategorie_Change);
    connect(menuBar_->FichierMenu(), &QMenu::aboutToShow, this, &WColler::Event_EnableMenuItems);
    connect(MnParam(), &QAction::triggered, this, &WColler::_MnParam_Action);
    connect(menuBar_->item(QStringLiteral("MnPPapier")), &QAction::triggered, this,
            &WColler::_MnPPapier_Action);
    connect(menuBar_, &ui::MenuBar1::copyFromObjectList, this, &WColler::copyFromObjectList);
    connect(LbObjet(), &ui::ObjectListBox::copyRequested, this, &WColler::copyFromObjectList);
    // Pointer moves over child controls never reach the window itself: watch the whole application.
    qApp->installEventFilter(this);
}

// ---- Start-up and ending

void WColler::Event_Open() {
    platform::removeStaleTemporaryFiles(
        platform::configFolder(),
        {settings::kPreferencesFileName, settings::kLauncherFileName, settings::kWindowStateFileName});
    // The line ending starts on the platform's own (CR breaks pasted code on Linux), then on the user's
    // last choice; zoom, size and place come back too.
    readWindowState();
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
    writeWindowState();
}

output::LineEnding WColler::lineEnding() const {
    return lineEnding_;
}

void WColler::setLineEnding(output::LineEnding ending) {
    // The group's toggled signal keeps lineEnding_ in step.
    c_.endingGroup->button(int(ending))->setChecked(true);
}

void WColler::readWindowState() {
    const QString path = platform::configFilePath(settings::kWindowStateFileName, false);
    const std::optional<QByteArray> content = path.isEmpty() ? std::nullopt : platform::readWholeFile(path);
    const settings::WindowState state = settings::parseWindowState(content.value_or(QByteArray()));
    setLineEnding(state.lineEnding.value_or(settings::nativeLineEnding()));
    if (state.zoom)
        ChDisplay()->zoomBy(*state.zoom - ChDisplay()->zoom());
    if (state.frame) {
        // The size always comes back (the minimum still holds); the place only when a screen shows the
        // title bar, and never where the display server places windows itself.
        const QRect frame = *state.frame; // the frame's top-left, the size inside the frame
        resize(frame.size().expandedTo(minimumSizeHint()));
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append(screen->availableGeometry());
        if (state.placeKnown && platform::windowPlaceIsKnown() &&
            settings::placeShowsTitleBar(frame, screens))
            move(frame.topLeft());
    }
    if (state.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void WColler::writeWindowState() const {
    const QString path = platform::configFilePath(settings::kWindowStateFileName, true);
    if (path.isEmpty())
        return;
    settings::WindowState state;
    state.lineEnding = lineEnding();
    state.zoom = ChDisplay()->zoom();
    state.frame = isMaximized() && normalGeometry().isValid() ? normalGeometry() : QRect(pos(), size());
    state.placeKnown = platform::windowPlaceIsKnown();
    state.maximized = isMaximized();
    platform::writeWholeFile(path, settings::formatWindowState(state));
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
    const QString& root = lib.root();
    lib.prepareRoot();
    QString linkTarget;
    const library::FolderFault fault =
        root.isEmpty() ? library::FolderFault::None : platform::folderFault(root, &linkTarget);
    if (!platform::exists(root) || fault != library::FolderFault::None) {
        BtCategorie()->deleteAllRows();
        BtLangage()->deleteAllRows();
        LbObjet()->deleteAllRows();
        LbObjet()->setHeading(QString());
        // A blank window would leave the user guessing: say which folder and why.
        ChDisplay()->showText(library::libraryFaultMessage(fault, root, linkTarget));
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
    showCategoryLook(library::wantsCobolRuler(pCategorie));

    const store::Library lib = library();
    if (!following_)
        lib.prepareCategory(pCategorie);

    BtLangage()->setListIndex(-1);
    BtLangage()->deleteAllRows();
    pLangage.clear();
    const library::SelectorRows rows = keptLanguage_
                                           ? lib.languages(pCategorie, *keptLanguage_, true)
                                           : lib.languages(pCategorie, pInitLang, pInitCat.isEmpty());
    addRows(BtLangage(), rows.names);
    if (!rows.names.isEmpty())
        pLangage = rows.names.first();
    if (rows.rememberedRow >= 0 && !keptLanguage_)
        pInitLang.clear();
    if (BtLangage()->rowCount() > 0)
        BtLangage()->setListIndex(0);
    if (rows.rememberedRow >= 0)
        BtLangage()->setListIndex(rows.rememberedRow);
}

KeptChoice WColler::keptChoice() const {
    KeptChoice kept;
    const int category = BtCategorie()->listIndex();
    const int language = BtLangage()->listIndex();
    const int row = LbObjet()->listIndex();
    kept.category = category > -1 ? BtCategorie()->rowText(category) : QString();
    kept.language = language > -1 ? BtLangage()->rowText(language) : QString();
    if (row > -1) {
        kept.objectFile = LbObjet()->rowFileName(row);
        kept.objectTitle = LbObjet()->rowText(row);
        kept.objectIdentity = platform::fileIdentity(
            platform::childPath(library().languagePath(pCategorie, pLangage), kept.objectFile));
    }
    return kept;
}

void WColler::refillKeeping(const KeptChoice& kept) {
    const store::Library lib = library();
    const QString& root = lib.root();
    QString linkTarget;
    library::FolderFault fault =
        root.isEmpty() ? library::FolderFault::Missing : platform::folderFault(root, &linkTarget);
    following_ = true;
    if (fault != library::FolderFault::None) {
        // Said as at start, never created again: a library renamed away comes back under its name.
        BtCategorie()->deleteAllRows();
        BtLangage()->deleteAllRows();
        LbObjet()->deleteAllRows();
        LbObjet()->setHeading(QString());
        following_ = false;
        if (fault == library::FolderFault::Missing)
            fault = library::FolderFault::Vanished;
        showVanished(library::libraryFaultMessage(fault, root, linkTarget));
        return;
    }
    keptLanguage_ = kept.language;
    BtCategorie()->setListIndex(-1);
    BtCategorie()->deleteAllRows();
    BtLangage()->deleteAllRows();
    pCategorie.clear();
    const library::SelectorRows rows = lib.categories(kept.category, true);
    addRows(BtCategorie(), rows.names);
    if (!rows.names.isEmpty())
        pCategorie = rows.names.first();
    if (rows.rememberedRow >= 0)
        BtCategorie()->setListIndex(rows.rememberedRow);
    else if (BtCategorie()->rowCount() > 0)
        BtCategorie()->setListIndex(0);
    keptLanguage_.reset();
    following_ = false;

    const int language = BtLangage()->listIndex();
    if (!kept.category.isEmpty() && rows.rememberedRow < 0) {
        showVanished(
            QStringLiteral("La catégorie « %1 » n'est plus dans la bibliothèque.").arg(kept.category));
        return;
    }
    if (!kept.language.isEmpty() &&
        (language < 0 || !library::sameName(BtLangage()->rowText(language), kept.language))) {
        showVanished(QStringLiteral("Le langage « %1 » n'est plus dans la catégorie « %2 ».")
                         .arg(kept.language, pCategorie));
        return;
    }
    if (kept.objectFile.isEmpty())
        return;
    int found = -1;
    for (int row = 0; row < LbObjet()->rowCount() && found < 0; ++row)
        if (LbObjet()->rowFileName(row) == kept.objectFile && LbObjet()->isChoosable(row))
            found = row;
    // Renamed or renumbered: the same file under another name.
    const QString folder = lib.languagePath(pCategorie, pLangage);
    for (int row = 0; row < LbObjet()->rowCount() && found < 0 && kept.objectIdentity.valid; ++row)
        if (LbObjet()->isChoosable(row) && platform::fileIdentity(platform::childPath(
                                               folder, LbObjet()->rowFileName(row))) == kept.objectIdentity)
            found = row;
    if (found >= 0) {
        LbObjet()->setListIndex(found);
        return;
    }
    showVanished(
        QStringLiteral("L'objet « %1 » n'est plus dans le langage « %2 ».").arg(kept.objectTitle, pLangage));
}

// What was shown is gone: the display says so, nothing of it stays ready to paste, the title names nothing.
void WColler::showVanished(const QString& text) {
    pTEXTEACOLLER = QByteArray();
    shownTemplate_.clear();
    BtCopier()->setEnabled(false);
    ChDisplay()->showText(text);
    ChDisplay()->setNotice(QString());
    setWindowTitle(longVersionText());
}

// The ruler, the column-72 guide and tint, and words that hold hyphens belong to COBOL categories.
void WColler::showCategoryLook(bool cobol) {
    tMargCobol()->setVisible(cobol);
    ChDisplay()->setEdgeColumn(cobol ? output::kCobolLastColumn : 0);
    ChDisplay()->setHyphenInWords(cobol);
    if (!cobol)
        ChDisplay()->setNotice(QString());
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
    const store::Library lib = library();
    const QString head = shapingHead();
    // The same template reshaped keeps the lines and columns in sight; another one starts at the top-left.
    const QString shown = platform::childPath(lib.languagePath(pCategorie, pLangage), name);
    const bool sameTemplate = shown == shownTemplate_;
    const ui::TextDisplay::ViewPlace place = ChDisplay()->viewPlace();
    // The former text goes before the new one is read: a large template is never held twice.
    const bool formerWasLarge = pTEXTEACOLLER.size() >= platform::kGiveBackAfterBytes;
    pTEXTEACOLLER = QByteArray();
    if (formerWasLarge) {
        ChDisplay()->releaseText();
        platform::returnFreedMemory();
    } else {
        ChDisplay()->clear();
    }
    store::TemplateRead read = lib.read(pCategorie, pLangage, name, head);
    if (!read.ok()) {
        if (read.failure == store::ReadFailure::NoLanguageFolder)
            platform::showMessage(this, QStringLiteral("Gabarit non trouvé !"));
        // Nothing of an earlier template may stay ready to paste: the display says why instead.
        ChDisplay()->showText(store::readFailureText(read.failure));
        ChDisplay()->setNotice(QString());
        shownTemplate_.clear();
        BtCopier()->setEnabled(false);
        return false;
    }
    // The file's bytes are gone: their memory is reused by the conversion below only once given back.
    const bool large =
        read.text.toPaste.size() >= platform::kGiveBackAfterBytes; // characters: at least as many bytes
    if (large)
        platform::returnFreedMemory();
    showColumnFaults(read.text.toPaste, head.size());
    // One form at a time: UTF-8 for the copy, then the decoded text goes. A head holding "<User>" is the one
    // case where the display (the head as typed) and the copy (filled) differ.
    const bool shownDiffers = read.text.shaped.constData() != read.text.toPaste.constData();
    pTEXTEACOLLER = read.text.toPaste.toUtf8();
    pTEXTEACOLLER.squeeze();
    read.text.toPaste = QString();
    QByteArray display = shownDiffers ? read.text.shaped.toUtf8() : pTEXTEACOLLER;
    read.text.shaped = QString();
    ChDisplay()->showUtf8(library::withRecupShownUtf8(std::move(display)), sameTemplate ? &place : nullptr);
    shownTemplate_ = shown;
    // The buffers of a large template's reading go back to the system (small ones are quicker to reuse).
    if (large)
        platform::returnFreedMemory();
    setWindowTitle(library::windowTitleAfterReading(longVersionText(), name));
    return true;
}

// In a COBOL category, what the compiler would read otherwise than the template says is counted in sight.
void WColler::showColumnFaults(const QString& toPaste, qsizetype headLength) {
    if (!library::wantsCobolRuler(pCategorie)) {
        ChDisplay()->setNotice(QString());
        return;
    }
    const QString notice = output::cobolFaultSummary(output::cobolColumnFaultsAsPasted(toPaste, headLength));
    const bool changed = notice != ChDisplay()->notice();
    ChDisplay()->setNotice(notice);
    // A screen reader is told when the notice changes: the strip never takes the focus to be read.
    if (changed && !notice.isEmpty())
        platform::announce(ChDisplay());
}

QString WColler::shapingHead() const {
    return output::lineHead(indentLevel_, prefixOn_, prefix_);
}

void WColler::LbObjet_Change() {
    const int row = LbObjet()->listIndex();
    if (row > -1) {
        BtCopier()->setEnabled(mLectureGabarit(LbObjet()->rowFileName(row)));
    } else {
        ChDisplay()->clear();
        ChDisplay()->setNotice(QString());
        shownTemplate_.clear();
        BtCopier()->setEnabled(false);
    }
}

void WColler::reshape() {
    const int row = LbObjet()->listIndex();
    if (row > -1) {
        BtCopier()->setEnabled(mLectureGabarit(LbObjet()->rowFileName(row)));
    } else {
        ChDisplay()->clear();
        ChDisplay()->setNotice(QString());
        shownTemplate_.clear();
    }
}

void WColler::BtTAB_Action(int level) {
    indentLevel_ = level;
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
    copyToClipboard(mergeMode_);
}

void WColler::copyToClipboard(bool merge) {
    // Only the merge uses the former text, so only the merge reads it (a plain copy never waits on another
    // program's clipboard). An owner that does not answer in time counts as a clipboard without text: the
    // placeholders are removed, as for an empty clipboard.
    constexpr int kFormerTextTimeoutMs = 2000;
    const QString former = merge ? platform::clipboardTextWithin(kFormerTextTimeoutMs).text : QString();
    platform::setClipboardText(
        output::clipboardTextFor(QString::fromUtf8(pTEXTEACOLLER), lineEnding_, merge, former));
}

// Ctrl+C and Edition > Copier with the object list focused: the chosen object, as the copy button does.
void WColler::copyFromObjectList() {
    if (BtCopier()->isEnabled())
        BtCopier()->click();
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
    // Before any template was read, or after a read that failed, there is nothing to paste: the clipboard
    // keeps what the user put there.
    if (pTEXTEACOLLER.isEmpty())
        return;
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
    followOptionKey(platform::optionKeyDown());
}

void WColler::followOptionKey(bool down) {
    setMergeMode(down);
}

void WColler::setMergeMode(bool merge) {
    if (merge == mergeMode_)
        return;
    mergeMode_ = merge;
    BtCopier()->setText(merge ? output::kMergeCaption : output::kPlainCaption);
}

// A popup or a menu took the keyboard from this window, or gave it back: a release of Alt may have gone
// elsewhere, so the key is read again once no popup holds the keyboard and this window is active.
void WColler::keyboardMayHaveMoved() {
    setMergeMode(false);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isActiveWindow() && !QApplication::activePopupWidget())
                followOptionKey(platform::optionKeyDown());
        },
        Qt::QueuedConnection);
}

bool WColler::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Paint && !themeIconAsked_) {
        themeIconAsked_ = true;
        QTimer::singleShot(0, this, [this] {
            const QIcon themed = QIcon::fromTheme(QStringLiteral("fr.velmo.Quipstack"));
            setWindowIcon(themed.isNull() ? builtInIcon(kLargestIconSize) : themed);
        });
    }
    // The window's QWindow sees every pointer move over the window and its controls; the widget that
    // gets the same move afterwards is not asked again (reading the keyboard state is a round trip to the
    // display server).
    if (event->type() == QEvent::MouseMove && watched == windowHandle()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        Event_MouseMove(at.x(), at.y());
    }
    // The merge holds only while Alt is down in this window: a press here switches the caption at once,
    // wherever the pointer is; a release anywhere (a menu opened by Alt+F has the keyboard then) ends it.
    const bool inThisWindow = watched == windowHandle() ||
                              (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this);
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
        setMergeMode(event->type() == QEvent::KeyPress && inThisWindow && !QApplication::activePopupWidget());
    // The keyboard leaves this window (another window, a popup or a menu takes it) or comes back: a release
    // of Alt while it was away was not seen here.
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        setMergeMode(false);
    if (watched == this && event->type() == QEvent::WindowActivate)
        keyboardMayHaveMoved();
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
        keyboardMayHaveMoved();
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
    const std::optional<QByteArray> content = platform::readWholeFile(path, settings::kPreferencesSizeLimit);
    if (!content)
        return;
    const settings::Preferences prefs = settings::parsePreferences(settings::preferencesText(*content));
    if (prefs.category)
        pInitCat = *prefs.category;
    if (prefs.language)
        pInitLang = *prefs.language;
    rememberedCategory_ = pInitCat;
    rememberedLanguage_ = pInitLang;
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
    // A popup with nothing selected (a library out of reach, an empty category) keeps what the file held.
    const QString text = settings::formatPreferences(
        category < 0 ? rememberedCategory_ : BtCategorie()->rowText(category),
        language < 0 ? rememberedLanguage_ : BtLangage()->rowText(language), ChPrefCar()->text());
    platform::writeWholeFile(path, text.toUtf8());
}

void WColler::mPrefLanceur() {
    const QString folder = platform::applicationFolder();
    const QString path =
        folder.isEmpty() ? QString() : platform::configFilePath(settings::kLauncherFileName, true);
    if (path.isEmpty()) {
        // A file left by a copy that could be named would send the companion to that copy's library.
        if (folder.isEmpty())
            platform::removeFile(platform::configFilePath(settings::kLauncherFileName, false));
        return;
    }
    // Written at every start, but nearly always with what it already holds: a file that says it already is
    // left as it is (a write waits for the disk, in the user's sight, before the first frame).
    const QByteArray content = QFile::encodeName(settings::shellWord(folder));
    if (platform::readWholeFile(path, content.size() + 1) != content)
        platform::writeWholeFile(path, content);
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
        if (platform::exists(companion)) {
            // On Wayland the editor, started or already running, comes to the front only with a token the
            // compositor gives for this click; elsewhere the launch happens within the call.
            platform::askActivationToken(
                windowHandle(), library::kCompanionAppId,
                [companion](const QString& token) { platform::launchApplication(companion, token); });
        }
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
