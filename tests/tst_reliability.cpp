#include "ApplyFixture.h"

#include "Application.h"
#include "Unit1.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// The save under the faults a desktop meets: processes killed mid-save, two savers at once,
// power loss after the rename, disks that fill or turn read-only, folders that vanish.
class tst_Reliability : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSaving();
    void killedBetweenWriteAndCommit();
    void concurrentSaves();
    void syncedBeforeCommitAndFolderAfter_data();
    void syncedBeforeCommitAndFolderAfter();
    void brokenCalls_data();
    void brokenCalls();
    void brokenFileSystems_data();
    void brokenFileSystems();
    void folderVanishes();
};

namespace {

const QByteArray listA
    = "\"BRAZIL\"\r\n\"JAPAN\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n";
const QByteArray listB
    = "\"CHILLY INTERNATIONAL\"\r\n\"VEGAS RUNWAY\"\r\n\"WOODY GLEN\"\r\n\"DEATHVALLEY\"\r\n"
      "\"ITALY\"\r\n\"JUNKYARD\"\r\n\"LOCH NESS\"\r\n\"SPACE SPEEDWAY\"\r\n\"QUARRY\"\r\n\"STEELWORKS\"\r\n";
const QByteArray quarryList
    = "\"QUARRY\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n";

// A saver process, with the fault shim preloaded and set by env ("NAME=value" items).
void setUpSaver(QProcess &p, const QStringList &args, const QStringList &env = {})
{
    // setProcessEnvironment replaces the whole environment, so start from the inherited one and
    // add to it.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULT_SHIM));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The shim is preloaded before a sanitizer's runtime; that is fine for what it wraps.
    e.insert(QStringLiteral("ASAN_OPTIONS"),
             e.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    // Split at the first '=' only: "SHIM_FAIL=rename:13:1" sets SHIM_FAIL to "rename:13:1", and a
    // value that itself contains '=' stays whole.
    for (const QString &item : env)
        e.insert(item.section(QLatin1Char('='), 0, 0), item.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.setProgram(QStringLiteral(SAVER));
    p.setArguments(args);
}

// Runs a saver to its end and returns its standard output. A timeout or crash comes back as a
// marker in angle brackets, so the caller's comparison fails and prints the reason.
QString runSaver(const QStringList &args, const QStringList &env = {})
{
    QProcess p;
    setUpSaver(p, args, env);
    p.start();
    // A saver that could not be started also ends up here. QProcess's destructor kills one that is
    // still running.
    if (!p.waitForFinished(60000))
        return QStringLiteral("<timed out>");
    const QByteArray errors = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<crashed> ") + QString::fromLocal8Bit(errors);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// State letter of a process from /proc, or '?' when it cannot be read, so that a caller can simply
// keep polling.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    // The program's name stands in parentheses and may itself contain ')', so search for the last
    // one. In "42 (sav) T 1" it is at index 7 and the state at index 9.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() ? text[close + 2] : '?';
}

// Returns an empty string once mounted, otherwise the reason, which the caller passes to QSKIP.
// Even root may be refused, for instance in a container.
QString mountTmpfs(const QString &where, const char *options)
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a tmpfs needs root");
    if (::mount("tmpfs", QFile::encodeName(where).constData(), "tmpfs", 0, options) != 0)
        return QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace

void tst_Reliability::killedWhileSaving()
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("loadsave.dat"));
    writeFile(list, listA);
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // Logged so that the same sequence of delays can be used again; where each kill lands still
    // depends on scheduling.
    qInfo("seed %u", seed);

    // Counts rounds that ended with another list than the round before. That is a lower bound on
    // rounds with a finished save, since several saves can end on the same list.
    int changed = 0;
    QByteArray last = listA;
    // On a loaded machine more kills come before the first save: more rounds, up to a limit.
    for (int round = 0; round < 120 || (changed <= 10 && round < 600); ++round) {
        QProcess saver;
        setUpSaver(saver, {QStringLiteral("loop"), dir.path()});
        saver.start();
        // The first output shows that the saver is up; the random wait of 0 to 19 ms then spreads
        // the kills over different points of its work.
        QVERIFY(saver.waitForReadyRead(30000));
        QThread::msleep(random.bounded(0, 20));
        ::kill(pid_t(saver.processId()), SIGKILL);
        // Wait for the process to be gone, so that nothing can change the file while it is read.
        QVERIFY(saver.waitForFinished());

        const QByteArray now = readFile(list);
        QVERIFY2(now == listA || now == listB,
                 qPrintable(QStringLiteral("round %1: %2 bytes of neither list").arg(round).arg(now.size())));
        changed += now != last;
        last = now;
    }
    // The kills came while saves were under way, not only before the first one.
    QVERIFY(changed > 10);
}

void tst_Reliability::killedBetweenWriteAndCommit()
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("loadsave.dat"));
    writeFile(list, listA);

    QProcess saver;
    setUpSaver(saver, {QStringLiteral("once"), dir.path(), QStringLiteral("B")},
               {QStringLiteral("SHIM_STOP_BEFORE=rename")});
    saver.start();
    QVERIFY(saver.waitForStarted());
    // Polls until the shim has stopped the saver just before its rename; 'T' is the state of a
    // stopped process. SIGKILL below ends even a stopped one.
    QTRY_COMPARE_WITH_TIMEOUT(processState(saver.processId()), 'T', 20000);
    // Written and synced, not yet renamed: the old list is still in place, whole.
    QCOMPARE(readFile(list), listA);
    ::kill(pid_t(saver.processId()), SIGKILL);
    QVERIFY(saver.waitForFinished());
    QCOMPARE(readFile(list), listA);

    // Run without the stop: whatever the killed saver left behind must not hinder the next save.
    QCOMPARE(runSaver({QStringLiteral("once"), dir.path(), QStringLiteral("B")}), QStringLiteral("ok\n"));
    QCOMPARE(readFile(list), listB);
}

