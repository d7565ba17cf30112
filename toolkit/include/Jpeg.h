#pragma once

#include <QByteArray>
#include <QImage>

class QPainter;
class QRect;
class QString;

// A JPEG picture: keeps the file's bytes and decodes them with libjpeg the first time it is
// drawn, retaining the decoded image for every later draw.
class TJPEGImage
{
public:
    explicit TJPEGImage(QByteArray data);

    // Stretches the picture over target, without smoothing. Draws nothing if the data
    // cannot be decoded; that is found once, at the first draw.
    void Draw(QPainter &painter, const QRect &target);

    const QByteArray &Data() const { return FData; }
    bool Decoded() const { return FDecoded; }
    // The decoded image, decoding it first if that has not been tried yet; null if the
    // data cannot be decoded.
    const QImage &Bitmap();
    int DecodeCount() const { return FDecodeCount; }

private:
    void Decode();

    QByteArray FData;
    QImage FBitmap;
    bool FDecoded = false;
    int FDecodeCount = 0;
};

enum class TJpegColours { TrueColour, Paletted };

// Decodes a JPEG file held in memory at full size into colour: 24 bits per pixel, or an
// 8-bit palette image for Paletted. A damaged or unsupported file gives false and the
// library's message in *error, where error is given; it never ends the process.
bool DecodeJpeg(const QByteArray &data, TJpegColours colours, QImage *image, QString *error);
