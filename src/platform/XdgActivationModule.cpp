// quipstack-xdg-activation.so: the window's only code that speaks a Wayland protocol of its own. Plain
// libwayland-client with the binding wayland-scanner generates, so that it rides on the connection and
// the library Qt's Wayland plugin has already loaded and depends on nothing of Qt's private side.

#include <cstring>
#include <type_traits>

#include <wayland-client.h>

#include "platform/XdgActivation.h"
#include "xdg-activation-v1-client-protocol.h"

// One activation request: its registry, the pending sync callback, the bound activation global and
// at most one token; every listener gets this struct as its data.
struct QuipstackActivation {
    wl_display* display = nullptr;
    const QuipstackActivationCalls* calls = nullptr;
    void* data = nullptr;
    wl_registry* registry = nullptr;
    // Non-null until the sync answer arrives; end destroys it if it is still pending.
    wl_callback* listed = nullptr;
    xdg_activation_v1* activation = nullptr;
    xdg_activation_token_v1* token = nullptr;
    // Records only whether a seat was advertised; no seat is bound here.
    bool seat = false;
};

namespace {

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/) {
    auto* request = static_cast<QuipstackActivation*>(data);
    // Binds version 1 of the first xdg_activation_v1 advertised; any later one is ignored.
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !request->activation)
        request->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0)
        request->seat = true;
}

// Removed globals are not tracked.
void globalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

const wl_registry_listener registryListener = {global, globalRemove};

// The registry's globals all come before the answer to a sync asked after it.
void listed(void* data, wl_callback* callback, uint32_t /*time*/) {
    auto* request = static_cast<QuipstackActivation*>(data);
    // The sync callback fires once: it is destroyed here and nulled so that end does not destroy
    // it a second time.
    wl_callback_destroy(callback);
    request->listed = nullptr;
    // Runs after every initial global has been announced, so activation and seat are final at this
    // point.
    request->calls->globals(request->data, request->activation != nullptr, request->seat);
}

const wl_callback_listener listedListener = {listed};

void tokenDone(void* data, xdg_activation_token_v1* /*token*/, const char* token) {
    auto* request = static_cast<QuipstackActivation*>(data);
    // The token object stays alive until end destroys it.
    request->calls->token(request->data, token);
}

const xdg_activation_token_v1_listener tokenListener = {tokenDone};

} // namespace

extern "C" {

__attribute__((visibility("default"))) QuipstackActivation*
quipstack_activation_start(void* display, const QuipstackActivationCalls* calls, void* data) {
    // The caller holds this until quipstack_activation_end deletes it.
    auto* request = new QuipstackActivation;
    request->display = static_cast<wl_display*>(display);
    request->calls = calls;
    request->data = data;
    request->registry = wl_display_get_registry(request->display);
    wl_registry_add_listener(request->registry, &registryListener, request);
    // A sync asked after the registry: its done event marks the end of the initial global list.
    request->listed = wl_display_sync(request->display);
    wl_callback_add_listener(request->listed, &listedListener, request);
    // Flushed so the requests go out now instead of waiting in the connection's buffer.
    wl_display_flush(request->display);
    return request;
}

__attribute__((visibility("default"))) void quipstack_activation_ask(QuipstackActivation* request,
                                                                     void* surface, void* seat,
                                                                     uint32_t serial, const char* appId) {
    // Does nothing before the globals are known, when the protocol is absent, or once a token has
    // been asked for: one token per request.
    if (!request->activation || request->token)
        return;
    request->token = xdg_activation_v1_get_activation_token(request->activation);
    xdg_activation_token_v1_add_listener(request->token, &tokenListener, request);
    // The serial means nothing without a seat, so it is sent only together with one.
    if (seat)
        xdg_activation_token_v1_set_serial(request->token, serial, static_cast<wl_seat*>(seat));
    if (surface)
        xdg_activation_token_v1_set_surface(request->token, static_cast<wl_surface*>(surface));
    if (appId)
        xdg_activation_token_v1_set_app_id(request->token, appId);
    // Commit sends the request; the answer comes back through tokenDone.
    xdg_activation_token_v1_commit(request->token);
    wl_display_flush(request->display);
}

__attribute__((visibility("default"))) void quipstack_activation_end(QuipstackActivation* request) {
    // Each proxy still alive is destroyed before the struct is deleted, so no later event reaches
    // freed memory.
    if (request->token)
        xdg_activation_token_v1_destroy(request->token);
    if (request->activation)
        xdg_activation_v1_destroy(request->activation);
    if (request->listed)
        wl_callback_destroy(request->listed);
    wl_registry_destroy(request->registry);
    wl_display_flush(request->display);
    delete request;
}
}

// The window calls these through the types it knows them by.
static_assert(std::is_same_v<decltype(&quipstack_activation_start), QuipstackActivationStart>);
static_assert(std::is_same_v<decltype(&quipstack_activation_ask), QuipstackActivationAsk>);
static_assert(std::is_same_v<decltype(&quipstack_activation_end), QuipstackActivationEnd>);
