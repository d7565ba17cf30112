#include "toolkit/Application.h"
#include "toolkit/Image.h"
#include "toolkit/Jpeg.h"
#include "toolkit/SysUtils.h"
#include "ui/Unit1.h"

#include <QSet>
#include <QFile>
#include <QTest>
#include <QtEndian>

class tst_Banner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureDataHoldTheBannerFile();
    void decodedOnceAtFirstPaint();
    void decodedAsQtDecodes();
    void stretchedWithoutSmoothing();
    void damagedPictureFailsCleanly_data();
    void damagedPictureFailsCleanly();
    void palettedDisplayGetsPaletteImage();
    void badPictureDataIsReadError_data();
    void badPictureDataIsReadError();

private:
    QByteArray jpeg() const;
    std::unique_ptr<TApplication> application;
};

void tst_Banner::initTestCase()
{
    application = std::make_unique<TApplication>();
}

QByteArray tst_Banner::jpeg() const
{
    TForm1 form(nullptr);
    return form.Image1->Picture()->Data();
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
    QCOMPARE(form.Image1->Picture()->Data(), file);
}

void tst_Banner::decodedOnceAtFirstPaint()
{
    TForm1 form(nullptr);
    TJPEGImage *picture = form.Image1->Picture();
    QVERIFY(picture);
    QVERIFY(!picture->Decoded());

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < 5; ++i) {
        form.Image1->repaint();
        (void)form.grab();
    }
    QCOMPARE(picture->DecodeCount(), 1);
    QCOMPARE(picture->Bitmap().size(), QSize(204, 51));
    QCOMPARE(picture->Bitmap().format(), QImage::Format_RGB32);
}

// Qt's own JPEG reader is the reference for the colours and their order; the byte that
// Format_RGB32 leaves unused must still be 0xff, as Qt's drawing assumes.
void tst_Banner::decodedAsQtDecodes()
{
    const QByteArray data = jpeg();
    QImage reference;
    QVERIFY(reference.loadFromData(data, "JPEG"));
    QImage decoded;
    QString error;
    QVERIFY2(DecodeJpeg(data, false, &decoded, &error), qPrintable(error));
    QCOMPARE(decoded.format(), QImage::Format_RGB32);
    QCOMPARE(decoded, reference.convertToFormat(QImage::Format_RGB32));
    for (int y = 0; y < decoded.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(decoded.constScanLine(y));
        for (int x = 0; x < decoded.width(); ++x)
            QCOMPARE(qAlpha(row[x]), 255);
    }
}

void tst_Banner::stretchedWithoutSmoothing()
{
    TForm1 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage bitmap = form.Image1->Picture()->Bitmap().convertToFormat(QImage::Format_RGB32);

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

void tst_Banner::damagedPictureFailsCleanly_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = jpeg();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a JPEG") << QByteArray("GIF89a not a jpeg at all");
    QTest::newRow("header only") << good.left(300);
    QTest::newRow("cut in the scan") << good.left(good.size() * 2 / 3);
    QByteArray scrambled = good;
    for (qsizetype i = good.size() / 2; i < good.size() - 2; i += 7)
        scrambled[i] = char(0xff);
    QTest::newRow("markers inside the scan") << scrambled;
    QByteArray huge = good;
    const qsizetype sof = huge.indexOf(QByteArray("\xff\xc0"));
    huge[sof + 5] = char(0xff);
    huge[sof + 7] = char(0xff);
    QTest::newRow("65k x 65k frame") << huge;
}

void tst_Banner::damagedPictureFailsCleanly()
{
    QFETCH(QByteArray, data);
    QImage image(1, 1, QImage::Format_RGB888);
    QString error;
    const bool ok = DecodeJpeg(data, false, &image, &error);
    // A few damaged scans still decode (libjpeg fills what is missing); what never happens
    // is a crash, an exit, or a failure without a reason.
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QCOMPARE(image.size(), QSize(1, 1));
    }

    TImage control(nullptr);
    control.resize(257, 57);
    QByteArray stored = QByteArray("\x0aTJPEGImage") + QByteArray(4, 0) + data;
    qToLittleEndian<quint32>(quint32(data.size()), stored.data() + 11);
    if (data.isEmpty())
        return;
    control.SetPictureData(stored);
    (void)control.grab();
    (void)control.grab();
    QCOMPARE(control.Picture()->DecodeCount(), 1);
    QCOMPARE(control.Picture()->Bitmap().isNull(), !ok);
}

void tst_Banner::palettedDisplayGetsPaletteImage()
{
    QImage image;
    QString error;
    QVERIFY(DecodeJpeg(jpeg(), true, &image, &error));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.size(), QSize(204, 51));
    QVERIFY(image.colorCount() > 1 && image.colorCount() <= 256);
}

void tst_Banner::badPictureDataIsReadError_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("unknown kind") << QByteArray("\x08TBitmap") + QByteArray(4, 0);
    QTest::newRow("count larger than the data") << QByteArray("\x0aTJPEGImage") + QByteArray("\x10\0\0\0", 4) + "abc";
    QTest::newRow("count smaller than the data") << QByteArray("\x0aTJPEGImage") + QByteArray("\x02\0\0\0", 4) + "abc";
    QTest::newRow("name longer than the data") << QByteArray("\xff\x41\x42");
}

void tst_Banner::badPictureDataIsReadError()
{
    QFETCH(QByteArray, data);
    TImage control(nullptr);
    QVERIFY_THROWS_EXCEPTION(EReadError, control.SetPictureData(data));
    QVERIFY(!control.Picture());
}

QTEST_MAIN(tst_Banner)
#include "tst_banner.moc"
