#pragma once

#include <cstdint>

// The boundary between the window and quipstack-xdg-activation.so, the small module that speaks
// xdg_activation_v1 over libwayland-client. The window loads the module only on Wayland (dlopen), so an
// X11 start loads no Wayland library; everything crosses as plain C, the Wayland objects as the pointers
// Qt's native interface gives.
extern "C" {

struct QuipstackActivation;

struct QuipstackActivationCalls {
    // The compositor's globals are known: whether it offers xdg_activation_v1 and a seat.
    void (*globals)(void* data, int activation, int seat);
    // The token the compositor made (xdg_activation_token_v1.done).
    void (*token)(void* data, const char* token);
};

// Lists the compositor's globals on `display`'s default queue, which Qt's event loop dispatches: the calls
// come from there, never from inside the start. `calls` and `data` must outlive the request.
using QuipstackActivationStart = QuipstackActivation* (*)(void* display,
                                                          const QuipstackActivationCalls* calls, void* data);
// Asks for a token once the globals are known and the protocol is offered; `surface`, `seat` and `appId`
// may be null (then not given).
using QuipstackActivationAsk = void (*)(QuipstackActivation* request, void* surface, void* seat,
                                        uint32_t serial, const char* appId);
// Lets the request go, whatever its state; no call comes after.
using QuipstackActivationEnd = void (*)(QuipstackActivation* request);
}

namespace platform {
inline constexpr char kXdgActivationModuleName[] = "quipstack-xdg-activation.so";
inline constexpr char kXdgActivationStartName[] = "quipstack_activation_start";
inline constexpr char kXdgActivationAskName[] = "quipstack_activation_ask";
inline constexpr char kXdgActivationEndName[] = "quipstack_activation_end";
} // namespace platform
