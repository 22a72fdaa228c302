// What xclip cannot tell of the CLIPBOARD, for the end-to-end roads.
//   selection_probe owner          the owner's window id (0: none)
//   selection_probe time           the X server's current time
//   selection_probe multiple TARGET...
//                                  asks the owner for several targets at once through MULTIPLE (ICCCM 2.6.2);
//                                  prints "refused" when it refuses MULTIPLE itself, else one line per target
//                                  in the order given: "TARGET none" when that conversion was refused (its
//                                  property set to None in the list), or "TARGET TYPE HEX" with the type's
//                                  name and the data in hexadecimal. Exit status 1 when no answer came.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_atom_t intern(xcb_connection_t* c, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_NONE};
    std::free(reply);
    return atom;
}

std::string nameOf(xcb_connection_t* c, xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    std::string name = reply ? std::string(xcb_get_atom_name_name(reply),
                                           static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)))
                             : std::string("?");
    std::free(reply);
    return name;
}

xcb_get_property_reply_t* property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
    return xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
}

// One probe on an open connection; main() closes it whatever the outcome.
int probe(xcb_connection_t* c, int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    if (mode == "owner") {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, intern(c, "CLIPBOARD")), nullptr);
        std::printf("%u\n", reply ? reply->owner : 0U);
        std::free(reply);
        return reply ? 0 : 1;
    }
    if (mode == "time") { // a property change carries the server's time
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "PROBE_TIME"), XCB_ATOM_STRING, 8, 0,
                            "");
        xcb_flush(c);
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            const bool notify = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
            const uint32_t time = notify ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            std::free(event);
            if (notify) {
                std::printf("%u\n", time);
                return 0;
            }
        }
        return 1;
    }
    if (mode != "multiple" || argc < 3)
        return 2;
    std::vector<xcb_atom_t> pairs;
    for (int i = 2; i < argc; ++i) {
        pairs.push_back(intern(c, argv[i]));
        pairs.push_back(intern(c, "PROBE_" + std::to_string(i)));
    }
    const xcb_atom_t list = intern(c, "PROBE_LIST");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, list, intern(c, "ATOM_PAIR"), 32,
                        static_cast<uint32_t>(pairs.size()), pairs.data());
    xcb_convert_selection(c, window, intern(c, "CLIPBOARD"), intern(c, "MULTIPLE"), list, XCB_CURRENT_TIME);
    xcb_flush(c);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (std::chrono::steady_clock::now() > deadline || xcb_connection_has_error(c))
                return 1;
            pollfd entry{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&entry, 1, 50);
            continue;
        }
        const bool notify = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
        const xcb_atom_t answered =
            notify ? reinterpret_cast<xcb_selection_notify_event_t*>(event)->property : 0;
        std::free(event);
        if (!notify)
            continue;
        if (answered == XCB_NONE) {
            std::puts("refused");
            return 0;
        }
        break;
    }
    // The list as the owner left it, then each conversion that it kept.
    xcb_get_property_reply_t* result = property(c, window, list);
    if (!result || result->format != 32)
        return 1;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(result));
    const std::size_t count = static_cast<std::size_t>(xcb_get_property_value_length(result)) / 4;
    for (std::size_t i = 0; i + 1 < count && i + 1 < pairs.size(); i += 2) {
        std::printf("%s", argv[i / 2 + 2]);
        if (values[i + 1] == XCB_NONE) {
            std::puts(" none");
            continue;
        }
        xcb_get_property_reply_t* data = property(c, window, values[i + 1]);
        std::printf(" %s ", data ? nameOf(c, data->type).c_str() : "?");
        if (data) {
            const auto* bytes = static_cast<const unsigned char*>(xcb_get_property_value(data));
            const int length = xcb_get_property_value_length(data);
            for (int k = 0; k < length; ++k)
                std::printf("%02x", bytes[k]);
        }
        std::puts("");
        std::free(data);
    }
    std::free(result);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const int status = xcb_connection_has_error(c) ? 2 : probe(c, argc, argv);
    xcb_disconnect(c);
    return status;
}
