#include "PluginPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class tst_StartupPlugins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void keptPluginPaths_data();
    void keptPluginPaths();
    void keptPlatformPluginPath_data();
    void keptPlatformPluginPath();
    void foldersQtIsLeftWith_data();
    void foldersQtIsLeftWith();

private:
    QString FStartDirectory;
};

void tst_StartupPlugins::initTestCase()
{
    FStartDirectory = QDir::currentPath();
}

void tst_StartupPlugins::cleanup()
{
    QVERIFY(QDir::setCurrent(FStartDirectory));
    qunsetenv("QT_PLUGIN_PATH");
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
}

void tst_StartupPlugins::keptPluginPaths_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("foreign");
    QTest::addColumn<QStringList>("kept");

    const QString qt = QStringLiteral("/usr/lib/qt6/plugins");
    const QString game = QStringLiteral("/games/ulk");
    const QString cwd = QStringLiteral("/home/player");
    const QString user = QStringLiteral("/home/player/plugins");
    QTest::newRow("Qt's folder alone") << QStringList{qt} << QStringList{cwd, game} << QStringList{qt};
    QTest::newRow("the executable's folder taken out")
        << QStringList{qt, game} << QStringList{cwd, game} << QStringList{qt};
    QTest::newRow("the current directory taken out")
        << QStringList{cwd, qt} << QStringList{cwd, game} << QStringList{qt};
    QTest::newRow("a folder of the user's kept, in its place")
        << QStringList{user, qt, game} << QStringList{cwd, game} << QStringList{user, qt};
    QTest::newRow("relative and empty entries taken out")
        << QStringList{QStringLiteral("plugins"), QString(), QStringLiteral("."), qt} << QStringList{cwd, game}
        << QStringList{qt};
    QTest::newRow("a folder inside the game's kept: only the folder itself is foreign")
        << QStringList{game + QStringLiteral("/plugins"), qt} << QStringList{cwd, game}
        << QStringList{game + QStringLiteral("/plugins"), qt};
    QTest::newRow("nothing left") << QStringList{game, cwd} << QStringList{cwd, game} << QStringList();
}

void tst_StartupPlugins::keptPluginPaths()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, foreign);
    QFETCH(QStringList, kept);
    QCOMPARE(KeptPluginPaths(paths, foreign), kept);
}

void tst_StartupPlugins::keptPlatformPluginPath_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("canonical");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("unset") << QByteArray() << QString() << QByteArray();
    QTest::newRow("the executable's folder")
        << QByteArray("/games/ulk/") << QStringLiteral("/games/ulk") << QByteArray();
    QTest::newRow("a link to the executable's folder")
        << QByteArray("/home/player/link") << QStringLiteral("/games/ulk") << QByteArray();
    QTest::newRow("the current directory")
        << QByteArray("/home/player") << QStringLiteral("/home/player") << QByteArray();
    QTest::newRow("relative") << QByteArray("platforms") << QStringLiteral("/home/player/platforms") << QByteArray();
    QTest::newRow("relative to the current directory itself")
        << QByteArray(".") << QStringLiteral("/home/player") << QByteArray();
    QTest::newRow("no folder there") << QByteArray("/nowhere") << QString() << QByteArray();
    QTest::newRow("a folder of the user's, by its canonical path")
        << QByteArray("/home/player/qt//platforms/") << QStringLiteral("/home/player/qt/platforms")
        << QByteArray("/home/player/qt/platforms");
}

void tst_StartupPlugins::keptPlatformPluginPath()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, canonical);
    QFETCH(QByteArray, kept);
    const QStringList foreign{QStringLiteral("/home/player"), QStringLiteral("/games/ulk")};
    QCOMPARE(KeptPlatformPluginPath(value, canonical, foreign), kept);
}

