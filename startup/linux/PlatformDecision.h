#pragma once

#include <QByteArray>
#include <QByteArrayList>

// What the platform choice goes by: the environment that Qt reads when it picks its platform
// plugin, as it reads it.
struct PlatformEnvironment
{
    QByteArray platform;         // QT_QPA_PLATFORM
    bool waylandDisplay = false; // WAYLAND_DISPLAY set, even empty
    QByteArray waylandName;      // WAYLAND_DISPLAY's value
    bool waylandSocket = false;  // WAYLAND_SOCKET set: a connection handed down, only Qt's to use
    QByteArray sessionType;      // XDG_SESSION_TYPE
    QByteArray display;          // DISPLAY's value

    static PlatformEnvironment ofProcess();
};

// What the probes of the system found, for the case where Wayland is tried first.
struct PlatformProbes
{
    enum class Compositor { Refused, Answers, Silent };
    // The globals through which a compositor draws its clients' frames: xdg-decoration (KWin,
    // sway), KDE's older server-decoration protocol alone, or neither (mutter, weston).
    enum class FrameProtocol { None, KdeOnly, Xdg };
    Compositor compositor = Compositor::Refused; // a connection taken and a round trip answered
    FrameProtocol frames = FrameProtocol::None;  // as the compositor listed its globals then
    bool egl = false;                            // EGL initialises on that display
    bool keys = false;                           // xkbcommon finds its keyboard descriptions
    bool xAnswers = false;                       // the X server that DISPLAY names takes a connection
};

// Whose frame Qt's Wayland client draws where the compositor draws none. The system's Qt 6.4
// decoration cuts the caption with no ellipsis, offers minimize and maximize buttons that do
// nothing and sends size limits that leave its own margins out; the one-file build carries its
// own, which does as the desktop's windows do.
enum class QtFrame { System, Carried };

struct PlatformVerdict
{
    enum class Kind { QtsChoice, X, Refused };
    Kind kind = Kind::QtsChoice;
    QByteArray reason; // for Refused: the line to show, after the program's name
};

// The platform names that Qt 6.4 tries, in its order (QGuiApplicationPrivate::
// createPlatformIntegration and init_platform): QT_QPA_PLATFORM's list where it is set, else
// Wayland first wherever WAYLAND_DISPLAY is set or the session type is "wayland", then X, the
// default platform. Each name as Qt compares it: without its arguments, in lower case.
QByteArrayList QtPlatformOrder(const PlatformEnvironment &env);

// Whether the first platform that Qt tries is one of its Wayland plugins.
bool WaylandTriedFirst(const PlatformEnvironment &env);

// The compositor as a message names it: its socket's name.
QByteArray CompositorName(const PlatformEnvironment &env);

// Where Wayland is tried first and a compositor answers, what it lacks (EGL for the window's
// frame, keyboard descriptions for keys) sends the tool to X where an X server answers; without
// one, missing keyboard descriptions are refused and a missing EGL left to Qt. A compositor that
// takes the connection and never answers is refused. Where the compositor draws no frame for
// Qt's windows (Qt 6.4 asks through xdg-decoration only) and Qt's would be the system's, Qt's
// own choice of Wayland goes to X as well where an X server answers, so that the window
// manager (mutter, weston's) frames the window as the desktop's others; a Wayland platform
// named in QT_QPA_PLATFORM is kept.
PlatformVerdict ChoosePlatform(const PlatformEnvironment &env, const PlatformProbes &probes, QtFrame frame);
