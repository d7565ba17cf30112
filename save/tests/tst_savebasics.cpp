#include "ExePath.h"
#include "FileSave.h"
#include "FolderPin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What the save does on every system, through Qt's file functions only: the list replaced
// whole, in a folder named with spaces and accents too; what cannot be saved refused with its
// kind and the path as its user reads it, the old list untouched and nothing left behind.
class tst_SaveBasics : public QObject
{
    Q_OBJECT

private slots:
    void replacesWhole_data();
    void replacesWhole();
    void refusals_data();
    void refusals();
};

namespace {

const QByteArray list
    = "\"BRAZIL\"\r\n\"ITALY\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n";
// 12 lines of 10 bytes make 120, against the 73 of list. Written over without truncation, the old
// file would keep 47 bytes at its end.
const QByteArray longer = QByteArray("\"QUARRY\"\r\n").repeated(12);

// The program's form of a path: UTF-8, '/' separators, as Qt names files too.
QByteArray programPath(const QString &path)
{
    return path.toUtf8();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one, which is a valid old list
    // here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A short write counts as failure too, and the result goes back to the caller so that its
    // QVERIFY can stop the test.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QStringList entries(const QString &folder)
{
    // Sorted by name, so that two listings of an unchanged folder compare equal; hidden and system
    // entries are included to catch temporary files.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

void tst_SaveBasics::replacesWhole_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("old");
    QTest::newRow("no list yet") << "game" << false << QByteArray();
    QTest::newRow("a longer list") << "game" << true << longer;
    QTest::newRow("a shorter list") << "game" << true << QByteArray("\"JAPAN\"\r\n");
    QTest::newRow("an empty list") << "game" << true << QByteArray();
    QTest::newRow("a folder named with spaces and accents")
        << QStringLiteral("Jeux de course/\u00c9preuves") << true << longer;
}

void tst_SaveBasics::replacesWhole()
{
    QFETCH(QString, folder);
    QFETCH(bool, exists);
    QFETCH(QByteArray, old);
    QTemporaryDir temp;
    const QString dir = QDir(temp.path()).canonicalPath() + QLatin1Char('/') + folder;
    QVERIFY(QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/loadsave.dat");
    if (exists)
        QVERIFY(writeFile(file, old));

    SaveFileAtomically(FolderPin(programPath(dir + QLatin1Char('/'))), "loadsave.dat", list);

    QCOMPARE(readFile(file), list);
    QCOMPARE(entries(dir), QStringList{QStringLiteral("loadsave.dat")});
}

enum class Old { None, List, ReadOnlyList };
Q_DECLARE_METATYPE(Old)

void tst_SaveBasics::refusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Old>("old");
    QTest::addColumn<QString>("shownPath");
    QTest::newRow("a read-only list") << "game" << QByteArray("loadsave.dat") << Old::ReadOnlyList
                                      << "game/loadsave.dat";
    QTest::newRow("a directory at the name")
        << "game" << QByteArray("loadsave.dat") << Old::None << "game/loadsave.dat";
    QTest::newRow("a folder that is not there")
        << "gone" << QByteArray("loadsave.dat") << Old::None << "gone/loadsave.dat";
    QTest::newRow("no folder at all") << QString() << QByteArray("loadsave.dat") << Old::None << "loadsave.dat";
    QTest::newRow("a name that leads below the folder")
        << "game" << QByteArray("sub/loadsave.dat") << Old::List << "game/sub/loadsave.dat";
    QTest::newRow("no name") << "game" << QByteArray() << Old::List << "game/";
}

void tst_SaveBasics::refusals()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, name);
    QFETCH(Old, old);
    QFETCH(QString, shownPath);
    QTemporaryDir temp;
    // The canonical path is used because the error names the folder as the system resolves it,
    // which may differ from the temporary path when that leads through a link.
    const QString base = QDir(temp.path()).canonicalPath() + QLatin1Char('/');
    const QString game = base + QStringLiteral("game");
    QVERIFY(QDir().mkpath(game));
    const QString file = game + QStringLiteral("/loadsave.dat");
    // Several rows have Old::None but only this one wants a directory, so it is picked by its tag;
    // the text must stay the same as in the data table.
    if (old == Old::None && QTest::currentDataTag() == QByteArrayLiteral("a directory at the name"))
        QVERIFY(QDir().mkdir(file));
    if (old != Old::None)
        QVERIFY(writeFile(file, longer));
    // Set after the list is written, since writeFile() could not open a read-only file as an
    // ordinary user.
    if (old == Old::ReadOnlyList)
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QStringList before = entries(game);
    const FolderPin pin(folder.isEmpty() ? QByteArray() : programPath(base + folder + QLatin1Char('/')));

    try {
        SaveFileAtomically(pin, name, list);
        QFAIL("the save went through");
    } catch (const SaveError &e) {
        QCOMPARE(e.kind(), SaveError::Create);
        // PathText() returns native separators, so the expected path is converted too: on Windows
        // "C:/t/game/" is compared with backslashes.
        QCOMPARE(PathText(e.path()), QDir::toNativeSeparators(folder.isEmpty() ? shownPath : base + shownPath));
    }
    if (old != Old::None)
        QCOMPARE(readFile(file), longer);
    QCOMPARE(entries(game), before);
    // Windows does not delete a read-only file, so write permission comes back before the
    // temporary directory is removed.
    if (old == Old::ReadOnlyList)
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
}

QTEST_GUILESS_MAIN(tst_SaveBasics)
#include "tst_savebasics.moc"
