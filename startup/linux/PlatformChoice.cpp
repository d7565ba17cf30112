#include "PlatformChoice.h"

#include "PlatformDecision.h"
#include "PlatformProbes.h"

#include "Symbols.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

namespace {

// Long enough for a compositor under load; a user waits no longer than that for the one line.
const int ProbeTimeoutMs = 5000;

#ifdef ULK_ONE_FILE
const QtFrame OwnFrame = QtFrame::Carried;
#else
const QtFrame OwnFrame = QtFrame::System;
#endif

} // namespace

bool WaylandCompositorAnswers()
{
    const SharedLibrary client("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    void *(*connect)(const char *);
    void (*disconnect)(void *);
    if (!client.resolve(connect, "wl_display_connect") || !client.resolve(disconnect, "wl_display_disconnect"))
        return false;
    void *display = connect(nullptr);
    if (!display)
        return false;
    disconnect(display);
    return true;
}

bool ChooseWorkingPlatform(const char *program)
{
    const PlatformEnvironment env = PlatformEnvironment::ofProcess();
    if (!WaylandTriedFirst(env) || env.waylandSocket)
        return true;
    const PlatformProbes probes = ProbeDisplays(env, KeyboardDescriptionsFound(), ProbeTimeoutMs);
    const PlatformVerdict verdict = ChoosePlatform(env, probes, OwnFrame);
    switch (verdict.kind) {
    case PlatformVerdict::Kind::QtsChoice:
        return true;
    case PlatformVerdict::Kind::X:
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    case PlatformVerdict::Kind::Refused:
        break;
    }
    std::fprintf(stderr, "%s: %s\n", program, verdict.reason.constData());
    return false;
}
