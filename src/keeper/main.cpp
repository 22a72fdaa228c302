// quipstack-keeper: keeps the clipboard text of a Quipstack that has ended, on X11 displays where no
// clipboard manager takes it over. It reads the hand-over (keeper/HandOver.h: the time at which the program
// took the clipboard, the targets it offered, the length, the UTF-8 text) from its standard input until end
// of file; only a whole one counts: a program killed while writing leaves the keeper nothing to serve, and
// it ends. It then takes the CLIPBOARD with the program's time, so that whoever copied since keeps the
// clipboard (the keeper then ends at once), and serves it until another client takes the clipboard or the
// display goes away. Closing its standard input tells the program that started it that the clipboard is
// taken (or that the keeper gave up), so the program can end without a moment in which the clipboard is
// empty.
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

#include "keeper/HandOver.h"
#include "keeper/SelectionServer.h"

namespace {

bool readAll(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            return true;
        else if (errno != EINTR)
            return false;
    }
}

} // namespace

int main() {
    std::string bytes;
    if (!readAll(STDIN_FILENO, bytes))
        return EXIT_FAILURE;
    std::optional<keeper::HandOver> handOver = keeper::parseHandOver(std::move(bytes));
    if (!handOver)
        return EXIT_FAILURE;
    // Hold no folder of the program's busy.
    if (chdir("/") != 0)
        return EXIT_FAILURE;

    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return EXIT_FAILURE;
    }
    keeper::SelectionServer server(connection, screen, std::move(handOver->text), handOver->targets);
    const bool owned = server.acquire(handOver->time);
    close(STDIN_FILENO);
    if (owned)
        server.run();
    xcb_disconnect(connection);
    return owned ? EXIT_SUCCESS : EXIT_FAILURE;
}
