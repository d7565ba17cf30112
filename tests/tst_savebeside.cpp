#include "ApplyFixture.h"

#include "Application.h"
#include "Classes.h"
#include "Unit1.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

// Apply's save beside the executable, seen from the folder: a planted link, folders that
// refuse new entries, executables whose path is not text or that no longer have one, a
// read-only list, the folder swapped while the window is open, and an executable's path whose
// text names another folder than the one pinned.
class tst_SaveBeside : public QObject
{
    Q_OBJECT

private slots:
    void plantedLinkThroughTheWindow();
    void lockedFolder_data();
    void lockedFolder();
    void folderPathNearPathMax();
    void besideTheExecutable_data();
    void besideTheExecutable();
    void readOnlyListForEveryone();
    void folderSwappedWhileOpen_data();
    void folderSwappedWhileOpen();
    void folderSwappedUnderTheRunningTool();
    void pinnedFolderWhateverThePathSays_data();
    void pinnedFolderWhateverThePathSays();
};

namespace {

const QByteArray quarryList
    = "\"QUARRY\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n";
const QByteArray precious = "root's own data\n";

// File operations on paths as bytes: some of these paths are not text.
QByteArray readBytes(const QByteArray &path)
{
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle))
        return "<unreadable>";
    return f.readAll();
}

bool copyBytes(const QByteArray &from, const QByteArray &to, mode_t mode)
{
    QFile in(QFile::decodeName(from));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && ok;
}

QList<QByteArray> entries(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return {"<unreadable>"};
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int setFolderFlags(const QString &folder, int add)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    int rc = fd < 0 ? -1 : ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
    if (rc == 0) {
        flags = add ? flags | add : flags & ~(FS_APPEND_FL | FS_IMMUTABLE_FL);
        rc = ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    return rc == 0 ? 0 : error;
}

} // namespace

// Root presses Apply in a folder where another user planted a link to root's own file.
void tst_SaveBeside::plantedLinkThroughTheWindow()
{
    QTemporaryDir temp;
    const QString shared = temp.filePath(QStringLiteral("game"));
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString target = temp.filePath(QStringLiteral("shadow"));
    writeFile(target, precious);
    QVERIFY(QFile::link(target, shared + QStringLiteral("/loadsave.dat")));

    ApplyFixture f(shared);
    tickLevels(f.form(), {"CheckBox12"});
    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("Information"));
    QVERIFY(!QFileInfo(f.listFile()).isSymLink());
    QCOMPARE(readFile(f.listFile()), quarryList);
    QCOMPARE(readFile(target), precious);
    QCOMPARE(strayFiles(temp.path(), {"game", "shadow"}), QStringList());
}

void tst_SaveBeside::lockedFolder_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("oldList");
    QTest::newRow("append-only folder, writable old list") << int(FS_APPEND_FL) << true;
    QTest::newRow("append-only folder, no list yet") << int(FS_APPEND_FL) << false;
    QTest::newRow("immutable folder, writable old list") << int(FS_IMMUTABLE_FL) << true;
}

// A name made in such a folder could never be removed again: the list is written over in
// place, or made under its own name, and nothing else is ever added.
void tst_SaveBeside::lockedFolder()
{
    QFETCH(int, flag);
    QFETCH(bool, oldList);
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("game"));
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/loadsave.dat");
    if (oldList)
        writeFile(file, QByteArray(200, 'x'));
    struct stat before = {};
    ::stat(QFile::encodeName(file).constData(), &before);
    if (const int error = setFolderFlags(folder, flag))
        QSKIP(qPrintable(QStringLiteral("cannot set the folder's flags here: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(error)))));
    auto unlock = qScopeGuard([&] { setFolderFlags(folder, 0); });

    ApplyFixture f(folder);
    tickLevels(f.form(), {"CheckBox12"});
    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("Information"));
    QCOMPARE(readFile(file), quarryList);
    QCOMPARE(strayFiles(folder, {"loadsave.dat"}), QStringList());
    struct stat after;
    QVERIFY(::stat(QFile::encodeName(file).constData(), &after) == 0);
    if (oldList)
        QCOMPARE(after.st_ino, before.st_ino);
}

void tst_SaveBeside::folderPathNearPathMax()
{
    QTemporaryDir temp;
    QString folder = temp.path();
    const int length = PATH_MAX - 20;
    while (folder.size() < length) {
        const int room = length - int(folder.size()) - 1;
        // No piece shorter than two bytes, none longer than a name may be.
        const int piece = room > 250 + 2 ? 250 : room;
        folder += QLatin1Char('/') + QString(piece, QLatin1Char('d'));
        QVERIFY(::mkdir(QFile::encodeName(folder).constData(), 0755) == 0);
    }
    QCOMPARE(folder.size(), length);

    ApplyFixture f(folder);
    tickLevels(f.form(), {"CheckBox12"});
    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("Information"));
    QCOMPARE(readFile(f.listFile()), quarryList);
    QCOMPARE(strayFiles(folder, {"loadsave.dat"}), QStringList());
}

