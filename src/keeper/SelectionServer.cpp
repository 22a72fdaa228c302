#include "keeper/SelectionServer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "keeper/Latin1.h"

namespace keeper {

namespace {

xcb_screen_t* screenOf(xcb_connection_t* connection, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem; --number, xcb_screen_next(&it)) {
        if (number == 0)
            return it.data;
    }
    return nullptr;
}

// Pieces of an INCR transfer; well below any server's request limit, large enough to keep the
// round trips few (a 30 MB text takes ~120 of them).
constexpr std::size_t kPreferredChunk = 256 * 1024;

} // namespace

SelectionServer::SelectionServer(xcb_connection_t* connection, int screen, std::string utf8)
    : connection_(connection)
    , screen_(screen)
    , utf8_(std::make_shared<const std::string>(std::move(utf8))) {
    const char* names[] = {"CLIPBOARD",   "TARGETS", "TIMESTAMP",
                           "UTF8_STRING", "TEXT",    "text/plain;charset=utf-8",
                           "text/plain",  "INCR",    "INTEGER"};
    constexpr std::size_t count = sizeof(names) / sizeof(names[0]);
    xcb_intern_atom_cookie_t cookies[count];
    for (std::size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[count] = {};
    for (std::size_t i = 0; i < count; ++i) {
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookies[i], nullptr)) {
            atoms[i] = reply->atom;
            std::free(reply);
        }
    }
    atoms_ = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7], atoms[8]};
    const std::size_t maxRequestBytes = std::size_t{xcb_get_maximum_request_length(connection_)} * 4;
    chunkSize_ = std::min(kPreferredChunk, maxRequestBytes > 4096 ? maxRequestBytes - 1024 : 1024);
}

bool SelectionServer::acquire() {
    xcb_screen_t* screen = screenOf(connection_, screen_);
    if (!screen || !atoms_.clipboard)
        return false;
    window_ = xcb_generate_id(connection_);
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    // Naming the window also yields a server timestamp (in the PropertyNotify) to take the selection
    // with, as clients must instead of CurrentTime.
    const char name[] = "quipstack-keeper";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof(name) - 1, name);
    xcb_flush(connection_);
    while (ownedSince_ == XCB_CURRENT_TIME) {
        xcb_generic_event_t* event = xcb_wait_for_event(connection_);
        if (!event)
            return false;
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->window == window_)
                ownedSince_ = notify->time;
        }
        std::free(event);
    }
    xcb_set_selection_owner(connection_, window_, atoms_.clipboard, ownedSince_);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atoms_.clipboard), nullptr);
    const bool owned = owner && owner->owner == window_;
    std::free(owner);
    return owned;
}

void SelectionServer::run() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
        bool lost = false;
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_CLEAR:
            lost = reinterpret_cast<xcb_selection_clear_event_t*>(event)->selection == atoms_.clipboard;
            break;
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->state == XCB_PROPERTY_DELETE)
                continueTransfer(notify->window, notify->atom);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            forgetTransfers(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            break;
        default: // errors from requestors that vanished mid-transfer need no answer
            break;
        }
        std::free(event);
        if (lost)
            return;
        xcb_flush(connection_);
    }
}

void SelectionServer::answer(const xcb_selection_request_event_t& request) {
    // Obsolete clients name no property: the target stands for it.
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    const bool tooEarly = request.time != XCB_CURRENT_TIME && request.time < ownedSince_;
    const bool done = request.selection == atoms_.clipboard && !tooEarly && convert(request, property);

    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = done ? property : XCB_NONE;
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
}

bool SelectionServer::convert(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    const xcb_atom_t target = request.target;
    if (target == atoms_.targets) {
        const xcb_atom_t offered[] = {atoms_.targets,   atoms_.timestamp, atoms_.utf8String, atoms_.mimeUtf8,
                                      atoms_.mimePlain, XCB_ATOM_STRING,  atoms_.text};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, sizeof(offered) / sizeof(offered[0]), offered);
        return true;
    }
    if (target == atoms_.timestamp) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, atoms_.integer,
                            32, 1, &ownedSince_);
        return true;
    }
    if (target == atoms_.utf8String || target == atoms_.mimeUtf8 || target == atoms_.mimePlain) {
        sendData(request.requestor, property, target, utf8_);
        return true;
    }
    if (target == XCB_ATOM_STRING || target == atoms_.text) {
        if (!latin1_)
            latin1_ = std::make_shared<const std::string>(latin1FromUtf8(*utf8_));
        sendData(request.requestor, property, XCB_ATOM_STRING, latin1_);
        return true;
    }
    return false;
}

void SelectionServer::sendData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                               std::shared_ptr<const std::string> data) {
    if (data->size() <= chunkSize_) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                            static_cast<uint32_t>(data->size()), data->data());
        return;
    }
    // INCR: announce the size, then write one piece each time the requestor deletes the property.
    // Watching its window must start before the announcement, or the first deletion could be missed.
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, mask);
    transfers_.erase(
        std::remove_if(transfers_.begin(), transfers_.end(),
                       [&](const Transfer& t) { return t.requestor == requestor && t.property == property; }),
        transfers_.end());
    const uint32_t size = static_cast<uint32_t>(std::min<std::size_t>(data->size(), UINT32_MAX));
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_.incr, 32, 1, &size);
    transfers_.push_back({requestor, property, type, std::move(data), 0});
}

void SelectionServer::continueTransfer(xcb_window_t requestor, xcb_atom_t property) {
    const auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
        return t.requestor == requestor && t.property == property;
    });
    if (it == transfers_.end())
        return;
    const std::size_t length = std::min(chunkSize_, it->data->size() - it->offset);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, it->type, 8,
                        static_cast<uint32_t>(length), it->data->data() + it->offset);
    it->offset += length;
    // The piece of length zero that ends the transfer has just been written.
    if (length == 0) {
        transfers_.erase(it);
        stopWatching(requestor);
    }
}

void SelectionServer::forgetTransfers(xcb_window_t requestor) {
    transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                    [&](const Transfer& t) { return t.requestor == requestor; }),
                     transfers_.end());
}

void SelectionServer::stopWatching(xcb_window_t requestor) {
    const bool stillUsed = std::any_of(transfers_.begin(), transfers_.end(),
                                       [&](const Transfer& t) { return t.requestor == requestor; });
    if (stillUsed)
        return;
    const uint32_t mask[] = {XCB_EVENT_MASK_NO_EVENT};
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, mask);
}

} // namespace keeper
