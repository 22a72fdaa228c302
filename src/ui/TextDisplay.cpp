#include "ui/TextDisplay.h"

#include <algorithm>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QtMath>
#include <QWheelEvent>
#include <string_view>
#include <utility>

#include "ui/NoticeStrip.h"

namespace ui {

namespace {
// The bytes Scintilla is given: every CR LF and lone CR turned into LF, and every line longer than
// TextDisplay::kShownLineBound characters cut after them with "…" in place of the rest, in one pass over
// `bytes` (in place: the result is never longer). Gives the number of lines cut; `cutLines`, when given,
// receives their numbers (from 0).
int shownBytes(QByteArray& bytes, QList<long>* cutLines = nullptr) {
    constexpr std::string_view kCutMark = "\xe2\x80\xa6"; // "…"
    char* out = bytes.data();
    const char* in = out;
    const char* const end = in + bytes.size();
    int cut = 0;
    long line = 0;
    while (in < end) {
        // One line: copied while it is within the bound (a character is counted at its first byte).
        qsizetype characters = 0;
        while (in < end && *in != '\r' && *in != '\n') {
            if ((static_cast<unsigned char>(*in) & 0xC0) != 0x80 &&
                ++characters > TextDisplay::kShownLineBound)
                break;
            *out++ = *in++;
        }
        if (in < end && *in != '\r' && *in != '\n') {
            ++cut;
            if (cutLines)
                cutLines->append(line);
            while (in < end && *in != '\r' && *in != '\n')
                ++in;
            // Room for the mark: the shown part gives back its last characters when the rest was shorter.
            while (in - out < qsizetype(kCutMark.size()))
                do
                    --out;
                while ((static_cast<unsigned char>(*out) & 0xC0) == 0x80);
            out = std::copy(kCutMark.begin(), kCutMark.end(), out);
        }
        if (in == end)
            break;
        if (*in++ == '\r' && in < end && *in == '\n')
            ++in;
        *out++ = '\n';
        ++line;
    }
    bytes.truncate(out - bytes.data());
    return cut;
}

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}
} // namespace

TextDisplay::TextDisplay(Lines lines, QWidget* parent)
    : QsciScintillaBase(parent) {
    useFreshDocument();
    send(SCI_MARKERDEFINE, kCutLineMarker, SC_MARK_EMPTY); // a mark for counting, never drawn
    send(SCI_USEPOPUP, SC_POPUP_NEVER);
    if (lines == Lines::Wrapped) {
        send(SCI_SETWRAPMODE, SC_WRAP_WORD);
        send(SCI_SETHSCROLLBAR, 0);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // The sideways range follows the longest line drawn so far, not a fixed 2000 pixels.
        send(SCI_SETSCROLLWIDTH, 1);
        send(SCI_SETSCROLLWIDTHTRACKING, 1);
    }
    followPalette();
    send(SCI_HIDESELECTION, 1); // shown only while the view has the focus
    send(SCI_SETREADONLY, 1);
    send(SCI_SETMODEVENTMASK, 0); // nobody listens to changes of the text
    setFocusPolicy(Qt::StrongFocus);

    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { announceColumns(); });
    connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        // The sideways range only grows as lines are drawn: after zooming out it would keep the width of
        // the larger text, and a scroll bar with nothing to scroll to.
        if (send(SCI_GETWRAPMODE) == SC_WRAP_NONE)
            send(SCI_SETSCROLLWIDTH, 1);
        announceColumns();
        viewport()->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { announceColumns(); });
    setTextFont(QFont(QStringLiteral("Monospace")));
}

void TextDisplay::setTextFont(const QFont& font) {
    textFont_ = applyTextLook(*this, font);
    announceColumns();
}

void TextDisplay::setTextInset(int inset) {
    send(SCI_SETMARGINLEFT, 0, std::max(0, inset - frameWidth()));
    announceColumns();
}

void TextDisplay::setHintColumns(int columns) {
    hintColumns_ = std::max(0, columns);
    updateGeometry();
}