void tst_SaveBeside::besideTheExecutable_data()
{
    QTest::addColumn<QByteArray>("folderName");
    QTest::addColumn<QByteArray>("exeName");
    QTest::addColumn<bool>("startedInside");
    QTest::newRow("Latin-1 byte in the folder's name") << QByteArray("caf\xe9") << QByteArray("tool") << false;
    QTest::newRow("folder named by invalid bytes, started from inside")
        << QByteArray("\xff\xfe") << QByteArray("tool") << true;
    QTest::newRow("a name that really ends in ' (deleted)'")
        << QByteArray("game") << QByteArray("tool (deleted)") << false;
}

// A copy of the saving helper presses Apply through the window with the executable's real
// path; the list lands beside it, never in the current directory.
void tst_SaveBeside::besideTheExecutable()
{
    QFETCH(QByteArray, folderName);
    QFETCH(QByteArray, exeName);
    QFETCH(bool, startedInside);

    QTemporaryDir temp;
    const QByteArray base = QFile::encodeName(temp.path());
    const QByteArray folder = base + '/' + folderName;
    const QByteArray exe = folder + '/' + exeName;
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    QVERIFY(copyBytes(QFile::encodeName(QStringLiteral(SAVER)), exe, 0755));
    // Reached through a link with a plain name: the process's own path is the folder's.
    QVERIFY(::symlink(folderName.constData(), (base + "/link").constData()) == 0);
    const QString viaLink = temp.filePath(QStringLiteral("link/")) + QFile::decodeName(exeName);
    const QString elsewhere = temp.filePath(QStringLiteral("cwd"));
    QVERIFY(QDir().mkdir(elsewhere));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(startedInside ? temp.filePath(QStringLiteral("link")) : elsewhere);
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$1\" here"), QStringLiteral("sh"), viaLink});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             QStringLiteral("exe %1\nbox Information\tDone! Load Saved Games... Enjoy! ;-)\n")
                 .arg(QString::fromLatin1(exe.toHex())));
    QCOMPARE(p.exitCode(), 0);

    QCOMPARE(readBytes(folder + "/loadsave.dat"), quarryList);
    QList<QByteArray> expected{"loadsave.dat", exeName};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(entries(folder), expected);
    QCOMPARE(entries(QFile::encodeName(elsewhere)), QList<QByteArray>());
}

// Root's rights would pass any access check: a list that nobody may write is still kept.
void tst_SaveBeside::readOnlyListForEveryone()
{
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("loadsave.dat"));
    const QByteArray at = QFile::encodeName(file);
    writeFile(file, precious);
    QVERIFY(::chmod(at.constData(), 0444) == 0);

    ApplyFixture f(temp.path());
    tickLevels(f.form(), {"CheckBox12"});
    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Impossible de créer le fichier %1.").arg(file));
    QCOMPARE(readFile(file), precious);
    struct stat st;
    QVERIFY(::stat(at.constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), 0444);
    QCOMPARE(strayFiles(temp.path(), {"loadsave.dat"}), QStringList());
}

// A parent folder that a group may write, holding the tool's folder "game" and another
// folder, "other"; "moved" is where the tool's folder goes.
struct SharedParent
{
    QTemporaryDir temp;
    QString game = temp.filePath(QStringLiteral("game"));
    QString moved = temp.filePath(QStringLiteral("moved"));
    QString other = temp.filePath(QStringLiteral("other"));
    bool ready
        = ::chmod(QFile::encodeName(temp.path()).constData(), 0775) == 0 && QDir().mkdir(game) && QDir().mkdir(other);
};

enum class Swap { LinkToAnotherFolder, NewFolderInPlace, MovedFolderRefuses };
Q_DECLARE_METATYPE(Swap)

void tst_SaveBeside::folderSwappedWhileOpen_data()
{
    QTest::addColumn<Swap>("swap");
    QTest::newRow("moved away, a link to another folder in its place") << Swap::LinkToAnotherFolder;
    QTest::newRow("moved away, a new folder in its place") << Swap::NewFolderInPlace;
    QTest::newRow("moved away, a folder named like the list in it") << Swap::MovedFolderRefuses;
}

