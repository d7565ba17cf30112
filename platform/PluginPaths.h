#pragma once

#include <QtCore/qcontainerfwd.h>

class QByteArray;

// Qt loads plugins from its own installed folder, from the folders named in QT_PLUGIN_PATH
// and, by default, from the executable's folder; a qt.conf beside the executable would even
// move its own folder. Whoever may add a file to a game's shared folder must not get code
// run by whoever starts the tool there, so the executable's folder is kept out.
//
// Call before the application object is made, with the executable's folder (ending with its
// separator): sets Qt's plugin folders to its installed one plus those of QT_PLUGIN_PATH (or,
// in the portable build, exactly the archive's own plugin folder) and returns that list.
QStringList RestrictPluginPaths(const QByteArray &exeFolder);

// Call once the application object exists: puts the list back if Qt's start-up changed it.
void KeepPluginPaths(const QStringList &paths);
