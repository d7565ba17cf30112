#include "PluginPaths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

const char PathVariable[] = "QT_PLUGIN_PATH";

} // namespace

// Qt 6.4 adds the executable's folder to the plugin paths while the application object is
// made, after the platform's plugins could be looked up by a list set before. What it keeps of
// a list set before is the difference from the list it worked out then (the replay in
// QCoreApplicationPrivate::init): named in QT_PLUGIN_PATH while that first list is worked out,
// the executable's folder is in it, the list set here leaves it out, and the replay removes it
// again from the new list. tests/planted-plugins.sh fails should a Qt do otherwise.
void RestrictPluginPaths(const QByteArray &exeFolder)
{
    const QString own = QDir(QFile::decodeName(exeFolder)).canonicalPath();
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
#ifdef ULK_ARCHIVE_PLUGINS
    // The archive's Qt takes plugins built for it and no others, the user's folders included.
    paths = QStringList{QFile::decodeName(exeFolder + ULK_ARCHIVE_PLUGINS)};
#endif
    QCoreApplication::setLibraryPaths(paths);
    if (wasSet)
        qputenv(PathVariable, userPaths);
    else
        qunsetenv(PathVariable);
}
