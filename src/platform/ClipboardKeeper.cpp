#include "platform/ClipboardKeeper.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#ifdef QUIPSTACK_X11_KEEPER
#include <cstdlib>
#include <cstring>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include "keeper/HandOver.h"
#include "platform/ClipboardX11.h"
#include "platform/DetachedInput.h"
#endif

namespace platform {

#ifdef QUIPSTACK_X11_KEEPER
namespace {

// Long enough for a keeper to read a 30 MB text and take the clipboard on a busy machine; the program
// only ends later by that much when the keeper cannot reach the display.
constexpr int kKeeperReadyTimeoutMs = 3000;
// The application answers its own clipboard's TIMESTAMP and TARGETS at once; the bound only matters when
// the display is gone or stalled.
constexpr int kOwnershipQueryTimeoutMs = 1000;

xcb_window_t selectionOwner(xcb_connection_t* connection, const char* selection) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(selection)), selection),
        nullptr);
    if (!atom)
        return XCB_NONE;
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    if (name == XCB_NONE) // never interned: nobody has ever owned it
        return XCB_NONE;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, name), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    return owner;
}

// Asks the server rather than QClipboard::ownsClipboard(), which lags behind a SelectionClear still
// waiting in the event queue: a program that took the clipboard a moment ago keeps it.
bool ownedByThisClient(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return window != XCB_NONE && (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

void handOverClipboard() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // ownsClipboard() first: asking for the data of a clipboard we do not own would wait on its owner.
    if (!clipboard->ownsClipboard() ||
        !ownedByThisClient(connection, selectionOwner(connection, "CLIPBOARD")))
        return;
    if (selectionOwner(connection, "CLIPBOARD_MANAGER") != XCB_NONE)
        return; // Qt gives the text to the manager when the application object goes
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText())
        return;
    const QString keeper =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kClipboardKeeperName);
    if (!QFileInfo(keeper).isExecutable())
        return;
    // The keeper takes the clipboard with the time at which we took it, and offers what we offer. Without
    // them it could take the clipboard back from a program that copied since; then no keeper.
    const std::optional<x11::ClipboardOwnership> ownership =
        x11::ownClipboardOwnership(kOwnershipQueryTimeoutMs);
    if (!ownership)
        return;
    const QByteArray text = data->text().toUtf8();
    const std::string header =
        keeper::handOverHeader(ownership->time, ownership->targets, static_cast<std::size_t>(text.size()));
    startDetachedWithInput(keeper, QByteArray::fromStdString(header) + text, kKeeperReadyTimeoutMs);
}

} // namespace
#endif

void keepClipboardAfterExit() {
#ifdef QUIPSTACK_X11_KEEPER
    QCoreApplication* application = QCoreApplication::instance();
    const char* const asked = "quipstackKeepsClipboard";
    if (!application || application->property(asked).toBool())
        return;
    application->setProperty(asked, true);
    // aboutToQuit comes on every orderly end (last window closed, the quit command, a signal turned into
    // a close) while the connection to the display still stands.
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, &handOverClipboard);
#endif
}

} // namespace platform
