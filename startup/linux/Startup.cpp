#include "Startup.h"

#include "PlatformChoice.h"
#include "PluginPaths.h"

#include <QByteArray>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An executable that has lost its name keeps the path that it had, and its folder is pinned
// by that path; one that never had a name (a memfd started with fexecve, named
// "/memfd:NAME (deleted)") would have "/" pinned for it. What lies on another file system than
// the running executable is not its folder.
bool hasFolderOfItsOwn(const QByteArray &pinnedFolder)
{
    struct stat running;
    struct stat folder;
    if (pinnedFolder.isEmpty() || ::stat("/proc/self/exe", &running) != 0
        || ::stat(pinnedFolder.constData(), &folder) != 0)
        return false;
    return running.st_nlink > 0 || running.st_dev == folder.st_dev;
}

} // namespace

bool PrepareStartup(const char *argv0, const QByteArray &exeFolder, const QByteArray &pinnedFolder)
{
    const char *program = ProgramName(argv0);
    // The list goes beside the executable and nowhere else: without that folder there is no
    // place to write it, and the window would only fail at Apply.
    if (!hasFolderOfItsOwn(pinnedFolder)) {
        std::fprintf(stderr, "%s: the folder that holds it cannot be found (its file was removed, "
                     "or it was not started from a file)\n", program);
        return false;
    }
    // Every Qt program has fontconfig look up a font set named ":/non-existent", relative to
    // the current directory: whatever another user put there would be read, or waited on.
    if (::chdir("/") != 0) {
        std::fprintf(stderr, "%s: cannot leave the current directory\n", program);
        return false;
    }
#ifndef ULK_ONE_FILE
    RestrictPluginPaths(exeFolder);
#else
    Q_UNUSED(exeFolder);
#endif
    return ChooseWorkingPlatform(program);
}
