#pragma once

#include <QtCore/qcontainerfwd.h>

class QByteArray;
class QString;

// Qt loads plugins from its own installed folder, from the folders named in QT_PLUGIN_PATH,
// from the one folder named in QT_QPA_PLATFORM_PLUGIN_PATH (platforms and platform themes)
// and, by default, from the executable's folder. Whoever may add a file to a game's shared
// folder must not get code run by whoever starts the tool there, so the executable's folder
// is kept out.
//
// Call before the application object is made, with the executable's folder (ending with its
// separator): sets Qt's plugin folders to its installed one plus those of QT_PLUGIN_PATH.
// Neither the executable's folder nor the current directory is ever one of them, and no entry
// is empty or relative; QT_QPA_PLATFORM_PLUGIN_PATH is held to the same. Qt 6.4 reads the
// executable's path again inside the application's constructor, so a folder renamed in between
// can still come in: only the one-file build, whose Qt loads no plugins, closes that.
void RestrictPluginPaths(const QByteArray &exeFolder);

// paths without the folders of foreign (canonical paths) and without empty or relative entries.
QStringList KeptPluginPaths(QStringList paths, const QStringList &foreign);

// What QT_QPA_PLATFORM_PLUGIN_PATH may be set to, given its value and the canonical path of the
// folder that it names (empty where there is none): that canonical path, so that a link
// changed later leads nowhere else; empty, for the variable to be dropped, where the value is
// relative or names no folder, or the folder is one of foreign.
QByteArray KeptPlatformPluginPath(const QByteArray &value, const QString &canonical, const QStringList &foreign);
