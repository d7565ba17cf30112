#include "PluginPaths.h"

#include "startup/PluginPathReplay.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

// Where the executable has lost its name, Qt takes the current directory for its folder; it is
// kept out the same way as the executable's folder.
void RestrictPluginPaths(const QByteArray &exeFolder, const QByteArray &pinnedFolder)
{
    QStringList foreign{QDir::currentPath()};
    if (const QString own = QDir(QFile::decodeName(exeFolder)).canonicalPath(); !own.isEmpty())
        foreign.append(own);
    SetPluginPathsBeforeApplication(foreign, [&](QStringList paths) {
        paths.removeIf([&](const QString &p) { return foreign.contains(p) || QDir::isRelativePath(p); });
#ifdef ULK_ARCHIVE_PLUGINS
        // The archive's Qt takes plugins built for it and no others, the user's folders included.
        paths = QStringList{QFile::decodeName(pinnedFolder + ULK_ARCHIVE_PLUGINS)};
#else
        Q_UNUSED(pinnedFolder);
#endif
        return paths;
    });
}
