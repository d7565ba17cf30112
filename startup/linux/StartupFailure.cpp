#include "HeldMessages.h"
#include "Startup.h"

#include "PlatformChoice.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Qt says which platforms it tried and why each failed only in its log messages: the wording
// matched here is Qt 6.4's (qguiapplication.cpp, the xcb and Wayland integrations). Should a
// later Qt word them otherwise, a display that cannot be opened gets Qt's own lines instead of
// the one line; tests/no-display.sh checks the one line for X11 and Wayland.
const QLatin1String PluginNotLoaded("Could not load the Qt platform plugin \"");
const QLatin1String PluginNotFound("Could not find the Qt platform plugin \"");

// The platform whose connection to its window system failed; else empty.
QString unreachablePlatform(const HeldMessage &m)
{
    if (m.category == "qt.qpa.xcb" && m.text.startsWith(QLatin1String("could not connect to display")))
        return QStringLiteral("xcb");
    if (m.text.contains(QLatin1String("Failed to create wl_display")))
        return QStringLiteral("wayland");
    return {};
}

} // namespace

const char *ProgramName(const char *argv0)
{
    const char *slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    return slash ? slash + 1 : argv0 ? argv0 : "";
}

// Says in one line that Qt's Wayland plugin is missing where a compositor answers and nothing
// else could be opened, or that no display could be opened when every platform that Qt tried
// failed to connect to its window system; otherwise gives Qt's own reason, what the library
// loader said included.
void ReportStartupFailure(const char *program, const QString &fatal, const QList<HeldMessage> &heldMessages)
{
    QStringList tried;
    QStringList missing;
    QStringList unreachable;
    auto named = [](const QString &text, qsizetype at) { return text.mid(at).section(QLatin1Char('"'), 0, 0); };
    for (const HeldMessage &m : std::as_const(heldMessages)) {
        if (m.text.startsWith(PluginNotLoaded))
            tried.append(named(m.text, PluginNotLoaded.size()));
        if (m.text.startsWith(PluginNotFound))
            missing.append(named(m.text, PluginNotFound.size()));
        unreachable.append(unreachablePlatform(m));
    }
    const bool noneAnswered
        = std::all_of(tried.cbegin(), tried.cend(), [&](const QString &p) { return unreachable.contains(p); });
    if (noneAnswered && missing.contains(QLatin1String("wayland")) && WaylandCompositorAnswers()) {
        std::fprintf(stderr, "%s: Qt's Wayland platform plugin is missing (Debian's package qt6-wayland)\n", program);
        return;
    }
    if (noneAnswered && !tried.isEmpty()) {
        std::fprintf(stderr, "%s: no display could be opened\n", program);
        return;
    }
    for (const HeldMessage &m : std::as_const(heldMessages)) {
        const bool loaderFailure
            = m.category == LibraryCategory && m.text.contains(QLatin1String("Cannot load library"));
        if (m.type != QtDebugMsg || loaderFailure)
            std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(m.text));
    }
    std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(fatal.section(QLatin1Char('\n'), 0, 0)));
}
