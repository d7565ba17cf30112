#include "ApplyFixture.h"

#include "Application.h"
#include "StdCtrls.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Each failure is met for real: the old list stays byte for byte, no temporary file is left,
// the error is shown captioned with the title, and the window stays usable.
class tst_SaveFailures : public QObject
{
    Q_OBJECT

private slots:
    void directoryNamedLikeTheList();
    void unprivilegedUser_data();
    void unprivilegedUser();
    void fullDisk();

private:
    static const QByteArray oldList;
};

const QByteArray tst_SaveFailures::oldList = "\"OLD\"\r\n\"LIST\"\r\n";

static QString createError(const QString &path)
{
    return QStringLiteral("Impossible de créer le fichier %1.").arg(path);
}

static const QString writeError = QStringLiteral("Erreur d'écriture dans le flux.");

void tst_SaveFailures::directoryNamedLikeTheList()
{
    ApplyFixture f;
    QVERIFY(QDir(f.folder()).mkdir(QStringLiteral("loadsave.dat")));
    tickLevels(f.form(), {"CheckBox3", "CheckBox12"});

    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("ULK-LEV_SELECTOR"));
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].text, createError(f.listFile()));
    QVERIFY(QFileInfo(f.listFile()).isDir());
    QCOMPARE(strayFiles(f.folder(), {"loadsave.dat"}), QStringList());
    QVERIFY(!f.application().Terminated());
    QCOMPARE(tickedLevels(f.form()), QStringList({"CheckBox3", "CheckBox12"}));

    // The window is still usable: once the obstacle is gone, the next Apply succeeds.
    QVERIFY(QDir(f.listFile()).removeRecursively());
    const auto second = f.click();
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0].caption, QStringLiteral("Information"));
    QCOMPARE(readFile(f.listFile()),
             crlfLines({"\"CHILLY INTERNATIONAL\"", "\"QUARRY\"", "\"Empty\"", "\"Empty\"", "\"Empty\"", "\"Empty\"",
                        "\"Empty\"", "\"Empty\""}));
    QVERIFY(f.application().Terminated());
}

// Root ignores permission bits, so these cases run Apply in a child process that has dropped
// to the unprivileged user "nobody" (or in a plain child when the tests are not run as root).
// The child prints what each box showed.
static int childApply(const QString &folder)
{
    ApplyFixture f(folder);
    tickLevels(f.form(), {"CheckBox12"});
    QTextStream out(stdout);
    out << "ready\n";
    for (const auto &box : f.click())
        out << box.caption << '\t' << box.text << '\n';
    return 0;
}

void tst_SaveFailures::unprivilegedUser_data()
{
    QTest::addColumn<int>("listMode"); // -1: no list at all
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("ownFolder"); // the folder belongs to the user, else to root
    QTest::addColumn<bool>("saved");
    QTest::newRow("folder the user may not write, no list yet") << -1 << 0555 << false << false;
    QTest::newRow("folder the user may not write, read-only list") << 0444 << 0555 << false << false;
    QTest::newRow("read-only list in a writable folder") << 0444 << 0777 << false << false;
    // Where no new name can be made, the list is written over in place.
    QTest::newRow("folder the user may not write, writable list") << 0666 << 0555 << false << true;
    QTest::newRow("folder the user may only search, writable list") << 0666 << 0711 << false << true;
    QTest::newRow("own folder the user may write but not read, no list yet") << -1 << 0300 << true << true;
    // The kernel keeps another user's file in a sticky folder from being replaced or opened
    // by name for writing (fs.protected_regular); the tool leaves it as it is too.
    QTest::newRow("sticky shared folder, another user's writable list") << 0666 << 01777 << false << false;
}

