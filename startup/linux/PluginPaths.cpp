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
// again from the new list. Where the executable has lost its name, Qt takes the current
// directory for its folder; it is left out the same way. tests/planted-plugins.sh fails should
// a Qt do otherwise.
void RestrictPluginPaths(const QByteArray &exeFolder, const QByteArray &pinnedFolder)
{
    QStringList foreign{QDir::currentPath()};
    if (const QString own = QDir(QFile::decodeName(exeFolder)).canonicalPath(); !own.isEmpty())
        foreign.append(own);
    const bool wasSet = qEnvironmentVariableIsSet(PathVariable);
    const QByteArray userPaths = qgetenv(PathVariable);
    QByteArray named = userPaths;
    for (const QString &folder : std::as_const(foreign))
        named += (named.isEmpty() ? "" : ":") + QFile::encodeName(folder);
    qputenv(PathVariable, named);
    QStringList paths = QCoreApplication::libraryPaths();
    paths.removeIf([&](const QString &p) { return foreign.contains(p) || QDir::isRelativePath(p); });
#ifdef ULK_ARCHIVE_PLUGINS
    // The archive's Qt takes plugins built for it and no others, the user's folders included.
    paths = QStringList{QFile::decodeName(pinnedFolder + ULK_ARCHIVE_PLUGINS)};
#else
    Q_UNUSED(pinnedFolder);
#endif
    QCoreApplication::setLibraryPaths(paths);
    if (wasSet)
        qputenv(PathVariable, userPaths);
    else
        qunsetenv(PathVariable);
}