void tst_Reliability::concurrentSaves()
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("loadsave.dat"));
    writeFile(list, listA);

    QProcess a, b;
    // Both savers write to the same folder, each saving its own list 150 times.
    setUpSaver(a, {QStringLiteral("race"), dir.path(), QStringLiteral("A"), QStringLiteral("150")});
    setUpSaver(b, {QStringLiteral("race"), dir.path(), QStringLiteral("B"), QStringLiteral("150")});
    a.start();
    b.start();
    QVERIFY(a.waitForStarted() && b.waitForStarted());

    int reads = 0;
    QSet<QByteArray> seen;
    // Reads the list for as long as either saver runs. A read that finds it missing, empty or
    // partly written matches neither list and fails.
    while (a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) {
        const QByteArray now = readFile(list);
        QVERIFY2(now == listA || now == listB,
                 qPrintable(QStringLiteral("read %1: %2 bytes of neither list").arg(reads).arg(now.size())));
        seen.insert(now);
        ++reads;
        // Doubles as a short pause and as the step that lets QProcess notice the exit; with no
        // event loop running here, state() would otherwise never change.
        a.waitForFinished(1);
        b.waitForFinished(1);
    }
    // Every save must succeed, so neither saver may fail because of the other.
    QCOMPARE(QString::fromUtf8(a.readAllStandardOutput()), QStringLiteral("ok 150\n"));
    QCOMPARE(QString::fromUtf8(b.readAllStandardOutput()), QStringLiteral("ok 150\n"));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    // Whoever commits last wins, and either order is correct.
    const QByteArray last = readFile(list);
    QVERIFY(last == listA || last == listB);
    QCOMPARE(strayFiles(dir.path(), {"loadsave.dat"}), QStringList());
    // Only reported, not checked, because how many lists a reader catches depends on timing.
    qInfo("%d reads while saving, %lld distinct lists seen", reads, qint64(seen.size()));
}