QSize TextDisplay::sizeHint() const {
    QSize hint = QsciScintillaBase::sizeHint();
    if (hintColumns_ > 0) {
        const qreal columns = hintColumns_ * columnWidth(*this);
        hint.setWidth(frameWidth() * 2 + int(send(SCI_GETMARGINLEFT)) + qCeil(columns) + kTextRightMargin +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    }
    return hint;
}

void TextDisplay::setEdgeColumn(int column) {
    edgeColumn_ = column;
    send(SCI_SETEDGEMODE, column > 0 ? EDGE_BACKGROUND : EDGE_NONE);
    send(SCI_SETEDGECOLUMN, std::max(0, column));
    SendScintilla(SCI_SETEDGECOLOUR, markColour(Mark::PastEdge, palette()));
    viewport()->update();
}

void TextDisplay::changeEvent(QEvent* event) {
    QsciScintillaBase::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followPalette();
}

// Scintilla keeps the colours it was given: a theme switched while the window runs is passed on here.
void TextDisplay::followPalette() {
    applyTextColours(*this);
    SendScintilla(SCI_SETSELBACK, 1, palette().color(QPalette::Active, QPalette::Highlight));
    SendScintilla(SCI_SETSELFORE, 1, palette().color(QPalette::Active, QPalette::HighlightedText));
    SendScintilla(SCI_SETEDGECOLOUR, markColour(Mark::PastEdge, palette()));
    if (notice_)
        colourNotice();
    viewport()->update();
}

void TextDisplay::colourNotice() {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, markColour(Mark::PastEdge, colours.color(QPalette::Window),
                                                  colours.color(QPalette::WindowText)));
    notice_->setPalette(colours);
}

void TextDisplay::showText(QStringView text) {
    showUtf8(text.toUtf8());
}

void TextDisplay::showTextKeepingView(QStringView text) {
    const ViewPlace place = viewPlace();
    showUtf8(text.toUtf8(), &place);
}

TextDisplay::ViewPlace TextDisplay::viewPlace() const {
    return {send(SCI_GETFIRSTVISIBLELINE), send(SCI_GETXOFFSET), send(SCI_GETSCROLLWIDTH)};
}

void TextDisplay::showUtf8(QByteArray text, const ViewPlace* keep) {
    QList<long> cutAt;
    const int cut = shownBytes(text, &cutAt);
    send(SCI_SETREADONLY, 0);
    send(SCI_MARKERDELETEALL, kCutLineMarker);
    send(SCI_CLEARALL);
    const bool unwrapped = send(SCI_GETWRAPMODE) == SC_WRAP_NONE;
    if (unwrapped)
        send(SCI_SETSCROLLWIDTH, 1);
    send(SCI_ALLOCATE, text.size() + 1); // one allocation for the whole text
    SendScintilla(SCI_APPENDTEXT, uintptr_t(text.size()), text.constData());
    text = QByteArray(); // Scintilla has its own copy
    send(SCI_SETREADONLY, 1);
    for (const long line : std::as_const(cutAt))
        send(SCI_MARKERADD, line, kCutLineMarker);
    if (keep) {
        if (unwrapped)
            send(SCI_SETSCROLLWIDTH, keep->scrollWidth); // so that the offset is still within the range
        send(SCI_SETEMPTYSELECTION, send(SCI_POSITIONFROMLINE, keep->firstLine));
        send(SCI_SETFIRSTVISIBLELINE, keep->firstLine);
        send(SCI_SETXOFFSET, keep->xOffset);
    } else {
        send(SCI_GOTOPOS, 0);
        send(SCI_SETXOFFSET, 0);
    }
    if (cut != cutLines_) {
        cutLines_ = cut;
        showNotice();
    }
    announceColumns();
}

void TextDisplay::replaceLines(long first, long last, QByteArray text) {
    const long lines = send(SCI_GETLINECOUNT);
    first = std::clamp(first, 0L, lines - 1);
    last = std::clamp(last, first + 1, lines);
    // The lines that go take their cut marks with them (Scintilla would move a deleted line's mark up).
    int cut = cutLines_;
    for (long line = send(SCI_MARKERNEXT, first, 1 << kCutLineMarker); line >= 0 && line < last;
         line = send(SCI_MARKERNEXT, line + 1, 1 << kCutLineMarker)) {
        send(SCI_MARKERDELETE, line, kCutLineMarker);
        --cut;
    }
    QList<long> cutAt;
    cut += shownBytes(text, &cutAt);
    // Lines replaced above the view move it with them (Scintilla's own rule); lines replaced across its
    // first line leave that line where it was, rather than the view jumping by the lines taken out.
    const long top = send(SCI_DOCLINEFROMVISIBLE, send(SCI_GETFIRSTVISIBLELINE));
    const long xOffset = send(SCI_GETXOFFSET);
    send(SCI_SETREADONLY, 0);
    send(SCI_SETTARGETRANGE, send(SCI_POSITIONFROMLINE, first), send(SCI_GETLINEENDPOSITION, last - 1));
    SendScintilla(SCI_REPLACETARGET, uintptr_t(text.size()), text.constData());
    send(SCI_SETREADONLY, 1);
    if (first <= top && top < last) {
        send(SCI_SETFIRSTVISIBLELINE, send(SCI_VISIBLEFROMDOCLINE, top));
        send(SCI_SETXOFFSET, xOffset);
    }
    for (const long line : std::as_const(cutAt))
        send(SCI_MARKERADD, first + line, kCutLineMarker);
    if (cut != cutLines_) {
        cutLines_ = cut;
        showNotice();
    }
}

