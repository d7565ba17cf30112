#include "Startup.h"

#include "PlatformChoice.h"
#include "PathOwnership.h"
#include "PluginPaths.h"

#include <QByteArray>

#include <cstdio>
#include <optional>
#include <unistd.h>

#ifndef ULK_ONE_FILE
namespace {

// The system's Qt takes plugins from the folder that the executable's path names while the
// application object is made, after every check here: only a path that nobody else may change
// names the folder checked. The one-file build loads nothing from disk and starts anywhere.
bool pathIsOwn(const char *program, const QByteArray &pinnedFolder)
{
    const std::optional<PathVerdict> verdict = FirstEntryOthersMayChange(pinnedFolder);
    if (!verdict)
        return true;
    std::fprintf(stderr,
                 "%s: another user may change %s (%s), and Qt would load plugins by its name: "
                 "start the one-file build (ulk-lev-selector-linux-x86_64) in such a folder\n",
                 program, verdict->path.constData(), qUtf8Printable(verdict->why));
    return false;
}

} // namespace
#endif

bool PrepareStartup(const char *argv0, const QByteArray &exeFolder, const QByteArray &pinnedFolder)
{
    const char *program = ProgramName(argv0);
    // The list goes beside the executable and nowhere else: without that folder there is no
    // place to write it, and the window would only fail at Apply.
    if (pinnedFolder.isEmpty()) {
        std::fprintf(stderr,
                     "%s: the folder that holds it cannot be found (its file was removed, "
                     "or it was not started from a file)\n",
                     program);
        return false;
    }
    // Every Qt program has fontconfig look up a font set named ":/non-existent", relative to
    // the current directory: whatever another user put there would be read, or waited on.
    if (::chdir("/") != 0) {
        std::fprintf(stderr, "%s: cannot leave the current directory\n", program);
        return false;
    }
#ifndef ULK_ONE_FILE
    if (!pathIsOwn(program, pinnedFolder))
        return false;
    RestrictPluginPaths(exeFolder);
#else
    Q_UNUSED(exeFolder);
#endif
    return ChooseWorkingPlatform(program);
}
