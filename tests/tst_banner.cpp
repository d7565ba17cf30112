#include "Application.h"
#include "Image.h"
#include "Jpeg.h"
#include "Unit1.h"

#include <QSet>
#include <QFile>
#include <QTest>
#include <QtEndian>

// The window's banner: the banner file as the window stores it, decoded at the first paint,
// stretched over its frame.
class tst_Banner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureDataHoldTheBannerFile();
    void decodedOnceAtFirstPaint();
    void stretchedWithoutSmoothing();

private:
    std::unique_ptr<TApplication> application;
};

void tst_Banner::initTestCase()
{
    application = std::make_unique<TApplication>();
}

// The window holds the banner file as it is, behind the picture kind and the byte count.
void tst_Banner::pictureDataHoldTheBannerFile()
{
    QFile banner(QStringLiteral(BANNER));
    QVERIFY(banner.open(QIODevice::ReadOnly));
    const QByteArray file = banner.readAll();
    TForm1 form(nullptr);
    const QByteArray data = form.Image1->PictureData();
    QCOMPARE(data.left(11), QByteArray("\x0aTJPEGImage"));
    QCOMPARE(qFromLittleEndian<quint32>(data.constData() + 11), quint32(file.size()));
    QCOMPARE(data.mid(15), file);
    QCOMPARE(form.Image1->JpegImage()->Data(), file);
}

// Making the window decodes nothing: start-up leaves the decode to the first paint.
void tst_Banner::decodedOnceAtFirstPaint()
{
    TForm1 form(nullptr);
    TJPEGImage *picture = form.Image1->JpegImage();
    QVERIFY(picture);
    QVERIFY(!picture->Decoded());

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < 5; ++i) {
        form.Image1->repaint();
        (void)form.grab();
    }
    QCOMPARE(picture->DecodeCount(), 1);
}

void tst_Banner::stretchedWithoutSmoothing()
{
    TForm1 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage bitmap = form.Image1->JpegImage()->Bitmap().convertToFormat(QImage::Format_RGB32);

    QSet<QRgb> colours;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            colours.insert(bitmap.pixel(x, y));
    for (int y = 8; y < 8 + 57; ++y)
        for (int x = 8; x < 8 + 257; ++x)
            QVERIFY2(colours.contains(shown.pixel(x, y)), "a colour the picture does not hold: smoothed");
    QCOMPARE(shown.pixel(8, 8), bitmap.pixel(0, 0));
    QCOMPARE(shown.pixel(8 + 256, 8 + 56), bitmap.pixel(203, 50));
    // Outside the frame the window's own background shows.
    QCOMPARE(shown.pixel(7, 7), form.palette().color(QPalette::Window).rgb());
    QCOMPARE(shown.pixel(265, 65), form.palette().color(QPalette::Window).rgb());
}

QTEST_MAIN(tst_Banner)
#include "tst_banner.moc"
