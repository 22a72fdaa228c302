#include "platform/ClipboardX11.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace platform::x11 {

namespace {

xcb_connection_t* applicationConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether a window was made by the given connection: its id lies in the connection's id range.
bool madeBy(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return window != XCB_NONE && (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

struct Answer {
    bool came = false;      // the owner answered (a refusal is an answer too)
    bool converted = false; // with the data
    xcb_atom_t type = XCB_NONE;
    uint8_t format = 0;
    std::vector<uint8_t> bytes;
};

// A connection of our own to the display and a window to receive conversions on; our own so that the
// answers, which come as events, never pass through the application's event queue.
class Requestor {
public:
    Requestor() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        clipboard_ = intern("CLIPBOARD");
        if (!screen || clipboard_ == XCB_NONE)
            return;
        window_ = xcb_generate_id(connection_);
        // Property changes: a large answer comes in pieces (INCR), each announced by one.
        const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
        incr_ = intern("INCR");
        ok_ = true;
    }
    ~Requestor() { xcb_disconnect(connection_); }
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;

    bool ok() const { return ok_ && !xcb_connection_has_error(connection_); }
    xcb_connection_t* connection() const { return connection_; }

    xcb_atom_t intern(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_NONE};
        std::free(reply);
        return atom;
    }

    xcb_window_t owner() {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
        const xcb_window_t window = reply ? reply->owner : xcb_window_t{XCB_NONE};
        std::free(reply);
        return window;
    }

    // Asks the CLIPBOARD's owner for each target (each into a property of the target's name) and waits
    // for the answers until the deadline; with pumpApplication, the application's own events are
    // processed meanwhile, for when the owner is the application itself.
    std::vector<Answer> ask(const std::vector<xcb_atom_t>& targets, QDeadlineTimer deadline,
                            bool pumpApplication) {
        std::vector<Answer> answers(targets.size());
        for (xcb_atom_t target : targets)
            xcb_convert_selection(connection_, window_, clipboard_, target, target, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        std::size_t pending = targets.size();
        while (pending > 0 && !xcb_connection_has_error(connection_)) {
            // Nothing past the last answer is taken here: the pieces of an INCR answer come after it.
            xcb_generic_event_t* event = nullptr;
            while (pending > 0 && (event = xcb_poll_for_event(connection_)) != nullptr) {
                if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
                    const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                    const auto at = std::find(targets.begin(), targets.end(), notify->target);
                    Answer* answer = at == targets.end() ? nullptr : &answers[at - targets.begin()];
                    if (answer && !answer->came) {
                        answer->came = true;
                        --pending;
                        if (notify->property != XCB_NONE)
                            read(notify->property, *answer);
                    }
                }
                std::free(event);
            }
            if (pending == 0 || deadline.hasExpired())
                break;
            int waitMs = static_cast<int>(std::min<qint64>(deadline.remainingTime(), 60000));
            if (pumpApplication) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                waitMs = std::min(waitMs, 5);
            }
            pollfd entry{xcb_get_file_descriptor(connection_), POLLIN, 0};
            if (poll(&entry, 1, waitMs) < 0 && errno != EINTR)
                break;
        }
        return answers;
    }

    // The owner's text in one target, large ones taken piece by piece (INCR); nothing when the owner
    // stops answering for idleMs at any point (refused then says false) or refuses (refused says true).
    std::optional<QByteArray> text(xcb_atom_t target, int idleMs, bool& refused) {
        refused = false;
        const Answer first = ask({target}, QDeadlineTimer(idleMs), false)[0];
        if (!first.came)
            return std::nullopt;
        if (!first.converted) {
            refused = true;
            return std::nullopt;
        }
        if (first.type != incr_)
            return QByteArray(reinterpret_cast<const char*>(first.bytes.data()),
                              static_cast<qsizetype>(first.bytes.size()));
        // Deleting the INCR property (done by the read) asks for the first piece; each piece is read and
        // deleted in turn, until a piece of length zero.
        QByteArray whole;
        QDeadlineTimer idle(idleMs);
        for (;;) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                if (idle.hasExpired() || xcb_connection_has_error(connection_))
                    return std::nullopt;
                pollfd entry{xcb_get_file_descriptor(connection_), POLLIN, 0};
                poll(&entry, 1, static_cast<int>(std::min<qint64>(idle.remainingTime(), 60000)));
                continue;
            }
            const bool piece =
                (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == target &&
                reinterpret_cast<xcb_property_notify_event_t*>(event)->state == XCB_PROPERTY_NEW_VALUE;
            std::free(event);
            if (!piece)
                continue;
            Answer part;
            read(target, part);
            if (!part.converted)
                return std::nullopt;
            if (part.bytes.empty())
                return whole;
            whole.append(reinterpret_cast<const char*>(part.bytes.data()),
                         static_cast<qsizetype>(part.bytes.size()));
            idle = QDeadlineTimer(idleMs);
        }
    }

