#include "FramedPlatform.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstring>
#include <dlfcn.h>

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

template <class F>
F symbol(void *library, const char *name)
{
    return reinterpret_cast<F>(::dlsym(library, name));
}

// Whether EGL initialises on the Wayland display as Qt's EGL integration asks for it: by
// the Wayland platform where the EGL library offers it, else by the native display. The
// libraries opened here stay loaded: Qt loads them again, and EGL drivers are not made to
// be unloaded.
bool eglWorks(void *display)
{
    void *egl = ::dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!egl)
        return false;
    const auto queryString = symbol<const char *(*)(EGLDisplay, EGLint)>(egl, "eglQueryString");
    const auto platformDisplay = symbol<EGLDisplay (*)(unsigned, void *, const void *)>(egl, "eglGetPlatformDisplay");
    const auto nativeDisplay = symbol<EGLDisplay (*)(void *)>(egl, "eglGetDisplay");
    const auto initialize = symbol<EGLBoolean (*)(EGLDisplay, EGLint *, EGLint *)>(egl, "eglInitialize");
    const auto terminate = symbol<EGLBoolean (*)(EGLDisplay)>(egl, "eglTerminate");
    if (!queryString || !nativeDisplay || !initialize || !terminate)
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
    void *client = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!client)
        return;
    const auto connect = symbol<void *(*)(const char *)>(client, "wl_display_connect");
    const auto disconnect = symbol<void (*)(void *)>(client, "wl_display_disconnect");
    void *display = connect && disconnect ? connect(nullptr) : nullptr;
    if (!display)
        return;
    const bool framed = eglWorks(display);
    disconnect(display);
    if (!framed)
        qputenv("QT_QPA_PLATFORM", "xcb");
}
