#include "Startup.h"

#include "ExePath.h"
#include "PluginPaths.h"
#include "SysUtils.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char *program = "";
QList<QPair<QtMsgType, QString>> heldMessages;

// While the application object is being made, Qt's only fatal error is that it found no
// window system to talk to: it would abort and leave a core file.
void startupMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: no display could be opened\n", program);
        std::fflush(stderr);
        ::_exit(1);
    }
    heldMessages.append({type, message});
}

} // namespace

int RunApplication(char *programName, const std::function<int()> &body)
{
    const char *slash = programName ? std::strrchr(programName, '/') : nullptr;
    program = slash ? slash + 1 : programName ? programName : "";
    static char *arguments[] = {programName, nullptr};
    static int count = programName ? 1 : 0;

#ifdef ULK_PORTABLE
    // Qt names plugin folders as text only: from a folder whose name is not text the archive's
    // platform plugins could not be found.
    const QByteArray folder = ExtractFilePath(ExecutablePath());
    if (QFile::encodeName(QFile::decodeName(folder)) != folder) {
        std::fprintf(stderr, "%s: the name of the folder that holds it must be valid UTF-8\n", program);
        return 1;
    }
#endif
    // The qt.conf that the build puts inside the executable keeps Qt from reading one beside the
    // executable, and these paths keep Qt from looking there for plugins.
    const QStringList pluginPaths = RestrictPluginPaths();
    const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
    QApplication app(count, arguments);
    qInstallMessageHandler(previous);
    KeepPluginPaths(pluginPaths);
    for (const auto &[type, message] : std::as_const(heldMessages))
        qt_message_output(type, QMessageLogContext(), message);
    heldMessages.clear();
    return body();
}