void tst_Reliability::syncedBeforeCommitAndFolderAfter_data()
{
    QTest::addColumn<bool>("oldList");
    QTest::addColumn<QString>("fault");
    QTest::newRow("replacing an old list") << true << QString();
    QTest::newRow("the first list") << false << QString();
    // A file system without unnamed files: the new file is made under a fresh name.
    QTest::newRow("no unnamed files, replacing an old list") << true << "tmpfile:95:100";
    QTest::newRow("no unnamed files, the first list") << false << "tmpfile:95:100";
}

void tst_Reliability::syncedBeforeCommitAndFolderAfter()
{
    QFETCH(bool, oldList);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString list = folder + QStringLiteral("/loadsave.dat");
    if (oldList)
        writeFile(list, listA);
    const QString log = folder + QStringLiteral("/../") + QFileInfo(folder).fileName() + QStringLiteral(".log");
    auto removeLog = qScopeGuard([&] { QFile::remove(log); });

    QStringList env{QStringLiteral("SHIM_LOG=") + log};
    if (!fault.isEmpty())
        env.append(QStringLiteral("SHIM_FAIL=") + fault);
    QCOMPARE(runSaver({QStringLiteral("once"), folder, QStringLiteral("B")}, env), QStringLiteral("ok\n"));
    QCOMPARE(readFile(list), listB);
    QCOMPARE(strayFiles(folder, {"loadsave.dat"}), QStringList());

    const QStringList calls = QString::fromLocal8Bit(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The commit is the call that puts a complete file under the list's name.
    qsizetype commit = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (calls[i].endsWith(QLatin1Char(' ') + list)
            && (calls[i].startsWith(QLatin1String("rename ")) || calls[i].startsWith(QLatin1String("linkat "))))
            commit = i;
    }
    QVERIFY2(commit >= 0, qPrintable(calls.join(QLatin1Char('\n'))));
    if (!fault.isEmpty())
        QVERIFY2(calls[commit].startsWith(QStringLiteral("rename %1.").arg(list)), qPrintable(calls[commit]));
    bool dataSynced = false;
    for (qsizetype i = 0; i < commit; ++i) {
        const QString path = calls[i].section(QLatin1Char(' '), 1);
        dataSynced |= (calls[i].startsWith(QLatin1String("fdatasync ")) || calls[i].startsWith(QLatin1String("fsync ")))
            && path.startsWith(folder + QLatin1Char('/'));
    }
    QVERIFY2(dataSynced, qPrintable(calls.join(QLatin1Char('\n'))));
    bool folderSynced = false;
    for (qsizetype i = commit + 1; i < calls.size(); ++i)
        folderSynced |= calls[i] == QStringLiteral("fsync ") + folder;
    QVERIFY2(folderSynced, qPrintable(calls.join(QLatin1Char('\n'))));
}

void tst_Reliability::brokenCalls_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("newListInPlace");
    QTest::newRow("disk full found at sync") << "fdatasync:28:1"
                                             << "Erreur d'écriture dans le flux." << false;
    QTest::newRow("I/O error at sync") << "fdatasync:5:1"
                                       << "Erreur d'écriture dans le flux." << false;
    QTest::newRow("rename refused") << "rename:13:1"
                                    << "Impossible de créer le fichier %1." << false;
    QTest::newRow("rename across devices") << "rename:18:1"
                                           << "Impossible de créer le fichier %1." << false;
    QTest::newRow("new file's name refused") << "linkat:13:1"
                                             << "Impossible de créer le fichier %1." << false;
    QTest::newRow("no room for a new file") << "tmpfile:28:1"
                                            << "Impossible de créer le fichier %1." << false;
    // After the rename the new list is in place; the error says it may not survive a power loss.
    QTest::newRow("folder sync fails after the rename") << "fsync:5:1"
                                                        << "Erreur d'écriture dans le flux." << true;
}

