#include "ui/TextDisplay.h"

#include <algorithm>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace ui {

namespace {
const QColor kPastEdgeTint(255, 226, 222);
const QColor kEdgeGuide(214, 120, 110);

// UTF-8 with every CR LF and lone CR turned into LF, in one pass.
QByteArray utf8WithLfBreaks(QStringView text) {
    QByteArray bytes = text.toUtf8();
    char* out = bytes.data();
    const char* in = out;
    const char* const end = in + bytes.size();
    while (in < end) {
        char c = *in++;
        if (c == '\r') {
            c = '\n';
            if (in < end && *in == '\n')
                ++in;
        }
        *out++ = c;
    }
    bytes.truncate(out - bytes.data());
    return bytes;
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
    send(SCI_SETEOLMODE, SC_EOL_LF);
    send(SCI_SETUNDOCOLLECTION, 0);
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
    SendScintilla(SCI_SETSELBACK, 1, palette().color(QPalette::Active, QPalette::Highlight));
    SendScintilla(SCI_SETSELFORE, 1, palette().color(QPalette::Active, QPalette::HighlightedText));
    send(SCI_HIDESELECTION, 1); // shown only while the view has the focus
    send(SCI_SETREADONLY, 1);
    send(SCI_SETMODEVENTMASK, 0); // nobody listens to changes of the text
    setFocusPolicy(Qt::StrongFocus);

    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { announceColumns(); });
    connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] {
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

void TextDisplay::setEdgeColumn(int column) {
    edgeColumn_ = column;
    send(SCI_SETEDGEMODE, column > 0 ? EDGE_BACKGROUND : EDGE_NONE);
    send(SCI_SETEDGECOLUMN, std::max(0, column));
    SendScintilla(SCI_SETEDGECOLOUR, kPastEdgeTint);
    viewport()->update();
}

void TextDisplay::showText(QStringView text) {
    const QByteArray bytes = utf8WithLfBreaks(text);
    send(SCI_SETREADONLY, 0);
    send(SCI_CLEARALL);
    if (send(SCI_GETWRAPMODE) == SC_WRAP_NONE)
        send(SCI_SETSCROLLWIDTH, 1);
    send(SCI_ALLOCATE, bytes.size() + 1); // one allocation for the whole text
    SendScintilla(SCI_APPENDTEXT, uintptr_t(bytes.size()), bytes.constData());
    send(SCI_SETREADONLY, 1);
    send(SCI_GOTOPOS, 0);
    send(SCI_SETXOFFSET, 0);
    announceColumns();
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
    drawColumnGuides(painter, *this, {edgeColumn_}, kEdgeGuide);
}

void TextDisplay::resizeEvent(QResizeEvent* event) {
    QsciScintillaBase::resizeEvent(event);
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
    QAction* all = menu.addAction(QStringLiteral("Tout sélectionner"), this, &TextDisplay::selectAll);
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
