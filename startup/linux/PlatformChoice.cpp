#include "PlatformChoice.h"

#include "loader/Symbols.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace {

// The few EGL names used here, so that the tool needs neither EGL's headers nor its library
// at link time.
using EGLDisplay = void *;
using EGLBoolean = unsigned int;
using EGLint = int;
const EGLint EGL_EXTENSIONS = 0x3055;
const unsigned EGL_PLATFORM_WAYLAND_KHR = 0x31D8;

// Qt 6.4's order (QGuiApplicationPrivate::createPlatformIntegration): QT_QPA_PLATFORM's list
// where it is set; else Wayland first wherever WAYLAND_DISPLAY is set or the session type is
// "wayland", whatever else the session type says.
bool waylandTriedFirst()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.split(';').first().startsWith("wayland");
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

// Whether xkbcommon finds its keyboard descriptions: without them Qt's Wayland plugin has no
// keymap and crashes at the first key (Qt 6.4). Its own complaint is kept off stderr: the
// tool says what is missing in its own words.
bool keyboardDescriptionsFound()
{
    const SharedLibrary xkb("libxkbcommon.so.0", RTLD_NOW | RTLD_LOCAL);
    void *(*contextNew)(int);
    void (*contextUnref)(void *);
    if (!xkb.Resolve(contextNew, "xkb_context_new") || !xkb.Resolve(contextUnref, "xkb_context_unref"))
        return false;
    const QByteArray level = qgetenv("XKB_LOG_LEVEL");
    qputenv("XKB_LOG_LEVEL", "critical");
    void *context = contextNew(0);
    if (level.isNull())
        qunsetenv("XKB_LOG_LEVEL");
    else
        qputenv("XKB_LOG_LEVEL", level);
    if (!context)
        return false;
    contextUnref(context);
    return true;
}

// Whether EGL initialises on the Wayland display as Qt's EGL integration asks for it: by
// the Wayland platform where the EGL library offers it, else by the native display.
bool eglWorks(void *display)
{
    const SharedLibrary egl("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    const char *(*queryString)(EGLDisplay, EGLint);
    EGLDisplay (*platformDisplay)(unsigned, void *, const void *);
    EGLDisplay (*nativeDisplay)(void *);
    EGLBoolean (*initialize)(EGLDisplay, EGLint *, EGLint *);
    EGLBoolean (*terminate)(EGLDisplay);
    egl.Resolve(platformDisplay, "eglGetPlatformDisplay");
    if (!egl.Resolve(queryString, "eglQueryString") || !egl.Resolve(nativeDisplay, "eglGetDisplay")
        || !egl.Resolve(initialize, "eglInitialize") || !egl.Resolve(terminate, "eglTerminate"))
        return false;
    const char *extensions = queryString(nullptr, EGL_EXTENSIONS);
    const bool byPlatform = platformDisplay && extensions
                            && (std::strstr(extensions, "EGL_KHR_platform_wayland")
                                || std::strstr(extensions, "EGL_EXT_platform_wayland"));
    EGLDisplay eglDisplay = byPlatform ? platformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr)
                                       : nativeDisplay(display);
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglDisplay || !initialize(eglDisplay, &major, &minor))
        return false;
    terminate(eglDisplay);
    return true;
}

// A connection to the compositor where Qt's Wayland plugin would connect, handed to use and
// closed; false where no compositor answers.
template <class Use>
bool withWaylandDisplay(Use use)
{
    const SharedLibrary client("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    void *(*connect)(const char *);
    void (*disconnect)(void *);
    if (!client.Resolve(connect, "wl_display_connect") || !client.Resolve(disconnect, "wl_display_disconnect"))
        return false;
    void *display = connect(nullptr);
    if (!display)
        return false;
    use(display);
    disconnect(display);
    return true;
}

} // namespace

bool WaylandCompositorAnswers()
{
    return withWaylandDisplay([](void *) {});
}

bool ChooseWorkingPlatform(const char *program)
{
    if (!waylandTriedFirst())
        return true;
    bool framed = false;
    // Without a Wayland connection Qt does not use Wayland anyway; the choice stays Qt's.
    if (!withWaylandDisplay([&](void *display) { framed = eglWorks(display); }))
        return true;
    const bool keys = keyboardDescriptionsFound();
    const bool x = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (x && (!framed || !keys)) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    if (!keys) {
        std::fprintf(stderr, "%s: cannot take keys on Wayland: xkbcommon's keyboard descriptions are missing "
                     "(/usr/share/X11/xkb, Debian's package xkb-data)\n", program);
        return false;
    }
    return true;
}
