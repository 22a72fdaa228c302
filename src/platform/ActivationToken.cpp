#include "platform/ActivationToken.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h> // Qt6::GuiPrivate: the QPA native interface, stable since Qt 5.0
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <dlfcn.h>

#include "platform/XdgActivation.h"

namespace platform {

namespace {

// The compositor answers within a round trip or two; past this the program starts without a token (then
// it only asks for attention) rather than leave the user waiting.
constexpr int kAnswerBoundMs = 500;

struct Module {
    QuipstackActivationStart start = nullptr;
    QuipstackActivationAsk ask = nullptr;
    QuipstackActivationEnd end = nullptr;
};

// Loaded once, on the first request, from beside the executable; it stays for the process.
const Module* loadedModule() {
    static const Module module = [] {
        Module found;
        const QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath()) + '/' +
                                QByteArray(kXdgActivationModuleName);
        void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return found;
        found.start = reinterpret_cast<QuipstackActivationStart>(dlsym(handle, kXdgActivationStartName));
        found.ask = reinterpret_cast<QuipstackActivationAsk>(dlsym(handle, kXdgActivationAskName));
        found.end = reinterpret_cast<QuipstackActivationEnd>(dlsym(handle, kXdgActivationEndName));
        return found;
    }();
    return module.start && module.ask && module.end ? &module : nullptr;
}

class TokenRequest : public QObject {
public:
    TokenRequest(const Module& module, QWindow* window, QByteArray appId,
                 std::function<void(const QString&)> then)
        : module_(module)
        , window_(window)
        , appId_(std::move(appId))
        , then_(std::move(then)) {
        bound_.setSingleShot(true);
        connect(&bound_, &QTimer::timeout, this, [this] { finish({}); });
        // The connection goes with the application object, before its children: a request still open at
        // the quit is let go while the connection is there.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TokenRequest::letGo);
    }
    ~TokenRequest() override { letGo(); }
    TokenRequest(const TokenRequest&) = delete;
    TokenRequest& operator=(const TokenRequest&) = delete;

    void start(void* display) {
        bound_.start(kAnswerBoundMs);
        request_ = module_.start(display, &calls_, this);
    }

private:
    void letGo() {
        done_ = true;
        bound_.stop();
        if (request_)
            module_.end(request_);
        request_ = nullptr;
    }

    static void globals(void* data, int activation, int seat) {
        static_cast<TokenRequest*>(data)->ask(activation != 0, seat != 0);
    }
    static void token(void* data, const char* token) {
        static_cast<TokenRequest*>(data)->finish(QString::fromUtf8(token));
    }

    void ask(bool activation, bool seat) {
        if (!activation) {
            finish({});
            return;
        }
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        void* surface = window_ ? native->nativeResourceForWindow("surface", window_) : nullptr;
        // Qt's plugin answers "wl_seat" and "serial" from its first seat, which it dereferences: asked only
        // when the compositor has one. The serial is the last input event's, the user's choice of the menu.
        void* wlSeat = seat ? native->nativeResourceForIntegration("wl_seat") : nullptr;
        const auto serial = wlSeat ? static_cast<uint32_t>(reinterpret_cast<quintptr>(
                                         native->nativeResourceForIntegration("serial")))
                                   : 0U;
        module_.ask(request_, surface, wlSeat, serial, appId_.constData());
    }

    // Called from inside the Wayland dispatch or from the bound: the request is let go from the loop.
    void finish(const QString& token) {
        if (done_)
            return;
        done_ = true;
        bound_.stop();
        then_(token);
        deleteLater();
    }

    const Module& module_;
    QPointer<QWindow> window_;
    QByteArray appId_;
    std::function<void(const QString&)> then_;
    QTimer bound_;
    QuipstackActivation* request_ = nullptr;
    bool done_ = false;
    const QuipstackActivationCalls calls_ = {&TokenRequest::globals, &TokenRequest::token};
};

} // namespace

void askActivationToken(QWindow* window, const QString& appId,
                        std::function<void(const QString& token)> then) {
    // "wayland", "wayland-egl" and the like: Qt's Wayland plugin, whose library the module rides on.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        then({});
        return;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    void* display = native ? native->nativeResourceForIntegration("wl_display") : nullptr;
    const Module* module = display ? loadedModule() : nullptr;
    if (!module) {
        then({});
        return;
    }
    auto* request = new TokenRequest(*module, window, appId.toUtf8(), std::move(then));
    request->setParent(QCoreApplication::instance());
    request->start(display);
}

} // namespace platform