// The tool meets the fault in its first Apply and shows it; the second Apply succeeds.
void tst_Reliability::brokenCalls()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, newListInPlace);

    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("loadsave.dat"));
    writeFile(list, listA);
    const QString out = runSaver({QStringLiteral("apply"), dir.path()}, {QStringLiteral("SHIM_FAIL=") + fault});

    // For each Apply the saver reports the box, the list's bytes in hex and any stray files, here
    // none. The three values go into one arg() call, which substitutes in a single pass, so a '%'
    // sequence in the path is not taken for a placeholder.
    const QString expected = QStringLiteral("box ULK-LEV_SELECTOR\t%1\nfile %2\nstray \n"
                                            "box Information\tDone! Load Saved Games... Enjoy! ;-)\nfile %3\nstray \n")
                                 .arg(message.contains(QLatin1String("%1")) ? message.arg(list) : message,
                                      QString::fromLatin1((newListInPlace ? quarryList : listA).toHex()),
                                      QString::fromLatin1(quarryList.toHex()));
    QCOMPARE(out, expected);
}

void tst_Reliability::brokenFileSystems_data()
{
    QTest::addColumn<QByteArray>("options");
    // Selects how the test breaks and mends the mount: "ro" is remounted read-only once the old
    // list is written, and any other value means the inode limit, raised later.
    QTest::addColumn<QByteArray>("repair");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only mount") << QByteArray("size=64k") << QByteArray("ro")
                                     << "Impossible de créer le fichier %1.";
    // Two inodes are just enough for the tmpfs root and the old list, so no new file can be made.
    QTest::newRow("out of inodes") << QByteArray("size=64k,nr_inodes=2") << QByteArray("nr_inodes=2")
                                   << "Impossible de créer le fichier %1.";
}

void tst_Reliability::brokenFileSystems()
{
    QFETCH(QByteArray, options);
    QFETCH(QByteArray, repair);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString problem = mountTmpfs(dir.path(), options.constData());
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    const QByteArray where = QFile::encodeName(dir.path());
    auto unmount = qScopeGuard([&] { ::umount2(where.constData(), MNT_DETACH); });
    const QString list = dir.filePath(QStringLiteral("loadsave.dat"));
    writeFile(list, listA);
    if (repair == "ro")
        QVERIFY(::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);

    ApplyFixture f(dir.path());
    tickLevels(f.form(), {"CheckBox12"});
    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("ULK-LEV_SELECTOR"));
    QCOMPARE(shown[0].text, message.arg(list));
    QCOMPARE(readFile(list), listA);
    QCOMPARE(strayFiles(dir.path(), {"loadsave.dat"}), QStringList());
    QVERIFY(!f.application().Terminated());

    // Mended, the same window saves.
    const QByteArray mended = repair == "ro" ? QByteArray() : QByteArray("nr_inodes=64");
    QVERIFY(::mount(nullptr, where.constData(), nullptr, MS_REMOUNT, mended.isEmpty() ? nullptr : mended.constData())
            == 0);
    QCOMPARE(f.click().value(0).caption, QStringLiteral("Information"));
    QCOMPARE(readFile(list), quarryList);
}

void tst_Reliability::folderVanishes()
{
    QTemporaryDir dir;
    // A subfolder, so that it can be removed and made again while the temporary folder around it
    // stays.
    const QString folder = dir.filePath(QStringLiteral("game"));
    QVERIFY(QDir().mkdir(folder));
    // Built while the folder exists, since this is the moment it gets pinned.
    ApplyFixture f(folder);
    QVERIFY(QDir(folder).removeRecursively());

    const auto shown = f.click();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Impossible de créer le fichier %1/loadsave.dat.").arg(folder));
    // The failed save must not bring the folder back by itself.
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!f.application().Terminated());

    // The folder was pinned when the tool started: one made anew at the same path is another
    // folder, and the tool does not write there.
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(f.click().value(0).text, shown[0].text);
    QCOMPARE(strayFiles(folder, {}), QStringList());
    QVERIFY(!f.application().Terminated());
}

// Also supplies the QApplication for the two tests that build a form in this process.
QTEST_MAIN(tst_Reliability)
#include "tst_reliability.moc"
