#include "Startup.h"

#include "ExePath.h"
#include "FramedPlatform.h"
#include "PluginPaths.h"
#include "SysUtils.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char *program = "";

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> heldMessages;

const char LibraryCategory[] = "qt.core.library";
const QLatin1String PluginNotLoaded("Could not load the Qt platform plugin \"");

// The platform whose connection to its window system failed, as Qt 6 words it; else empty.
QString unreachablePlatform(const HeldMessage &m)
{
    if (m.category == "qt.qpa.xcb" && m.text.startsWith(QLatin1String("could not connect to display")))
        return QStringLiteral("xcb");
    if (m.text.contains(QLatin1String("Failed to create wl_display")))
        return QStringLiteral("wayland");
    return {};
}

// Says in one line that no display could be opened when every platform that Qt tried failed
// to connect to its window system; otherwise gives Qt's own reason, what the library loader
// said included.
void reportFailure(const QString &fatal)
{
    QStringList tried;
    QStringList unreachable;
    for (const HeldMessage &m : std::as_const(heldMessages)) {
        if (m.text.startsWith(PluginNotLoaded))
            tried.append(m.text.mid(PluginNotLoaded.size()).section(QLatin1Char('"'), 0, 0));
        unreachable.append(unreachablePlatform(m));
    }
    const bool noDisplay = !tried.isEmpty() && std::all_of(tried.cbegin(), tried.cend(), [&](const QString &p) {
        return unreachable.contains(p);
    });
    if (noDisplay) {
        std::fprintf(stderr, "%s: no display could be opened\n", program);
        return;
    }
    for (const HeldMessage &m : std::as_const(heldMessages)) {
        const bool loaderFailure = m.category == LibraryCategory && m.text.contains(QLatin1String("Cannot load library"));
        if (m.type != QtDebugMsg || loaderFailure)
            std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(m.text));
    }
    std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(fatal.section(QLatin1Char('\n'), 0, 0)));
}

// While the application object is being made, Qt's only fatal error is that it could not
// start a platform plugin: it would abort and leave a core file.
void startupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        reportFailure(message);
        std::fflush(stderr);
        ::_exit(1);
    }
    heldMessages.append({type, QByteArray(context.category ? context.category : ""), message});
}

} // namespace

int RunApplication(char *programName, const std::function<int()> &body)
{
    const char *slash = programName ? std::strrchr(programName, '/') : nullptr;
    program = slash ? slash + 1 : programName ? programName : "";
    static char *arguments[] = {programName, nullptr};
    static int count = programName ? 1 : 0;

    const QByteArray folder = ExtractFilePath(ExecutablePath());
#ifdef ULK_PORTABLE
    // Qt names plugin folders as text only: from a folder whose name is not text the archive's
    // platform plugins could not be found.
    if (QFile::encodeName(QFile::decodeName(folder)) != folder) {
        std::fprintf(stderr, "%s: the name of the folder that holds it must be valid UTF-8\n", program);
        return 1;
    }
#endif
    // The qt.conf that the build puts inside the executable keeps Qt from reading one beside the
    // executable, and these paths keep Qt from looking there for plugins.
    const QStringList pluginPaths = RestrictPluginPaths(folder);
    PreferFramedPlatform();
    // The library loader's reasons are debug messages, off by default: held while Qt starts,
    // shown only if it cannot.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.library.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
    QApplication app(count, arguments);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    KeepPluginPaths(pluginPaths);
    for (const HeldMessage &m : std::as_const(heldMessages)) {
        if (m.category != LibraryCategory)
            qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    }
    heldMessages.clear();
    return body();
}
