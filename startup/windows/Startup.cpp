#include "Startup.h"

#include "PluginPathReplay.h"
#include "FontEngine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <windows.h>

// The current directory is neither read nor changed: the tool names every file it reads or
// writes by a full path, and the DLL search below leaves the current directory out.
bool PrepareStartup(const char *, const QByteArray &exeFolder, const QByteArray &)
{
    // A DLL that Qt or Windows itself loads by name later comes from the system folder only,
    // never from a game folder that others may write to.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    // The static Qt has its plugins inside; a plugin folder could only bring in someone else's.
    QStringList foreign{QDir::currentPath()};
    if (const QString own = QDir(QString::fromUtf8(exeFolder)).canonicalPath(); !own.isEmpty())
        foreign.append(own);
    SetPluginPathsBeforeApplication(foreign, [](const QStringList &) { return QStringList(); });

    // Where no platform starts, Qt 6.4 shows its reason in a box of its own, captioned with the
    // application's name (the executable's, until the application names itself), before its
    // fatal error (QGuiApplicationPrivate::createPlatformIntegration). That box is the start-up
    // error box: it bears the caption of the tool's start-up errors. tests/windows.sh guards it.
    QCoreApplication::setApplicationName(QStringLiteral("Erreur d'application"));
    ChooseFontEngine();
    return true;
}
