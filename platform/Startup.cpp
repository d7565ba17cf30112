#include "Startup.h"

#include "ExePath.h"
#include "SysUtils.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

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
    // The packaged tool brings its own Qt: its plugins are those of the folder that comes with
    // it, and only those. The system's build never looks beside itself for code.
    QCoreApplication::setLibraryPaths(
        {QFile::decodeName(ExtractFilePath(ExecutablePath()) + "ulk-lev-selector.libs/plugins")});
#endif
    const QtMessageHandler previous = qInstallMessageHandler(startupMessage);
    QApplication app(count, arguments);
    qInstallMessageHandler(previous);
    for (const auto &[type, message] : std::as_const(heldMessages))
        qt_message_output(type, QMessageLogContext(), message);
    heldMessages.clear();
    return body();
}