// A document without style bytes: the view is drawn in one style, and a style byte per text byte would
// double what a large template costs in memory. What Scintilla keeps in the document rather than the view
// (code page, tab width, line ending, undo, word characters, read-only) is set on it again.
void TextDisplay::useFreshDocument() {
    const long codePage = send(SCI_GETCODEPAGE);
    const long tabWidth = send(SCI_GETTABWIDTH);
    const long document = send(SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_STYLES_NONE);
    send(SCI_SETDOCPOINTER, 0, document);   // the former document goes with its last holder
    send(SCI_RELEASEDOCUMENT, 0, document); // the view holds it now
    send(SCI_SETCODEPAGE, codePage);
    send(SCI_SETTABWIDTH, tabWidth);
    send(SCI_SETEOLMODE, SC_EOL_LF);
    send(SCI_SETUNDOCOLLECTION, 0);
    setHyphenInWords(hyphenInWords_);
    send(SCI_SETREADONLY, 1);
}

void TextDisplay::releaseText() {
    useFreshDocument();
    if (send(SCI_GETWRAPMODE) == SC_WRAP_NONE)
        send(SCI_SETSCROLLWIDTH, 1);
    if (cutLines_ != 0) {
        cutLines_ = 0;
        showNotice();
    }
    announceColumns();
}

void TextDisplay::setHyphenInWords(bool inWords) {
    hyphenInWords_ = inWords;
    // Scintilla's default set, letters and digits and "_" (characters past ASCII follow their Unicode class).
    static const QByteArray plainWord("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    static const QByteArray cobolWord = plainWord + '-';
    SendScintilla(SCI_SETWORDCHARS, 0UL, (inWords ? cobolWord : plainWord).constData());
}

void TextDisplay::setNotice(const QString& text) {
    callerNotice_ = text;
    showNotice();
}

void TextDisplay::showNotice() {
    QString text = callerNotice_;
    if (cutLines_ > 0) {
        if (!text.isEmpty())
            text += u'\n';
        text +=
            cutLines_ == 1
                ? QStringLiteral(
                      "Une ligne trop longue est coupée à l'affichage (…) ; la copie la garde entière.")
                : QStringLiteral("%1 lignes trop longues sont coupées à l'affichage (…) ; la copie les garde "
                                 "entières.")
                      .arg(cutLines_);
    }
    if (!notice_) {
        if (text.isEmpty())
            return;
        notice_ = new NoticeStrip(this);
        notice_->setObjectName(objectName().isEmpty() ? QStringLiteral("notice")
                                                      : objectName() + QStringLiteral("Notice"));
        notice_->setAutoFillBackground(true);
        colourNotice();
        notice_->setContentsMargins(4, 0, 4, 0);
    }
    notice_->say(text);
    placeNotice();
}

QString TextDisplay::notice() const {
    return notice_ && !notice_->isHidden() ? notice_->text() : QString();
}

void TextDisplay::placeNotice() {
    const bool shown = notice_ && !notice_->isHidden();
    const int height = shown ? notice_->sizeHint().height() : 0;
    setViewportMargins(0, 0, 0, height);
    if (shown) {
        const QRect view = viewport()->geometry();
        notice_->setGeometry(view.left(), view.bottom() + 1, view.width(), height);
        notice_->raise();
    }
}

QString TextDisplay::text() const {
    const auto* bytes = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return bytes ? QString::fromUtf8(bytes, send(SCI_GETLENGTH)) : QString();
}

int TextDisplay::lineCount() const {
    return int(send(SCI_GETLINECOUNT));
}

bool TextDisplay::hasSelection() const {
    return !send(SCI_GETSELECTIONEMPTY);
}

QString TextDisplay::selectedText() const {
    // Through Scintilla, so a rectangular selection comes back as its lines.
    const long size = send(SCI_GETSELTEXT);
    QByteArray bytes(std::max(1L, size), '\0');
    SendScintilla(SCI_GETSELTEXT, 0UL, bytes.data());
    return QString::fromUtf8(bytes.constData(), std::max(0L, size - 1));
}

void TextDisplay::selectAll() {
    send(SCI_SELECTALL);
}

void TextDisplay::copy() {
    if (hasSelection())
        send(SCI_COPY);
}

void TextDisplay::zoomBy(int steps) {
    send(SCI_SETZOOM, zoom() + steps);
}

void TextDisplay::resetZoom() {
    send(SCI_SETZOOM, 0);
}

int TextDisplay::zoom() const {
    return int(send(SCI_GETZOOM));
}

QPoint TextDisplay::columnPoint(int line, int column) const {
    const long position = send(SCI_FINDCOLUMN, line, column);
    return viewport()->pos() + QPoint(int(send(SCI_POINTXFROMPOSITION, 0, position)),
                                      int(send(SCI_POINTYFROMPOSITION, 0, position)));
}

int TextDisplay::lineHeight() const {
    return int(send(SCI_TEXTHEIGHT, 0));
}

ColumnPlacement TextDisplay::columnPlacement() const {
    return ui::columnPlacement(*this, textFont_);
}

void TextDisplay::announceColumns() {
    const ColumnPlacement placement = columnPlacement();
    if (placement == lastPlacement_)
        return;
    lastPlacement_ = placement;
    emit columnsMoved(placement);
}

bool TextDisplay::event(QEvent* event) {
    const bool handled = QsciScintillaBase::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
        // The style draws the same frame with or without the focus: the focus ring is drawn over it.
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 1));
        for (int i = 0; i < std::max(1, frameWidth()); ++i)
            painter.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
    }
    return handled;
}