// The whole replay against Qt itself: the folders set before the application object is made
// are what Qt is left with once it is made, after Qt has added the executable's folder. The
// test's own folder stands for the game's, a folder of its own for the current directory.
// Templates: {exe} the executable's folder, {cwd} the current directory, {user} a folder of the
// user's, {link} a link to the executable's folder.
void tst_StartupPlugins::foldersQtIsLeftWith_data()
{
    QTest::addColumn<QString>("pluginPath");
    QTest::addColumn<QString>("platformPath");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("platformPathLeft");

    const QString exe = QStringLiteral("{exe}");
    const QString cwd = QStringLiteral("{cwd}");
    const QString user = QStringLiteral("{user}");
    const QString sub = QStringLiteral("{cwd}/sub");
    QTest::newRow("nothing named: no executable's folder, no current directory")
        << QString() << QString() << QStringList() << QStringList{exe, cwd} << QString();
    QTest::newRow("QT_PLUGIN_PATH naming the executable's folder")
        << exe << QString() << QStringList() << QStringList{exe, cwd} << QString();
    QTest::newRow("QT_PLUGIN_PATH naming the current directory")
        << cwd << QString() << QStringList() << QStringList{exe, cwd} << QString();
    QTest::newRow("QT_PLUGIN_PATH's relative entries")
        << QStringLiteral(".:sub") << QString() << QStringList() << QStringList{exe, cwd, sub} << QString();
    QTest::newRow("QT_PLUGIN_PATH naming a folder of the user's")
        << QStringLiteral("{user}:{exe}:sub") << QString() << QStringList{user} << QStringList{exe, cwd, sub}
        << QString();
    QTest::newRow("QT_QPA_PLATFORM_PLUGIN_PATH naming the executable's folder")
        << QString() << QStringLiteral("{exe}/") << QStringList() << QStringList{exe, cwd} << QString();
    QTest::newRow("QT_QPA_PLATFORM_PLUGIN_PATH naming a link to it")
        << QString() << QStringLiteral("{link}") << QStringList() << QStringList{exe, cwd} << QString();
    QTest::newRow("QT_QPA_PLATFORM_PLUGIN_PATH naming the current directory")
        << QString() << cwd << QStringList() << QStringList{exe, cwd} << QString();
    QTest::newRow("QT_QPA_PLATFORM_PLUGIN_PATH relative")
        << QString() << QStringLiteral("sub") << QStringList() << QStringList{exe, cwd} << QString();
    QTest::newRow("QT_QPA_PLATFORM_PLUGIN_PATH naming no folder")
        << QString() << QStringLiteral("{user}/none") << QStringList() << QStringList{exe, cwd} << QString();
    QTest::newRow("QT_QPA_PLATFORM_PLUGIN_PATH naming a folder of the user's")
        << QString() << QStringLiteral("{user}//") << QStringList() << QStringList{exe, cwd} << user;
}

void tst_StartupPlugins::foldersQtIsLeftWith()
{
    QFETCH(QString, pluginPath);
    QFETCH(QString, platformPath);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, platformPathLeft);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString base = QDir(temp.path()).canonicalPath();
    const QString exeFolder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).canonicalPath();
    QVERIFY(QDir(base).mkpath(QStringLiteral("cwd/sub")));
    QVERIFY(QDir(base).mkpath(QStringLiteral("user")));
    QVERIFY(QFile::link(exeFolder, base + QStringLiteral("/link")));
    auto fill = [&](QString text) {
        return text.replace(QLatin1String("{exe}"), exeFolder)
            .replace(QLatin1String("{cwd}"), base + QStringLiteral("/cwd"))
            .replace(QLatin1String("{user}"), base + QStringLiteral("/user"))
            .replace(QLatin1String("{link}"), base + QStringLiteral("/link"));
    };
    // As where the executable has lost its name: Qt then takes the current directory for its
    // folder.
    QVERIFY(QDir::setCurrent(base + QStringLiteral("/cwd")));
    if (!pluginPath.isEmpty())
        qputenv("QT_PLUGIN_PATH", QFile::encodeName(fill(pluginPath)));
    if (!platformPath.isEmpty())
        qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", QFile::encodeName(fill(platformPath)));

    const QByteArray folder = QFile::encodeName(exeFolder) + '/';
    RestrictPluginPaths(folder);
    QStringList paths;
    {
        int argc = 1;
        char name[] = "tst_startupplugins";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        paths = QCoreApplication::libraryPaths();
    }

    QVERIFY2(paths.contains(QLibraryInfo::path(QLibraryInfo::PluginsPath)), qPrintable(paths.join(u' ')));
    for (const QString &p : std::as_const(present))
        QVERIFY2(paths.contains(fill(p)), qPrintable(fill(p) + QStringLiteral(" missing from ") + paths.join(u' ')));
    for (const QString &p : std::as_const(absent))
        QVERIFY2(!paths.contains(fill(p)), qPrintable(fill(p) + QStringLiteral(" in ") + paths.join(u' ')));
    for (const QString &p : std::as_const(paths))
        QVERIFY2(!QDir::isRelativePath(p) && !p.isEmpty(), qPrintable(paths.join(u' ')));
    // The user's own variable is as it was.
    QCOMPARE(QFile::decodeName(qgetenv("QT_PLUGIN_PATH")), fill(pluginPath));
    QCOMPARE(QFile::decodeName(qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH")), fill(platformPathLeft));
    QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH"), !platformPathLeft.isEmpty());
}

QTEST_APPLESS_MAIN(tst_StartupPlugins)

#include "tst_startupplugins.moc"
