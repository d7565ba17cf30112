/*
 * Checks the centring arithmetic alone, with no window placed. The data function fills a table of
 * area, outer size and expected corner, and Qt Test runs the check once for each row, so a new
 * case needs just a row.
 */
#include "Placement.h"

#include <QTest>

// Where a centred window goes: the top-left corner that centres its outer size in the area,
// each coordinate rounded down and never below 0.
class tst_Centring : public QObject
{
    Q_OBJECT

private slots:
    void centredTopLeft_data();
    void centredTopLeft();
};

void tst_Centring::centredTopLeft_data()
{
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("1024x768") << QSize(1024, 768) << QSize(277, 306) << QPoint(373, 231);
    // 749 / 2 gives 374 and 463 / 2 gives 231.
    QTest::newRow("odd remainders dropped") << QSize(1025, 769) << QSize(276, 306) << QPoint(374, 231);
    QTest::newRow("exactly the desktop's size") << QSize(277, 306) << QSize(277, 306) << QPoint(0, 0);
    // Width gives -77 / 2 = -38, raised to 0; height still centres.
    QTest::newRow("desktop narrower than the window") << QSize(200, 768) << QSize(277, 306) << QPoint(0, 231);
    QTest::newRow("desktop lower than the window") << QSize(1024, 250) << QSize(277, 306) << QPoint(373, 0);
    QTest::newRow("one pixel short: -1/2 is 0") << QSize(276, 305) << QSize(277, 306) << QPoint(0, 0);
}

void tst_Centring::centredTopLeft()
{
    QFETCH(QSize, desktop);
    QFETCH(QSize, outer);
    QFETCH(QPoint, topLeft);
    QCOMPARE(CentredTopLeft(desktop, outer), topLeft);
}

QTEST_MAIN(tst_Centring)
#include "tst_centring.moc"
