#include "Image.h"
#include "Jpeg.h"
#include "SysUtils.h"

#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QtEndian>

// The JPEG picture and the control that shows it: decoded as Qt decodes, once, at the first
// paint; a paletted display gets a palette image; damaged files and picture data fail
// cleanly.
class tst_JpegImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodedOnceAtFirstPaint();
    void decodedAsQtDecodes();
    void palettedDisplayGetsPaletteImage();
    void damagedPictureFailsCleanly_data();
    void damagedPictureFailsCleanly();
    void badPictureDataIsReadError_data();
    void badPictureDataIsReadError();

private:
    QByteArray banner;
};

namespace {

// The picture data as a window description stores them: the kind, the byte count, the file.
QByteArray pictureData(const QByteArray &file)
{
    QByteArray data = QByteArray("\x0aTJPEGImage") + QByteArray(4, '\0') + file;
    qToLittleEndian<quint32>(quint32(file.size()), data.data() + 11);
    return data;
}

} // namespace

void tst_JpegImage::initTestCase()
{
    QFile file(QStringLiteral(":/banner.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    banner = file.readAll();
}

void tst_JpegImage::decodedOnceAtFirstPaint()
{
    TImage control(nullptr);
    control.resize(257, 57);
    control.SetStretch(true);
    control.SetPictureData(pictureData(banner));
    TJPEGImage *picture = control.JpegImage();
    QVERIFY(picture);
    QCOMPARE(picture->Data(), banner);
    QVERIFY(!picture->Decoded());

    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    for (int i = 0; i < 5; ++i) {
        control.repaint();
        (void)control.grab();
    }
    QCOMPARE(picture->DecodeCount(), 1);
    QCOMPARE(picture->Bitmap().size(), QSize(204, 51));
    QCOMPARE(picture->Bitmap().format(), QImage::Format_RGB32);
}

// Qt's own JPEG reader is the reference for the colours and their order; the byte that
// Format_RGB32 leaves unused must still be 0xff, as Qt's drawing assumes.
void tst_JpegImage::decodedAsQtDecodes()
{
    // The Windows build's static Qt carries no image-format plugin to compare with.
    if (!QImageReader::supportedImageFormats().contains("jpeg"))
        QSKIP("this Qt has no JPEG reader of its own");
    QImage reference;
    QVERIFY(reference.loadFromData(banner, "JPEG"));
    QImage decoded;
    QString error;
    QVERIFY2(DecodeJpeg(banner, TJpegColours::TrueColour, &decoded, &error), qPrintable(error));
    QCOMPARE(decoded.format(), QImage::Format_RGB32);
    QCOMPARE(decoded, reference.convertToFormat(QImage::Format_RGB32));
    for (int y = 0; y < decoded.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(decoded.constScanLine(y));
        for (int x = 0; x < decoded.width(); ++x)
            QCOMPARE(qAlpha(row[x]), 255);
    }
}

void tst_JpegImage::palettedDisplayGetsPaletteImage()
{
    QImage image;
    QString error;
    QVERIFY(DecodeJpeg(banner, TJpegColours::Paletted, &image, &error));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.size(), QSize(204, 51));
    QVERIFY(image.colorCount() > 1 && image.colorCount() <= 256);
}

void tst_JpegImage::damagedPictureFailsCleanly_data()
{
    QTest::addColumn<QByteArray>("data");
    QFile file(QStringLiteral(":/banner.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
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

void tst_JpegImage::damagedPictureFailsCleanly()
{
    QFETCH(QByteArray, data);
    QImage image(1, 1, QImage::Format_RGB888);
    QString error;
    const bool ok = DecodeJpeg(data, TJpegColours::TrueColour, &image, &error);
    // A few damaged scans still decode (libjpeg fills what is missing); what never happens
    // is a crash, an exit, or a failure without a reason.
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QCOMPARE(image.size(), QSize(1, 1));
    }
    if (data.isEmpty())
        return;

    TImage control(nullptr);
    control.resize(257, 57);
    control.SetPictureData(pictureData(data));
    (void)control.grab();
    (void)control.grab();
    QCOMPARE(control.JpegImage()->DecodeCount(), 1);
    QCOMPARE(control.JpegImage()->Bitmap().isNull(), !ok);
}

void tst_JpegImage::badPictureDataIsReadError_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("unknown kind") << QByteArray("\x08TBitmap") + QByteArray(4, 0);
    QTest::newRow("count larger than the data") << QByteArray("\x0aTJPEGImage") + QByteArray("\x10\0\0\0", 4) + "abc";
    QTest::newRow("count smaller than the data") << QByteArray("\x0aTJPEGImage") + QByteArray("\x02\0\0\0", 4) + "abc";
    QTest::newRow("name longer than the data") << QByteArray("\xff\x41\x42");
}

void tst_JpegImage::badPictureDataIsReadError()
{
    QFETCH(QByteArray, data);
    TImage control(nullptr);
    QVERIFY_THROWS_EXCEPTION(EReadError, control.SetPictureData(data));
    QVERIFY(!control.JpegImage());
}

QTEST_MAIN(tst_JpegImage)
#include "tst_jpegimage.moc"
