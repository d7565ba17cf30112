#include "ExePath.h"
#include "FolderPin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The folder of the running executable (this test) is pinned by the path the system gives for
// it, and by nothing else: a link on the way or another file of its name is never taken for it.
class tst_ExeFolder : public QObject
{
    Q_OBJECT

private slots:
    void pinnedOnlyByItsOwnPath_data();
    void pinnedOnlyByItsOwnPath();
};

namespace {

enum class Path { Own, LinkToItsFolder, LinkHigherUp, CopyOfItsName, Relative };

} // namespace

Q_DECLARE_METATYPE(Path)

void tst_ExeFolder::pinnedOnlyByItsOwnPath_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<bool>("pinned");
    QTest::newRow("the path the system gives") << Path::Own << true;
    QTest::newRow("through a link to its folder") << Path::LinkToItsFolder << false;
    QTest::newRow("through a link to a folder above it") << Path::LinkHigherUp << false;
    QTest::newRow("a folder holding another file of its name") << Path::CopyOfItsName << false;
    QTest::newRow("a relative path to it") << Path::Relative << false;
}

void tst_ExeFolder::pinnedOnlyByItsOwnPath()
{
    QFETCH(Path, path);
    QFETCH(bool, pinned);

    const QByteArray own = ExecutablePath();
    QVERIFY(own.startsWith('/'));
    const QByteArray folder = own.left(own.lastIndexOf('/'));
    const QByteArray name = own.mid(own.lastIndexOf('/') + 1);
    const QByteArray parent = folder.left(folder.lastIndexOf('/'));
    const QByteArray folderName = folder.mid(folder.lastIndexOf('/') + 1);
    QTemporaryDir temp;
    const QByteArray base = QFile::encodeName(temp.path());

    QByteArray exe;
    switch (path) {
    case Path::Own:
        exe = own;
        break;
    case Path::LinkToItsFolder:
        QVERIFY(::symlink(folder.constData(), (base + "/link").constData()) == 0);
        exe = base + "/link/" + name;
        break;
    case Path::LinkHigherUp:
        QVERIFY(::symlink(parent.constData(), (base + "/link").constData()) == 0);
        exe = base + "/link/" + folderName + '/' + name;
        break;
    case Path::CopyOfItsName:
        QVERIFY(QFile::copy(QFile::decodeName(own), temp.filePath(QFile::decodeName(name))));
        exe = base + '/' + name;
        break;
    case Path::Relative:
        QVERIFY(QDir::setCurrent(QFile::decodeName(folder)));
        exe = "./" + name;
        break;
    }
    // Each path names this very executable, but for the copy.
    const bool namesItself = QFileInfo(QFile::decodeName(exe)).canonicalFilePath() == QFile::decodeName(own);
    QCOMPARE(namesItself, path != Path::CopyOfItsName);

    const FolderPin pin = FolderPin::ofRunningExecutable(exe);
    QCOMPARE(pin.isPinned(), pinned);
    if (pinned)
        QCOMPARE(pin.currentFolder(), folder + '/');
}

QTEST_GUILESS_MAIN(tst_ExeFolder)
#include "tst_exefolder.moc"
