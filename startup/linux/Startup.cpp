#include "startup/Startup.h"

#include "PlatformChoice.h"
#include "PluginPaths.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <unistd.h>

bool PrepareStartup(const char *argv0, const QByteArray &exeFolder, const QByteArray &pinnedFolder)
{
    const char *program = ProgramName(argv0);
#ifdef ULK_PORTABLE
    // Qt names plugin folders as text only: from a folder whose name is not text the archive's
    // platform plugins could not be found.
    if (QFile::encodeName(QFile::decodeName(exeFolder)) != exeFolder) {
        std::fprintf(stderr, "%s: the name of the folder that holds it must be valid UTF-8\n", program);
        return false;
    }
#endif
    // Every Qt program has fontconfig look up a font set named ":/non-existent", relative to
    // the current directory: whatever another user put there would be read, or waited on.
    if (::chdir("/") != 0) {
        std::fprintf(stderr, "%s: cannot leave the current directory\n", program);
        return false;
    }
    RestrictPluginPaths(exeFolder, pinnedFolder);
    return ChooseWorkingPlatform(program);
}
