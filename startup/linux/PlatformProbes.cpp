#include "PlatformProbes.h"

#include "FrameGlobals.h"
#include "Symbols.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The few EGL names used here, so that the tool needs neither EGL's headers nor its library
// at link time.
using EGLDisplay = void *;
using EGLBoolean = unsigned int;
using EGLint = int;
const EGLint EGL_EXTENSIONS = 0x3055;
const unsigned EGL_PLATFORM_WAYLAND_KHR = 0x31D8;

// What the child process reports, one byte for each probe as it ends.
const char CompositorAnswers = 'W';
const char CompositorRefuses = 'w';
const char FramesByXdg = 'S';
const char FramesByKdeOnly = 'K';
const char FramesByClients = 'C';
const char EglWorks = 'E';
const char EglFails = 'e';
const char XAnswers = 'X';
const char XRefuses = 'x';

#ifdef ULK_ONE_FILE
// Its own frame is as good as the desktop's: whether the compositor draws one does not matter.
const bool FramesMatter = false;

// The one-file build's Qt draws the frame on the software path: EGL is neither needed nor
// loaded.
bool eglWorks(void *)
{
    return true;
}
#else
const bool FramesMatter = true;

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
    egl.resolve(platformDisplay, "eglGetPlatformDisplay");
    if (!egl.resolve(queryString, "eglQueryString") || !egl.resolve(nativeDisplay, "eglGetDisplay")
        || !egl.resolve(initialize, "eglInitialize") || !egl.resolve(terminate, "eglTerminate"))
        return false;
    const char *extensions = queryString(nullptr, EGL_EXTENSIONS);
    const bool byPlatform = platformDisplay && extensions
        && (std::strstr(extensions, "EGL_KHR_platform_wayland") || std::strstr(extensions, "EGL_EXT_platform_wayland"));
    EGLDisplay eglDisplay
        = byPlatform ? platformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr) : nativeDisplay(display);
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglDisplay || !initialize(eglDisplay, &major, &minor))
        return false;
    terminate(eglDisplay);
    return true;
}
#endif

// Whether the X server that DISPLAY names takes a connection and sends its set-up.
bool xServerAnswers()
{
    const SharedLibrary xcb("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    void *(*connect)(const char *, int *);
    int (*hasError)(void *);
    void (*disconnect)(void *);
    if (!xcb.resolve(connect, "xcb_connect") || !xcb.resolve(hasError, "xcb_connection_has_error")
        || !xcb.resolve(disconnect, "xcb_disconnect"))
        return false;
    void *connection = connect(nullptr, nullptr);
    const bool answers = connection && hasError(connection) == 0;
    if (connection)
        disconnect(connection);
    return answers;
}

void say(int fd, char what)
{
    while (::write(fd, &what, 1) < 0 && errno == EINTR) {}
}

// The child's side: connects where Qt's Wayland plugin would, waits for the compositor's
// answer to a round trip, which lists its globals too, then tries EGL there, then X where the
// choice depends on it.
[[noreturn]] void probeInChild(int out, const PlatformEnvironment &env, bool keys)
{
    // EGL's drivers and the libraries' complaints are the child's: the tool says what is
    // missing in its own words.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0)
        ::dup2(null, STDERR_FILENO);
    const SharedLibrary client("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    void *(*connect)(const char *);
    int (*roundtrip)(void *);
    void (*disconnect)(void *);
    void *display = nullptr;
    if (client.resolve(connect, "wl_display_connect") && client.resolve(roundtrip, "wl_display_roundtrip")
        && client.resolve(disconnect, "wl_display_disconnect"))
        display = connect(nullptr);
    if (!display) {
        say(out, CompositorRefuses);
        ::_exit(0);
    }
    using FrameProtocol = PlatformProbes::FrameProtocol;
    FrameProtocol frames = FrameProtocol::None;
    {
        FrameGlobals globals(client, display);
        if (roundtrip(display) < 0) {
            say(out, CompositorRefuses);
            ::_exit(0);
        }
        frames = globals.found();
    }
    say(out, CompositorAnswers);
    say(out,
        frames == FrameProtocol::Xdg           ? FramesByXdg
            : frames == FrameProtocol::KdeOnly ? FramesByKdeOnly
                                               : FramesByClients);
    const bool egl = eglWorks(display);
    say(out, egl ? EglWorks : EglFails);
    disconnect(display);
    const bool framedByQt = FramesMatter && frames != FrameProtocol::Xdg && env.platform.isEmpty();
    if ((!egl || !keys || framedByQt) && !env.display.isEmpty())
        say(out, xServerAnswers() ? XAnswers : XRefuses);
    ::_exit(0);
}

} // namespace

// Whether xkbcommon finds its keyboard descriptions: without them Qt's Wayland plugin has no
// keymap and crashes at the first key (Qt 6.4). Its own complaint is kept off stderr.
bool KeyboardDescriptionsFound()
{
    const SharedLibrary xkb("libxkbcommon.so.0", RTLD_NOW | RTLD_LOCAL);
    void *(*contextNew)(int);
    void (*contextUnref)(void *);
    if (!xkb.resolve(contextNew, "xkb_context_new") || !xkb.resolve(contextUnref, "xkb_context_unref"))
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

// The child is made before Qt has started any thread, so that it may load libraries. What it
// has not said by the deadline counts as no answer: a compositor that said nothing is silent,
// an X server that said nothing does not answer.
PlatformProbes ProbeDisplays(const PlatformEnvironment &env, bool keys, int timeoutMs)
{
    PlatformProbes probes;
    probes.keys = keys;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return probes;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        probeInChild(pipe[1], env, keys);
    }
    ::close(pipe[1]);
    if (child < 0) {
        ::close(pipe[0]);
        return probes;
    }
    QByteArray said;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        pollfd p{pipe[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[8];
        const ssize_t n = ready > 0 ? ::read(pipe[0], buffer, sizeof buffer) : 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        said.append(buffer, n);
    }
    ::close(pipe[0]);
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    // A compositor that answered once and then not while EGL asked is silent as well.
    if (said.contains(CompositorAnswers) && (said.contains(EglWorks) || said.contains(EglFails)))
        probes.compositor = PlatformProbes::Compositor::Answers;
    else if (!said.contains(CompositorRefuses))
        probes.compositor = PlatformProbes::Compositor::Silent;
    if (said.contains(FramesByXdg))
        probes.frames = PlatformProbes::FrameProtocol::Xdg;
    else if (said.contains(FramesByKdeOnly))
        probes.frames = PlatformProbes::FrameProtocol::KdeOnly;
    probes.egl = said.contains(EglWorks);
    probes.xAnswers = said.contains(XAnswers);
    return probes;
}
