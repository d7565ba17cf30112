#include "Application.h"
#include "SysUtils.h"
#include "Timer.h"

#include <QTest>

// The timer component: a system timer runs only while the timer is enabled, has an interval
// and has a handler; ticks run the handler, and an error escaping it stops nothing.
class tst_Timer : public QObject
{
    Q_OBJECT

private slots:
    void runsOnlyWhenEnabledWithIntervalAndHandler_data();
    void runsOnlyWhenEnabledWithIntervalAndHandler();
    void eachSettingStopsAndRestartsIt();
    void ticksRunTheHandler();
};

void tst_Timer::runsOnlyWhenEnabledWithIntervalAndHandler_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<unsigned>("interval");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("running");
    QTest::newRow("all three") << true << 1000u << true << true;
    QTest::newRow("disabled") << false << 1000u << true << false;
    QTest::newRow("interval 0") << true << 0u << true << false;
    QTest::newRow("no handler") << true << 1000u << false << false;
}

void tst_Timer::runsOnlyWhenEnabledWithIntervalAndHandler()
{
    QFETCH(bool, enabled);
    QFETCH(unsigned, interval);
    QFETCH(bool, handler);
    QFETCH(bool, running);

    TTimer timer(nullptr);
    QVERIFY(!timer.Running());
    timer.SetInterval(interval);
    if (handler)
        timer.SetOnTimer([](QObject *) {});
    timer.SetEnabled(enabled);
    QCOMPARE(timer.Running(), running);
}

// The conditions are looked at again at each change, whatever the order of the changes.
void tst_Timer::eachSettingStopsAndRestartsIt()
{
    TTimer timer(nullptr);
    timer.SetOnTimer([](QObject *) {});
    QVERIFY(timer.Running());
    timer.SetEnabled(false);
    QVERIFY(!timer.Running());
    timer.SetEnabled(true);
    QVERIFY(timer.Running());
    timer.SetInterval(0);
    QVERIFY(!timer.Running());
    timer.SetInterval(50);
    QVERIFY(timer.Running());
    timer.SetOnTimer(nullptr);
    QVERIFY(!timer.Running());
}

void tst_Timer::ticksRunTheHandler()
{
    TApplication application;
    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(1);
    timer.SetOnTimer([&](QObject *sender) {
        QCOMPARE(sender, &timer);
        if (++ticks == 2)
            throw EAbort(QString());
    });
    QTRY_VERIFY(ticks >= 3);
}

QTEST_MAIN(tst_Timer)
#include "tst_timer.moc"
