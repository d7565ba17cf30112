#include "Program.h"

#include "ExePath.h"
#include "FolderPin.h"
#include "Startup.h"
#include "SysUtils.h"

#include <QApplication>

int main(int, char *argv[])
{
    // Read once: the folder that holds the executable now, not whatever its path names later.
    const QByteArray exe = ExecutablePath();
    FolderPin exeFolder = FolderPin::ofRunningExecutable(exe);
    const QByteArray pinned = exeFolder.isPinned() ? exeFolder.pathThroughHandle() : QByteArray();
    if (!PrepareStartup(argv[0], ExtractFilePath(exe), pinned))
        return 1;

    // The program's name alone: none of Qt's own command-line options is read.
    char *arguments[] = {argv[0], nullptr};
    int count = argv[0] ? 1 : 0;
    StartupMessages messages(argv[0]);
    QApplication qt(count, arguments);
    messages.release();

    return RunProgram(std::move(exeFolder));
}