void TextDisplay::paintEvent(QPaintEvent* event) {
    QsciScintillaBase::paintEvent(event);
    if (edgeColumn_ <= 0)
        return;
    QPainter painter(viewport());
    drawColumnGuides(painter, *this, {edgeColumn_}, markColour(Mark::EdgeGuide, palette()));
}

void TextDisplay::resizeEvent(QResizeEvent* event) {
    QsciScintillaBase::resizeEvent(event);
    if (notice_)
        placeNotice();
    announceColumns();
}

void TextDisplay::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomBy(1);
            return event->accept();
        case Qt::Key_Minus:
            zoomBy(-1);
            return event->accept();
        case Qt::Key_0:
            resetZoom();
            return event->accept();
        default:
            break;
        }
    }
    if (event == QKeySequence::Copy) {
        copy();
        return event->accept();
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return event->accept();
    }
    // Moving and extending the selection is all a read-only view does with keys; every other key
    // (Return for the default button, Escape, letters) goes on to the window.
    if (isNavigationKey(event->key()))
        return QsciScintillaBase::keyPressEvent(event);
    event->ignore();
}

void TextDisplay::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier))
        return QsciScintillaBase::wheelEvent(event);
    wheelDelta_ += event->angleDelta().y();
    while (std::abs(wheelDelta_) >= 120) {
        zoomBy(wheelDelta_ > 0 ? 1 : -1);
        wheelDelta_ -= wheelDelta_ > 0 ? 120 : -120;
    }
    event->accept();
}

void TextDisplay::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QStringLiteral("Copier"), this, &TextDisplay::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction* all = menu.addAction(QStringLiteral("Tout Sélectionner"), this, &TextDisplay::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(send(SCI_GETLENGTH) > 0);
    menu.exec(event->globalPos());
}

void TextDisplay::focusInEvent(QFocusEvent* event) {
    QsciScintillaBase::focusInEvent(event);
    send(SCI_HIDESELECTION, 0);
    update(); // the focus ring
}

void TextDisplay::focusOutEvent(QFocusEvent* event) {
    QsciScintillaBase::focusOutEvent(event);
    // The context menu borrows the focus; the selection it acts on stays in sight meanwhile.
    if (event->reason() != Qt::PopupFocusReason)
        send(SCI_HIDESELECTION, 1);
    update();
}

bool TextDisplay::focusNextPrevChild(bool next) {
    // Tab moves the focus on: a read-only view has nothing to indent. QScintilla's own override keeps Tab
    // for the editor, so it is passed over on purpose.
    return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call)
}

bool TextDisplay::canInsertFromMimeData(const QMimeData*) const {
    return false;
}

} // namespace ui
