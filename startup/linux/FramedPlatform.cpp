#include "FramedPlatform.h"

#include "loader/Symbols.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstring>

namespace {

// The few EGL names used here, so that the tool needs neither EGL's headers nor its library
// at link time.
using EGLDisplay = void *;
using EGLBoolean = unsigned int;
using EGLint = int;
const EGLint EGL_EXTENSIONS = 0x3055;
const unsigned EGL_PLATFORM_WAYLAND_KHR = 0x31D8;

bool waylandTriedFirst()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.split(';').first().startsWith("wayland");
    return qgetenv("XDG_SESSION_TYPE") == "wayland";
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

} // namespace

void PreferFramedPlatform()
{
    if (!waylandTriedFirst() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // Without a Wayland connection Qt does not use Wayland anyway; the choice stays Qt's.
    const SharedLibrary client("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    void *(*connect)(const char *);
    void (*disconnect)(void *);
    const bool found = client.Resolve(connect, "wl_display_connect") && client.Resolve(disconnect, "wl_display_disconnect");
    void *display = found ? connect(nullptr) : nullptr;
    if (!display)
        return;
    const bool framed = eglWorks(display);
    disconnect(display);
    if (!framed)
        qputenv("QT_QPA_PLATFORM", "xcb");
}
