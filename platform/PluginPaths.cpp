#include "PluginPaths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

const char PathVariable[] = "QT_PLUGIN_PATH";

} // namespace

QStringList RestrictPluginPaths(const QByteArray &exeFolder)
{
    const QString own = QDir(QFile::decodeName(exeFolder)).canonicalPath();

    // Qt adds the executable's folder when the application object is made, unless its list
    // already holds it. Named in the variable while the list is first made, the folder
    // counts as known; the manual list set next leaves it out, and the application
    // object's start-up keeps that difference when it makes the list anew.
    const bool wasSet = qEnvironmentVariableIsSet(PathVariable);
    const QByteArray userPaths = qgetenv(PathVariable);
    if (!own.isEmpty()) {
        QByteArray paths = userPaths;
        if (!paths.isEmpty())
            paths += ':';
        qputenv(PathVariable, paths + QFile::encodeName(own));
    }
    QStringList paths = QCoreApplication::libraryPaths();
    paths.removeAll(own);
#ifdef ULK_PORTABLE
    // The archive's Qt takes plugins built for it and no others, the user's folders included.
    paths = QStringList{QFile::decodeName(exeFolder + "ulk-lev-selector.libs/plugins")};
#endif
    QCoreApplication::setLibraryPaths(paths);
    if (wasSet)
        qputenv(PathVariable, userPaths);
    else
        qunsetenv(PathVariable);
    return paths;
}

void KeepPluginPaths(const QStringList &paths)
{
    if (QCoreApplication::libraryPaths() != paths)
        QCoreApplication::setLibraryPaths(paths);
}
