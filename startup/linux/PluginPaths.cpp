#include "PluginPaths.h"

#include "PluginPathReplay.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

const char PlatformPathVariable[] = "QT_QPA_PLATFORM_PLUGIN_PATH";

// Qt resolves a relative entry of QT_PLUGIN_PATH against the current directory: whatever it
// leads to is a folder that the user did not name.
QStringList relativeEntriesResolved()
{
    QStringList resolved;
    const QString named = QFile::decodeName(qgetenv("QT_PLUGIN_PATH"));
    for (const QString &entry : named.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(entry)) {
            if (const QString canonical = QDir(entry).canonicalPath(); !canonical.isEmpty())
                resolved.append(canonical);
        }
    }
    return resolved;
}

} // namespace

QStringList KeptPluginPaths(QStringList paths, const QStringList &foreign)
{
    paths.removeIf([&](const QString &p) { return p.isEmpty() || foreign.contains(p) || QDir::isRelativePath(p); });
    return paths;
}

QByteArray KeptPlatformPluginPath(const QByteArray &value, const QString &canonical, const QStringList &foreign)
{
    if (value.isEmpty() || QDir::isRelativePath(QFile::decodeName(value)) || canonical.isEmpty()
        || foreign.contains(canonical))
        return {};
    return QFile::encodeName(canonical);
}

// Where the executable has lost its name, Qt takes the current directory for its folder; it is
// kept out the same way as the executable's folder.
void RestrictPluginPaths(const QByteArray &exeFolder)
{
    QStringList foreign{QDir::currentPath()};
    if (const QString own = QDir(QFile::decodeName(exeFolder)).canonicalPath(); !own.isEmpty())
        foreign.append(own);
    foreign.append(relativeEntriesResolved());
    SetPluginPathsBeforeApplication(foreign, [&](const QStringList &paths) { return KeptPluginPaths(paths, foreign); });

    const QByteArray platformPath = qgetenv(PlatformPathVariable);
    const QByteArray kept
        = KeptPlatformPluginPath(platformPath, QDir(QFile::decodeName(platformPath)).canonicalPath(), foreign);
    if (kept.isEmpty())
        qunsetenv(PlatformPathVariable);
    else
        qputenv(PlatformPathVariable, kept);
}
