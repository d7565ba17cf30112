#pragma once

class QByteArray;

// Qt loads plugins from its own installed folder, from the folders named in QT_PLUGIN_PATH
// and, by default, from the executable's folder. Whoever may add a file to a game's shared
// folder must not get code run by whoever starts the tool there, so the executable's folder
// is kept out.
//
// Call before the application object is made, with the executable's folder and a path that
// names it through its pinned handle (each ending with its separator): sets Qt's plugin folders
// to its installed one plus those of QT_PLUGIN_PATH (or, in the portable build, exactly the
// archive's own plugin folder, reached through the pinned handle, so that a folder put at the
// executable's path later is never looked in). Neither the executable's folder nor the current
// directory is ever one of them, and no entry is empty or relative.
void RestrictPluginPaths(const QByteArray &exeFolder, const QByteArray &pinnedFolder);
