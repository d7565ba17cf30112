#include "FileSave.h"
#include "FolderPin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

// The save on its own: whatever stands at the name is replaced, never followed or opened; the
// replaced file's owner, mode and attributes stay; the pinned folder is written wherever it has
// gone; what cannot be saved is refused with its kind and the path where the folder is now.
class tst_FileSave : public QObject
{
    Q_OBJECT

private slots:
    void replacesWithoutFollowing_data();
    void replacesWithoutFollowing();
    void keepsOwnerModeAttributesAndAcl();
    void pinnedFolderIsWrittenWhereverItIs();
    void refusals_data();
    void refusals();
};

namespace {

const QByteArray list
    = "\"BRAZIL\"\r\n\"JAPAN\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n";
const QByteArray precious = "root's own data\n";

QByteArray folderOf(const QString &file)
{
    // The trailing slash stays: "/t/shared/loadsave.dat" gives "/t/shared/". save() counts on it
    // when it cuts the name off by length.
    return QFile::encodeName(file.left(file.lastIndexOf(QLatin1Char('/')) + 1));
}

void save(const QString &file)
{
    // Both lengths are taken after encodeName, in bytes, because a character outside ASCII may
    // take more than one.
    SaveFileAtomically(FolderPin(folderOf(file)), QFile::encodeName(file).mid(folderOf(file).size()), list);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker equals no expected content, so a file that cannot be opened is not mistaken for
    // an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A failed check in a helper is recorded but returns from the helper alone; the calling test
    // runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Names in folder other than the given ones: what a save might have left behind.
QStringList strayFiles(const QString &folder, const QStringList &expected)
{
    // System makes QDir list FIFOs, sockets and dangling links, and Hidden the names that begin
    // with a dot; without them such leftovers would go unnoticed.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &e : expected)
        names.removeAll(e);
    return names;
}

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A program that cannot be started ends here as well, without the wait.
    if (!p.waitForFinished(60000))
        return QStringLiteral("<timed out>");
    // Standard error is joined in, so comparing with an empty string proves that the tool had
    // nothing to complain of.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

enum class Planted { LinkToOthersFile, DanglingLink, LinkLoop, Fifo, Socket };
Q_DECLARE_METATYPE(Planted)

void tst_FileSave::replacesWithoutFollowing_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::newRow("link to root's file elsewhere, planted in a sticky shared folder") << Planted::LinkToOthersFile;
    QTest::newRow("dangling link") << Planted::DanglingLink;
    QTest::newRow("link loop") << Planted::LinkLoop;
    QTest::newRow("FIFO") << Planted::Fifo;
    QTest::newRow("socket") << Planted::Socket;
}

void tst_FileSave::replacesWithoutFollowing()
{
    QFETCH(Planted, planted);
    QTemporaryDir temp;
    const QString shared = temp.filePath(QStringLiteral("shared"));
    const QString elsewhere = temp.filePath(QStringLiteral("private"));
    QVERIFY(QDir().mkdir(shared) && QDir().mkdir(elsewhere));
    // As in /tmp: anyone may add an entry, but the sticky bit lets only the owner of the entry or
    // of the folder, or root, remove or rename it.
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString file = shared + QStringLiteral("/loadsave.dat");
    const QByteArray at = QFile::encodeName(file);
    const QString target = elsewhere + QStringLiteral("/passwd");

    switch (planted) {
    case Planted::LinkToOthersFile:
        // Known content at the far end of the link shows afterwards whether the save wrote through
        // it.
        writeFile(target, precious);
        QVERIFY(::symlink(QFile::encodeName(target).constData(), at.constData()) == 0);
        // Planted by another user, as the folder lets anyone do.
        if (::geteuid() == 0)
            QVERIFY(::lchown(at.constData(), 65534, 65534) == 0);
        break;
    case Planted::DanglingLink:
        QVERIFY(::symlink(QFile::encodeName(target).constData(), at.constData()) == 0);
        break;
    case Planted::LinkLoop:
        // The link names itself, so any attempt to open through it fails with ELOOP.
        QVERIFY(::symlink("loadsave.dat", at.constData()) == 0);
        break;
    case Planted::Fifo:
        // Opening a FIFO for writing normally waits for a reader. None comes here, so a save that
        // opened the name that way would hang.
        QVERIFY(::mkfifo(at.constData(), 0666) == 0);
        break;
    case Planted::Socket: {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The strict comparison leaves at least one byte of sun_path free, and addr{} has made it
        // the terminating zero.
        QVERIFY(size_t(at.size()) < sizeof addr.sun_path);
        std::memcpy(addr.sun_path, at.constData(), size_t(at.size()));
        // bind() creates the entry in the folder, and closing the socket does not remove it, so it
        // still stands at the name when the save runs.
        QVERIFY(::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
        ::close(s);
        break;
    }
    }

    save(file);

    struct stat st;
    // lstat reports a link that is still there as a link; stat would report the file behind it.
    QVERIFY(::lstat(at.constData(), &st) == 0);
    QVERIFY2(S_ISREG(st.st_mode), "the name now holds a regular file");
    QCOMPARE(readFile(file), list);
    QCOMPARE(strayFiles(shared, {"loadsave.dat"}), QStringList());
    if (planted == Planted::LinkToOthersFile) {
        QCOMPARE(readFile(target), precious);
        QCOMPARE(strayFiles(elsewhere, {"passwd"}), QStringList());
    } else {
        // A save that followed the dangling link would have created "passwd" here.
        QCOMPARE(strayFiles(elsewhere, {}), QStringList());
    }
}

// Saved with root's rights over a user's private list: the game, run by the user, must still
// be able to read it, and nobody else gains or loses access.
void tst_FileSave::keepsOwnerModeAttributesAndAcl()
{
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("loadsave.dat"));
    const QByteArray at = QFile::encodeName(file);
    writeFile(file, precious);
    QVERIFY(::chown(at.constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(at.constData(), 0600) == 0);
    if (::setxattr(at.constData(), "user.origin", "player", 6, 0) != 0)
        QSKIP(qPrintable(
            QStringLiteral("no user attributes here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    QCOMPARE(runTool(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:daemon:r"), file}), QString());
    const QString acl = runTool(QStringLiteral("getfacl"), {QStringLiteral("-cp"), file});
    QVERIFY2(acl.contains(QLatin1String("user:daemon:r--")), qPrintable(acl));
    struct stat before;
    QVERIFY(::stat(at.constData(), &before) == 0);

    save(file);

    struct stat after;
    QVERIFY(::stat(at.constData(), &after) == 0);
    QVERIFY2(after.st_ino != before.st_ino, "a new file, not the old one rewritten");
    QCOMPARE(readFile(file), list);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    char value[16] = {};
    QCOMPARE(::getxattr(at.constData(), "user.origin", value, sizeof value), ssize_t(6));
    QCOMPARE(QByteArray(value), QByteArray("player"));
    QCOMPARE(runTool(QStringLiteral("getfacl"), {QStringLiteral("-cp"), file}), acl);
}

// Renamed while pinned, the folder still gets the file; what now stands at its old path does
// not.
void tst_FileSave::pinnedFolderIsWrittenWhereverItIs()
{
    QTemporaryDir temp;
    const QString game = temp.filePath(QStringLiteral("game"));
    QVERIFY(QDir().mkdir(game));
    const FolderPin pin(QFile::encodeName(game + QLatin1Char('/')));
    QVERIFY(pin.isPinned());
    const QString moved = temp.filePath(QStringLiteral("moved"));
    QVERIFY(QDir().rename(game, moved));
    QVERIFY(QDir().mkdir(game));

    SaveFileAtomically(pin, "loadsave.dat", list);

    QCOMPARE(readFile(moved + QStringLiteral("/loadsave.dat")), list);
    QCOMPARE(strayFiles(game, {}), QStringList());
    QCOMPARE(pin.currentFolder(), QFile::encodeName(moved + QLatin1Char('/')));
}

void tst_FileSave::refusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shownPath");
    QTest::newRow("a directory at the name") << "game" << QByteArray("loadsave.dat") << "game/loadsave.dat";
    QTest::newRow("a folder that is not there") << "gone" << QByteArray("loadsave.dat") << "gone/loadsave.dat";
    QTest::newRow("no folder at all") << QString() << QByteArray("loadsave.dat") << "loadsave.dat";
    QTest::newRow("a name that leads below the folder")
        << "game" << QByteArray("loadsave.dat/x") << "game/loadsave.dat/x";
    QTest::newRow("no name") << "game" << QByteArray() << "game/";
}

