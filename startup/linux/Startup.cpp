#include "startup/Startup.h"

#include "FramedPlatform.h"
#include "PluginPaths.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>

bool PrepareStartup(const char *program, const QByteArray &exeFolder)
{
#ifdef ULK_PORTABLE
    // Qt names plugin folders as text only: from a folder whose name is not text the archive's
    // platform plugins could not be found.
    if (QFile::encodeName(QFile::decodeName(exeFolder)) != exeFolder) {
        std::fprintf(stderr, "%s: the name of the folder that holds it must be valid UTF-8\n", program);
        return false;
    }
#else
    Q_UNUSED(program);
#endif
    RestrictPluginPaths(exeFolder);
    PreferFramedPlatform();
    return true;
}
