#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace keeper {

// Owns the CLIPBOARD selection of one X display for a fixed text and answers other clients' requests for
// it, in UTF-8 or Latin-1, handing large texts over in pieces (INCR), with the targets that the program it
// stands for offered (those of them it can make), and MULTIPLE as ICCCM asks of an owner.
class SelectionServer {
public:
    SelectionServer(xcb_connection_t* connection, int screen, std::string utf8,
                    const std::vector<std::string>& targets);

    // Becomes the clipboard's owner with the time at which the program took it, so that a client that
    // took the clipboard after the program keeps it (the server ignores an older time); false when the
    // keeper is not the owner afterwards.
    bool acquire(xcb_timestamp_t programTime);

    // Answers requests until another client takes the clipboard or the connection to the server ends.
    void run();

private:
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        std::shared_ptr<const std::string> data;
        std::size_t offset;
    };
    struct Atoms {
        xcb_atom_t clipboard, targets, timestamp, utf8String, text, mimeUtf8, mimePlain, incr, integer,
            multiple, atomPair;
    };

    void answer(const xcb_selection_request_event_t& request);
    bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
    bool convertMultiple(xcb_window_t requestor, xcb_atom_t property);
    void sendData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                  std::shared_ptr<const std::string> data);
    void continueTransfer(xcb_window_t requestor, xcb_atom_t property);
    void forgetTransfers(xcb_window_t requestor);
    void stopWatching(xcb_window_t requestor);

    xcb_connection_t* connection_;
    int screen_;
    std::shared_ptr<const std::string> utf8_;
    std::shared_ptr<const std::string> latin1_;
    Atoms atoms_{};
    xcb_window_t window_ = XCB_NONE;
    xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
    std::vector<xcb_atom_t> offered_;
    std::size_t chunkSize_ = 0;
    std::vector<Transfer> transfers_;
};

} // namespace keeper
