#include "keeper/SelectionServer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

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

SelectionServer::SelectionServer(xcb_connection_t* connection, int screen, std::string utf8,
                                 const std::vector<std::string>& targets)
    : connection_(connection)
    , screen_(screen)
    , utf8_(std::make_shared<const std::string>(std::move(utf8))) {
    const char* names[] = {
        "CLIPBOARD",  "TARGETS", "TIMESTAMP", "UTF8_STRING", "TEXT",     "text/plain;charset=utf-8",
        "text/plain", "INCR",    "INTEGER",   "MULTIPLE",    "ATOM_PAIR"};
    constexpr std::size_t count = sizeof(names) / sizeof(names[0]);
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : names)
        cookies.push_back(xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name));
    // The program's targets: only_if_exists, since a target the program offered has been interned.
    for (const std::string& target : targets)
        cookies.push_back(xcb_intern_atom(connection_, 1,
                                          static_cast<uint16_t>(std::min<std::size_t>(target.size(), 0xFFFF)),
                                          target.c_str()));
    std::vector<xcb_atom_t> atoms;
    for (xcb_intern_atom_cookie_t cookie : cookies) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        atoms.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
        std::free(reply);
    }
    atoms_ = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5],
              atoms[6], atoms[7], atoms[8], atoms[9], atoms[10]};

    // Offer what the program offered, in its order, as far as the keeper can make it: a GTK reader asks
    // for text/plain;charset=utf-8 first and changes CR+LF into LF when it gets it, so offering more than
    // the program did would change the text such a reader receives.
    const xcb_atom_t makeable[] = {atoms_.targets,  atoms_.timestamp, atoms_.multiple, atoms_.utf8String,
                                   atoms_.mimeUtf8, atoms_.mimePlain, XCB_ATOM_STRING, atoms_.text};
    const auto canMake = [&](xcb_atom_t atom) {
        return atom != XCB_ATOM_NONE &&
               std::find(std::begin(makeable), std::end(makeable), atom) != std::end(makeable);
    };
    for (std::size_t i = count; i < atoms.size(); ++i) {
        if (canMake(atoms[i]) && std::find(offered_.begin(), offered_.end(), atoms[i]) == offered_.end())
            offered_.push_back(atoms[i]);
    }
    if (offered_.empty()) // a program that said nothing of its targets: everything the keeper makes
        offered_.assign(std::begin(makeable), std::end(makeable));
    if (std::find(offered_.begin(), offered_.end(), atoms_.targets) == offered_.end())
        offered_.insert(offered_.begin(), atoms_.targets);

    const std::size_t maxRequestBytes = std::size_t{xcb_get_maximum_request_length(connection_)} * 4;
    chunkSize_ = std::min(kPreferredChunk, maxRequestBytes > 4096 ? maxRequestBytes - 1024 : 1024);
}

bool SelectionServer::acquire(xcb_timestamp_t programTime) {
    xcb_screen_t* screen = screenOf(connection_, screen_);
    if (!screen || !atoms_.clipboard || programTime == XCB_CURRENT_TIME)
        return false;
    window_ = xcb_generate_id(connection_);
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    const char name[] = "quipstack-keeper";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof(name) - 1, name);
    // Not a fresh time: with the program's own, the server keeps the clipboard with whoever took it after
    // the program did (ICCCM: a request with a time older than the last change has no effect).
    ownedSince_ = programTime;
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
    // Obsolete clients name no property: the target stands for it (not for MULTIPLE, whose property holds
    // the list of conversions).
    const bool multiple = request.target == atoms_.multiple && atoms_.multiple != XCB_ATOM_NONE;
    const xcb_atom_t property = request.property == XCB_NONE && !multiple ? request.target : request.property;
    const bool tooEarly = request.time != XCB_CURRENT_TIME && request.time < ownedSince_;
    bool done = request.selection == atoms_.clipboard && !tooEarly && property != XCB_NONE;
    if (done)
        done = multiple ? convertMultiple(request.requestor, property)
                        : convert(request.requestor, request.target, property);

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

bool SelectionServer::convertMultiple(xcb_window_t requestor, xcb_atom_t property) {
    // ICCCM 2.6.2: the property holds pairs (target, property); each is converted in turn, and a pair that
    // could not be is written back with None as its property.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr);
    if (!reply)
        return false;
    const bool pairs = reply->format == 32 && reply->bytes_after == 0;
    std::vector<xcb_atom_t> list;
    if (pairs) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        list.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    const xcb_atom_t type = reply->type;
    std::free(reply);
    if (!pairs || list.size() % 2 != 0)
        return false;
    bool changed = false;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        const xcb_atom_t target = list[i];
        const xcb_atom_t into = list[i + 1];
        if (into == XCB_NONE || target == atoms_.multiple || !convert(requestor, target, into)) {
            list[i + 1] = XCB_NONE;
            changed = true;
        }
    }
    if (changed)
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property,
                            type == XCB_NONE ? atoms_.atomPair : type, 32, static_cast<uint32_t>(list.size()),
                            list.data());
    return true;
}

bool SelectionServer::convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
    if (target == XCB_ATOM_NONE || std::find(offered_.begin(), offered_.end(), target) == offered_.end())
        return false;
    if (target == atoms_.targets) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(offered_.size()), offered_.data());
        return true;
    }
    if (target == atoms_.timestamp) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_.integer, 32, 1,
                            &ownedSince_);
        return true;
    }
    if (target == atoms_.utf8String || target == atoms_.mimeUtf8 || target == atoms_.mimePlain) {
        sendData(requestor, property, target, utf8_);
        return true;
    }
    if (target == XCB_ATOM_STRING || target == atoms_.text) {
        if (!latin1_)
            latin1_ = std::make_shared<const std::string>(latin1FromUtf8(*utf8_));
        sendData(requestor, property, XCB_ATOM_STRING, latin1_);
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
