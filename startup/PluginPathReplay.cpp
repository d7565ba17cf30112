#include "PluginPathReplay.h"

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
// a foreign folder is in it, the list set here leaves it out, and the replay removes it again
// from the new list. tests/planted-plugins.sh (Linux) and tests/windows.sh fail should a Qt do
// otherwise.
void SetPluginPathsBeforeApplication(const QStringList &foreign,
                                     const std::function<QStringList(const QStringList &)> &choose)
{
    const bool wasSet = qEnvironmentVariableIsSet(PathVariable);
    const QByteArray userPaths = qgetenv(PathVariable);
    QByteArray named = userPaths;
    for (const QString &folder : foreign)
        named += (named.isEmpty() ? QByteArray() : QFile::encodeName(QString(QDir::listSeparator())))
            + QFile::encodeName(folder);
    qputenv(PathVariable, named);
    QCoreApplication::setLibraryPaths(choose(QCoreApplication::libraryPaths()));
    if (wasSet)
        qputenv(PathVariable, userPaths);
    else
        qunsetenv(PathVariable);
}