private:
    void read(xcb_atom_t property, Answer& answer) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
            nullptr);
        if (!reply)
            return;
        // One piece is at most what a request can carry (256 KiB and less); larger answers come as INCR.
        if (reply->bytes_after == 0 && reply->type != XCB_NONE) {
            const auto* value = static_cast<const uint8_t*>(xcb_get_property_value(reply));
            const int length = xcb_get_property_value_length(reply);
            answer.converted = true;
            answer.type = reply->type;
            answer.format = reply->format;
            answer.bytes.assign(value, value + std::max(length, 0));
        }
        std::free(reply);
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    bool ok_ = false;
};

std::vector<uint32_t> values32(const Answer& answer) {
    std::vector<uint32_t> values;
    if (answer.converted && answer.format == 32) {
        values.resize(answer.bytes.size() / 4);
        std::memcpy(values.data(), answer.bytes.data(), values.size() * 4);
    }
    return values;
}

} // namespace

std::optional<ClipboardOwnership> ownClipboardOwnership(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    xcb_connection_t* application = applicationConnection();
    if (!application)
        return std::nullopt;
    Requestor requestor;
    if (!requestor.ok() || !madeBy(application, requestor.owner()))
        return std::nullopt;
    const std::vector<xcb_atom_t> asked = {requestor.intern("TIMESTAMP"), requestor.intern("TARGETS")};
    const std::vector<Answer> answers = requestor.ask(asked, deadline, true);
    const std::vector<uint32_t> time = values32(answers[0]);
    const std::vector<uint32_t> targets = values32(answers[1]);
    // Still the owner after both answers: so they came from this application (the owner can only have
    // changed to another client and not back, since the application takes the clipboard no more).
    if (time.empty() || time[0] == XCB_CURRENT_TIME || targets.empty() ||
        !madeBy(application, requestor.owner()))
        return std::nullopt;

    ClipboardOwnership ownership;
    ownership.time = time[0];
    xcb_connection_t* connection = requestor.connection();
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(targets.size());
    for (uint32_t atom : targets)
        cookies.push_back(xcb_get_atom_name(connection, atom));
    for (xcb_get_atom_name_cookie_t cookie : cookies) {
        if (xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(connection, cookie, nullptr)) {
            ownership.targets.emplace_back(xcb_get_atom_name_name(name),
                                           static_cast<std::size_t>(xcb_get_atom_name_name_length(name)));
            std::free(name);
        }
    }
    return ownership;
}

OthersClipboard othersClipboardUtf8(int idleMs) {
    xcb_connection_t* application = applicationConnection();
    if (!application)
        return {OthersClipboard::Outcome::NotApplicable, {}};
    Requestor requestor;
    if (!requestor.ok())
        return {OthersClipboard::Outcome::NotApplicable, {}};
    const xcb_window_t owner = requestor.owner();
    if (owner == XCB_NONE)
        return {OthersClipboard::Outcome::NoText, {}};
    if (madeBy(application, owner))
        return {OthersClipboard::Outcome::NotApplicable, {}};
    const xcb_atom_t utf8 = requestor.intern("UTF8_STRING");
    const Answer targets = requestor.ask({requestor.intern("TARGETS")}, QDeadlineTimer(idleMs), false)[0];
    if (!targets.came)
        return {OthersClipboard::Outcome::NoAnswer, {}};
    const std::vector<uint32_t> offered = values32(targets);
    if (std::find(offered.begin(), offered.end(), utf8) == offered.end())
        return {OthersClipboard::Outcome::NotOffered, {}};
    bool refused = false;
    std::optional<QByteArray> text = requestor.text(utf8, idleMs, refused);
    if (!text) // an owner that refuses what it offers still answers: Qt may read another form
        return {refused ? OthersClipboard::Outcome::NotOffered : OthersClipboard::Outcome::NoAnswer, {}};
    return {OthersClipboard::Outcome::Text, std::move(*text)};
}

} // namespace platform::x11