// In a parent folder that a group may write, another member moves the tool's folder while its
// window is open. The list goes where the folder now is, and nowhere else.
void tst_SaveBeside::folderSwappedWhileOpen()
{
    QFETCH(Swap, swap);
    const SharedParent parent;
    QVERIFY(parent.ready);
    const QString &game = parent.game, &moved = parent.moved, &other = parent.other;
    ApplyFixture f(game);
    tickLevels(f.form(), {"CheckBox12"});

    QVERIFY(QDir().rename(game, moved));
    if (swap == Swap::LinkToAnotherFolder)
        QVERIFY(QFile::link(other, game));
    else
        QVERIFY(QDir().mkdir(game));
    if (swap == Swap::MovedFolderRefuses)
        QVERIFY(QDir(moved).mkdir(QStringLiteral("loadsave.dat")));

    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    if (swap == Swap::MovedFolderRefuses) {
        QCOMPARE(shown[0].text, QStringLiteral("Impossible de créer le fichier %1/loadsave.dat.").arg(moved));
        QVERIFY(QFileInfo(moved + QStringLiteral("/loadsave.dat")).isDir());
    } else {
        QCOMPARE(shown[0].caption, QStringLiteral("Information"));
        QCOMPARE(readFile(moved + QStringLiteral("/loadsave.dat")), quarryList);
    }
    QCOMPARE(strayFiles(moved, {"loadsave.dat"}), QStringList());
    QCOMPARE(strayFiles(other, {}), QStringList());
    QCOMPARE(strayFiles(game, {}), QStringList());
}

// The same with the tool's own executable: its folder is pinned when it starts.
void tst_SaveBeside::folderSwappedUnderTheRunningTool()
{
    const SharedParent parent;
    QVERIFY(parent.ready);
    const QString &game = parent.game, &moved = parent.moved, &other = parent.other;
    QVERIFY(
        copyBytes(QFile::encodeName(QStringLiteral(SAVER)), QFile::encodeName(game + QStringLiteral("/tool")), 0755));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(parent.temp.path());
    p.start(game + QStringLiteral("/tool"), {QStringLiteral("here"), QStringLiteral("wait")});
    QVERIFY(p.waitForReadyRead(60000));
    QCOMPARE(p.readLine(), QByteArray("ready\n"));

    QVERIFY(QDir().rename(game, moved));
    QVERIFY(QFile::link(other, game));
    p.write("\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.readAllStandardOutput().endsWith("box Information\tDone! Load Saved Games... Enjoy! ;-)\n"),
             p.readAllStandardError().constData());
    QCOMPARE(readFile(moved + QStringLiteral("/loadsave.dat")), quarryList);
    QCOMPARE(strayFiles(moved, {"loadsave.dat", "tool"}), QStringList());
    QCOMPARE(strayFiles(other, {}), QStringList());
}

void tst_SaveBeside::pinnedFolderWhateverThePathSays_data()
{
    QTest::addColumn<bool>("swapped");
    QTest::newRow("pinned through a link, the link since led to another folder") << false;
    QTest::newRow("pinned through a link, the folder swapped since the pin") << true;
}

// The folder pinned at start is the one written, whatever the path it was pinned by says as
// text by the time of Apply: nothing goes to the folder that the text names then.
void tst_SaveBeside::pinnedFolderWhateverThePathSays()
{
    QFETCH(bool, swapped);
    const SharedParent parent;
    QVERIFY(parent.ready);
    const QString &game = parent.game, &moved = parent.moved, &other = parent.other;
    const QString link = parent.temp.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(game, link));
    ApplyFixture f(link);
    tickLevels(f.form(), {"CheckBox12"});
    if (swapped) {
        QVERIFY(QDir().rename(game, moved));
        QVERIFY(QDir().mkdir(game));
    } else {
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(other, link));
    }

    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("Information"));
    const QString pinned = swapped ? moved : game;
    QCOMPARE(readFile(pinned + QStringLiteral("/loadsave.dat")), quarryList);
    QCOMPARE(strayFiles(pinned, {"loadsave.dat"}), QStringList());
    QCOMPARE(strayFiles(other, {}), QStringList());
    if (swapped)
        QCOMPARE(strayFiles(game, {}), QStringList());
}

QTEST_MAIN(tst_SaveBeside)
#include "tst_savebeside.moc"
