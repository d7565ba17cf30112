#include "ApplyFixture.h"

#include "LogMemo.h"
#include "Application.h"
#include "Unit1.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class tst_Apply : public QObject
{
    Q_OBJECT

private slots:
    void writesLevelList_data();
    void writesLevelList();
    void workedExampleBytes();
    void earlierMemoLinesNeverReachTheFile_data();
    void earlierMemoLinesNeverReachTheFile();
    void replacesLongerFileWhole();
    void writesBesideExecutableNotCurrentDirectory();
    void completionBoxThenEndRequest();
};

// Both ends are included. Level n of the catalogue sits on CheckBox(n+1), so boxes(2, 8) ticks
// levels 1 to 7.
static QStringList boxes(int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names.append(QStringLiteral("CheckBox%1").arg(i));
    return names;
}

static QStringList empties(int n)
{
    return QStringList(n, QStringLiteral("\"Empty\""));
}

void tst_Apply::writesLevelList_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("size");

    const QStringList first9 = {"\"BRAZIL\"",       "\"CHILLY INTERNATIONAL\"",
                                "\"VEGAS RUNWAY\"", "\"WOODY GLEN\"",
                                "\"DEATHVALLEY\"",  "\"ITALY\"",
                                "\"JAPAN\"",        "\"JUNKYARD\"",
                                "\"LOCH NESS\""};
    QTest::newRow("none ticked: Space Speedway heads seven fillers")
        << QStringList() << QStringList{"\"SPACE SPEEDWAY\""} + empties(7) << 81;
    QTest::newRow("Space Speedway alone: same list as none")
        << QStringList{"CheckBox11"} << QStringList{"\"SPACE SPEEDWAY\""} + empties(7) << 81;
    QTest::newRow("Italy alone: the smallest file")
        << QStringList{"CheckBox7"} << QStringList{"\"ITALY\""} + empties(7) << 72;
    QTest::newRow("levels 1-7: one filler") << boxes(2, 8) << first9.mid(0, 7) + empties(1) << 106;
    QTest::newRow("levels 1-8: no filler") << boxes(2, 9) << first9.mid(0, 8) << 109;
    QTest::newRow("levels 1-9: nine lines, no cut") << boxes(2, 10) << first9 << 122;
    QTest::newRow("all twelve in catalogue order")
        << boxes(2, 13) << first9 + QStringList{"\"SPACE SPEEDWAY\"", "\"QUARRY\"", "\"STEELWORKS\""} << 164;
    QTest::newRow("Brazil, Japan, SteelWorks")
        << QStringList{"CheckBox13", "CheckBox8", "CheckBox2"}
        << QStringList{"\"BRAZIL\"", "\"JAPAN\"", "\"STEELWORKS\""} + empties(5) << 78;
    QTest::newRow("Death Valley and Junk Yard: tags without spaces")
        << QStringList{"CheckBox6", "CheckBox9"} << QStringList{"\"DEATHVALLEY\"", "\"JUNKYARD\""} + empties(6) << 81;
}

void tst_Apply::writesLevelList()
{
    QFETCH(QStringList, ticked);
    QFETCH(QStringList, lines);
    QFETCH(int, size);

    ApplyFixture f;
    tickLevels(f.form(), ticked);
    f.click();

    const QByteArray written = readFile(f.listFile());
    QCOMPARE(written, crlfLines(lines));
    QCOMPARE(written.size(), size);
    QCOMPARE(f.form().Memo1->LineList()->Count(), lines.size());
    const QStringList after = tickedLevels(f.form());
    QCOMPARE(QSet<QString>(after.begin(), after.end()), QSet<QString>(ticked.begin(), ticked.end()));
}

void tst_Apply::workedExampleBytes()
{
    ApplyFixture f;
    tickLevels(f.form(), {"CheckBox2", "CheckBox8", "CheckBox13"});
    f.click();

    const QByteArray written = readFile(f.listFile());
    QCOMPARE(written.size(), 78);
    // The bytes are spelled out here, so this check does not depend on crlfLines: a quote, six
    // letters, a quote, CR and LF make 10.
    QCOMPARE(written.first(10).toHex(' '), QByteArray("22 42 52 41 5a 49 4c 22 0d 0a"));
    QCOMPARE(written.last(9).toHex(' '), QByteArray("22 45 6d 70 74 79 22 0d 0a"));
}

void tst_Apply::earlierMemoLinesNeverReachTheFile_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::newRow("the form's own line") << QStringList();
    QTest::newRow("an earlier list of ten") << QStringList(10, QStringLiteral("\"OLD LEVEL\""));
    QTest::newRow("a last line without its line end") << QStringList{"\"HALF"};
}

void tst_Apply::earlierMemoLinesNeverReachTheFile()
{
    QFETCH(QStringList, before);

    ApplyFixture f;
    QCOMPARE(f.form().Memo1->LineList()->Text(), QStringLiteral("Memo1\r\n"));
    if (!before.isEmpty())
        f.form().Memo1->LineList()->SetText(before.join(QStringLiteral("\r\n")));
    tickLevels(f.form(), {"CheckBox12"});
    f.click();

    QCOMPARE(readFile(f.listFile()), crlfLines(QStringList{"\"QUARRY\""} + empties(7)));
}

void tst_Apply::replacesLongerFileWhole()
{
    ApplyFixture f;
    // The old file is 4105 bytes and the new one 72, so a write that did not cut the rest off
    // would leave a tail.
    writeFile(f.listFile(), QByteArray(4096, 'x') + "\r\n\"OLD\"\r\n");
    tickLevels(f.form(), {"CheckBox7"});
    f.click();

    QCOMPARE(readFile(f.listFile()), crlfLines(QStringList{"\"ITALY\""} + empties(7)));
    QCOMPARE(strayFiles(f.folder(), {"loadsave.dat"}), QStringList());
}

void tst_Apply::writesBesideExecutableNotCurrentDirectory()
{
    QTemporaryDir elsewhere;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));

    ApplyFixture f;
    f.click();
    // Restored before the checks, since a failing one returns at once and would leave later tests
    // in a folder that is removed with elsewhere.
    QDir::setCurrent(saved);

    QCOMPARE(readFile(f.listFile()).size(), 81);
    QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("loadsave.dat"))));
}

void tst_Apply::completionBoxThenEndRequest()
{
    ApplyFixture f;
    QVERIFY(!f.application().Terminated());
    const auto shown = f.click();

    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("Information"));
    QCOMPARE(shown[0].text, QStringLiteral("Done! Load Saved Games... Enjoy! ;-)"));
    QCOMPARE(shown[0].icon, QMessageBox::Information);
    QVERIFY2(!shown[0].endRequestedWhileShown, "the end request came before the box was closed");
    // A box of the window that applied, whichever form the application holds as its main one.
    QCOMPARE(shown[0].parent, static_cast<const QWidget *>(&f.form()));
    QVERIFY(f.application().Terminated());
    // The list stays in the memo, against its MaxLines of 2: nothing trims it.
    QCOMPARE(f.form().Memo1->MaxLines(), 2);
    QCOMPARE(f.form().Memo1->LineList()->Count(), 8);
}

QTEST_MAIN(tst_Apply)
#include "tst_apply.moc"