// Refused as a creation error naming the path; the folder is left as it was.
void tst_FileSave::refusals()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, name);
    QFETCH(QString, shownPath);
    QTemporaryDir temp;
    // The directory at the name is made for every row, so the closing checks that it is still
    // there, and alone, hold for all of them.
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("game/loadsave.dat")));
    const QString base = temp.path() + QLatin1Char('/');
    // Without a folder the path must be empty: base joined with an empty name would be the
    // temporary directory itself, which exists.
    const FolderPin pin(folder.isEmpty() ? QByteArray() : QFile::encodeName(base + folder + QLatin1Char('/')));
    try {
        SaveFileAtomically(pin, name, list);
        // Reached only when the save returned without throwing; QFAIL then leaves the test.
        QFAIL("saved");
    } catch (const SaveError &e) {
        QCOMPARE(e.kind(), SaveError::Create);
        QCOMPARE(QFile::decodeName(e.path()), folder.isEmpty() ? shownPath : base + shownPath);
    }
    QCOMPARE(strayFiles(temp.path() + QStringLiteral("/game"), {"loadsave.dat"}), QStringList());
    QVERIFY(QFileInfo(temp.path() + QStringLiteral("/game/loadsave.dat")).isDir());
}

QTEST_GUILESS_MAIN(tst_FileSave)
#include "tst_filesave.moc"
