#include "PlatformDecision.h"

#include <QtGlobal>

PlatformEnvironment PlatformEnvironment::ofProcess()
{
    PlatformEnvironment env;
    env.platform = qgetenv("QT_QPA_PLATFORM");
    env.waylandDisplay = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    env.waylandName = qgetenv("WAYLAND_DISPLAY");
    env.waylandSocket = qEnvironmentVariableIsSet("WAYLAND_SOCKET");
    env.sessionType = qgetenv("XDG_SESSION_TYPE");
    env.display = qgetenv("DISPLAY");
    return env;
}

QByteArrayList QtPlatformOrder(const PlatformEnvironment &env)
{
    QByteArrayList order;
    if (env.platform.isEmpty()) {
        // X is the default platform on Linux: tried whether DISPLAY is set or not.
        if (env.waylandDisplay || env.sessionType == "wayland")
            order.append("wayland");
        order.append("xcb");
        return order;
    }
    // Empty entries are skipped, arguments follow a ':', and the plugin's key is matched
    // without regard to case.
    for (const QByteArray &entry : env.platform.split(';')) {
        for (const QByteArray &part : entry.split(':')) {
            if (!part.isEmpty()) {
                order.append(part.toLower());
                break;
            }
        }
    }
    return order;
}

bool WaylandTriedFirst(const PlatformEnvironment &env)
{
    const QByteArrayList order = QtPlatformOrder(env);
    return !order.isEmpty() && order.first().startsWith("wayland");
}

QByteArray CompositorName(const PlatformEnvironment &env)
{
    return env.waylandName.isEmpty() ? QByteArray("wayland-0") : env.waylandName;
}

PlatformVerdict ChoosePlatform(const PlatformEnvironment &env, const PlatformProbes &probes, QtFrame frame)
{
    using Kind = PlatformVerdict::Kind;
    using Compositor = PlatformProbes::Compositor;
    // A connection handed down is Qt's alone; without a compositor Qt goes on to its next choice.
    if (!WaylandTriedFirst(env) || env.waylandSocket || probes.compositor == Compositor::Refused)
        return {};
    if (probes.compositor == Compositor::Silent)
        return {Kind::Refused, "the Wayland compositor " + CompositorName(env) + " does not answer"};
    const bool framedByQt = probes.frames != PlatformProbes::FrameProtocol::Xdg;
    const bool framedBadly = framedByQt && frame == QtFrame::System && env.platform.isEmpty();
    if (probes.egl && probes.keys && !framedBadly)
        return {};
    if (probes.xAnswers)
        return {Kind::X, {}};
    if (!probes.keys) {
        QByteArray reason = "cannot take keys on Wayland: xkbcommon's keyboard descriptions are missing "
                            "(/usr/share/X11/xkb, Debian's package xkb-data)";
        if (!env.display.isEmpty())
            reason += ", and the X display " + env.display + " does not answer";
        return {Kind::Refused, reason};
    }
    return {};
}
