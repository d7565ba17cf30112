#include "LogMemo.h"
#include "SysUtils.h"
#include "Timer.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

class tst_LogMemo : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void maxLinesRule_data();
    void maxLinesRule();
    void maxLinesTrimsNothing();
    void checkTimeoutLeavesTimerAlone();
    void addLineAppendsOnly();
    void trim_data();
    void trim();
    void failedLogWriteRaisesInOutError();
};

// A log memo whose log file is a stream of the test's choosing.
class LoggingMemo : public TLogMemo
{
public:
    LoggingMemo() : TLogMemo(nullptr) {}
    using TLogMemo::SetLogFile;
};

static void fill(TLogMemo &memo, int n)
{
    for (int i = 1; i <= n; ++i)
        memo.AddLine(QString::number(i));
}

void tst_LogMemo::construction()
{
    TLogMemo memo(nullptr);
    QCOMPARE(memo.MaxLines(), 100);
    QCOMPARE(memo.CheckTimeout(), 200);
    QCOMPARE(memo.FileName(), QString());
    QCOMPARE(memo.FileAppend(), true);
    QCOMPARE(memo.ReadOnly(), true);
    QCOMPARE(memo.Color(), QStringLiteral("clInactiveBorder"));
    QCOMPARE(memo.LogActive(), false);
    QCOMPARE(memo.LineList()->Count(), 0);

    TTimer *timer = memo.TrimTimer();
    QVERIFY(timer);
    QCOMPARE(timer->Enabled(), false);
    QCOMPARE(timer->Interval(), 1000u);
    QVERIFY(timer->OnTimer());
    QVERIFY(!timer->Running());

    // The handler is TrimLines: running it trims to MaxLines.
    memo.SetMaxLines(1);
    fill(memo, 3);
    timer->OnTimer()(timer);
    QCOMPARE(memo.LineList()->Text(), QStringLiteral("3\r\n"));
}

void tst_LogMemo::maxLinesRule_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("stored");
    QTest::newRow("0 stores 100") << 0 << 100;
    QTest::newRow("-5 stores 100") << -5 << 100;
    QTest::newRow("1 is kept") << 1 << 1;
    QTest::newRow("2 is kept") << 2 << 2;
}

void tst_LogMemo::maxLinesRule()
{
    QFETCH(int, written);
    QFETCH(int, stored);
    TLogMemo memo(nullptr);
    memo.SetMaxLines(written);
    QCOMPARE(memo.MaxLines(), stored);
    QCOMPARE(memo.property("MaxLines").toInt(), stored);
}

void tst_LogMemo::maxLinesTrimsNothing()
{
    TLogMemo memo(nullptr);
    fill(memo, 5);
    memo.SetMaxLines(2);
    QCOMPARE(memo.LineList()->Count(), 5);
}

void tst_LogMemo::checkTimeoutLeavesTimerAlone()
{
    TLogMemo memo(nullptr);
    memo.SetCheckTimeout(50);
    QCOMPARE(memo.TrimTimer()->Interval(), 1000u);
    QCOMPARE(memo.TrimTimer()->Enabled(), false);
    QVERIFY(!memo.TrimTimer()->Running());
}

void tst_LogMemo::addLineAppendsOnly()
{
    TLogMemo memo(nullptr);
    memo.SetMaxLines(1);
    memo.AddLine(QStringLiteral("A"));
    memo.AddLine(QStringLiteral("B"));
    QCOMPARE(memo.LineList()->Text(), QStringLiteral("A\r\nB\r\n"));
    memo.AddLine(QString());
    QCOMPARE(memo.LineList()->Count(), 3);
    memo.AddLine(QStringLiteral("C\r\nD"));
    QCOMPARE(memo.LineList()->Count(), 5);
    QCOMPARE(memo.LineList()->Strings(3), QStringLiteral("C"));
    QCOMPARE(memo.LineList()->Strings(4), QStringLiteral("D"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("A\nB\n\nC\nD\n"));
}

void tst_LogMemo::trim_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("changes");
    // 5 - 2 = 3 deletions, announced once because they share an update bracket. At the limit,
    // TrimLines returns before opening a bracket, hence 0 in the next row.
    QTest::newRow("5 lines to 2: one redraw for three deletions") << 5 << 2 << "4\r\n5\r\n" << 1;
    QTest::newRow("2 lines at 2: no bracket, nothing announced") << 2 << 2 << "1\r\n2\r\n" << 0;
    QTest::newRow("3 lines under 100") << 3 << 100 << "1\r\n2\r\n3\r\n" << 0;
}

void tst_LogMemo::trim()
{
    QFETCH(int, lines);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(int, changes);

    TLogMemo memo(nullptr);
    fill(memo, lines);
    memo.SetMaxLines(limit);
    int announced = 0;
    memo.LineList()->OnChange = [&announced](QObject *) { ++announced; };
    memo.TrimLines(nullptr);

    QCOMPARE(memo.LineList()->Text(), text);
    QCOMPARE(announced, changes);
    QCOMPARE(memo.LineList()->UpdateCount(), 0);
    QVERIFY(memo.updatesEnabled());
    QCOMPARE(memo.toPlainText(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void tst_LogMemo::failedLogWriteRaisesInOutError()
{
    std::FILE *full = std::fopen("/dev/full", "w");
    if (!full)
        QSKIP("/dev/full is not available");
    LoggingMemo memo;
    memo.SetLogFile(full, true);
    bool raised = false;
    try {
        memo.AddLine(QStringLiteral("A"));
    } catch (const EInOutError &e) {
        raised = true;
        QCOMPARE(e.ErrorCode(), ENOSPC);
        QCOMPARE(e.Message(), QStringLiteral("Disque plein"));
    }
    std::fclose(full);
    QVERIFY(raised);
    QCOMPARE(memo.LineList()->Text(), QStringLiteral("A\r\n"));

    std::FILE *log = std::tmpfile();
    memo.SetLogFile(log, true);
    memo.AddLine(QStringLiteral("B"));
    std::rewind(log);
    char buffer[8] = {};
    QCOMPARE(std::fread(buffer, 1, sizeof buffer, log), size_t(3));
    QCOMPARE(QByteArray(buffer), QByteArray("B\r\n"));
    std::fclose(log);
}

QTEST_MAIN(tst_LogMemo)
#include "tst_logmemo.moc"