void tst_SaveFailures::unprivilegedUser()
{
    QFETCH(int, listMode);
    QFETCH(int, folderMode);
    QFETCH(bool, ownFolder);
    QFETCH(bool, saved);
    const bool listExists = listMode >= 0;
    const bool root = ::geteuid() == 0;
    if (!root && (folderMode & 01000))
        QSKIP("another user's list needs root to set up");

    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("game"));
    QVERIFY(QDir().mkdir(folder));
    const QByteArray folderPath = QFile::encodeName(folder);
    const QString list = folder + QStringLiteral("/loadsave.dat");
    if (listExists) {
        writeFile(list, oldList);
        QVERIFY(::chmod(QFile::encodeName(list).constData(), mode_t(listMode)) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(temp.path()).constData(), 0705) == 0);
    if (root && ownFolder)
        QVERIFY(::chown(folderPath.constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(folderPath.constData(), mode_t(folderMode)) == 0);

    // The build may lie in a folder only its owner may enter: nobody runs a copy of this
    // binary from the temporary folder, which it may read.
    QString self = QCoreApplication::applicationFilePath();
    if (root) {
        const QString copy = temp.filePath(QStringLiteral("child"));
        QVERIFY(QFile::copy(self, copy));
        QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0755) == 0);
        self = copy;
    }
    QProcess child;
    QStringList args{self, QStringLiteral("--apply-in"), folder};
    if (root)
        args = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"} + args;
    child.setProgram(root ? QStringLiteral("setpriv") : args.takeFirst());
    child.setArguments(args);
    child.start();
    QVERIFY2(child.waitForFinished(60000), "the child did not end");
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(out.startsWith(QStringLiteral("ready\n")),
             qPrintable(QStringLiteral("the child did not run%1: %2")
                            .arg(root ? QStringLiteral(" as nobody (setpriv --reuid=nobody)") : QString(),
                                 QString::fromLocal8Bit(child.readAllStandardError()))));

    if (saved) {
        QCOMPARE(out, QStringLiteral("ready\nInformation\tDone! Load Saved Games... Enjoy! ;-)\n"));
        QCOMPARE(readFile(list),
                 crlfLines({"\"QUARRY\"", "\"Empty\"", "\"Empty\"", "\"Empty\"", "\"Empty\"", "\"Empty\"", "\"Empty\"",
                            "\"Empty\""}));
    } else {
        QCOMPARE(out, QStringLiteral("ready\nULK-LEV_SELECTOR\t%1\n").arg(createError(list)));
        if (listExists)
            QCOMPARE(readFile(list), oldList);
    }
    struct stat st;
    if (listExists) {
        QVERIFY(::stat(QFile::encodeName(list).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), listMode);
    }
    QVERIFY(::chmod(folderPath.constData(), 0755) == 0);
    QCOMPARE(strayFiles(folder, {"loadsave.dat"}), QStringList());
    QCOMPARE(QFileInfo::exists(list), listExists || saved);
}

// A tmpfs filled to the last block: the new list cannot be written at all.
void tst_SaveFailures::fullDisk()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs needs root");
    QTemporaryDir temp;
    const QByteArray mountPoint = QFile::encodeName(temp.path());
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        QSKIP(qPrintable(
            QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });

    const QString list = temp.filePath(QStringLiteral("loadsave.dat"));
    writeFile(list, oldList);
    {
        QFile filler(temp.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {}
    }

    ApplyFixture f(temp.path());
    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("ULK-LEV_SELECTOR"));
    QCOMPARE(shown[0].text, writeError);
    QCOMPARE(readFile(list), oldList);
    QCOMPARE(strayFiles(temp.path(), {"loadsave.dat", "filler"}), QStringList());
    QVERIFY(!f.application().Terminated());

    QVERIFY(QFile::remove(temp.filePath(QStringLiteral("filler"))));
    QCOMPARE(f.click().value(0).caption, QStringLiteral("Information"));
    QCOMPARE(readFile(list).size(), 81);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--apply-in") == 0) {
        QApplication app(argc, argv);
        return childApply(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    tst_SaveFailures tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_savefailures.moc"
