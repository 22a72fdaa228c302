#pragma once

#include <QString>

#include <functional>

class QWindow;

namespace platform {

// On Wayland a window cannot raise another program's window: the compositor gives a token
// (xdg_activation_v1) for the input the user just gave `window`, and the program started with it in
// XDG_ACTIVATION_TOKEN (or the running one it hands over to) shows itself with it. `then` gets the token,
// or an empty string: elsewhere than on Wayland at once, within the call; on Wayland from the event loop,
// once the compositor answered, or without one when it offers no such protocol or gave none within a
// short bound. Never blocks.
void askActivationToken(QWindow* window, const QString& appId,
                        std::function<void(const QString& token)> then);

} // namespace platform
