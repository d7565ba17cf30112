// Feeds arbitrary bytes to the banner decoder: a damaged picture must come back as a failure
// with a reason, never as a crash, an exit or a read out of bounds.
#include "Jpeg.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const TJpegColours colours = data[0] & 1 ? TJpegColours::Paletted : TJpegColours::TrueColour;
    // An exact-size copy, so that AddressSanitizer sees any read past the end.
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QImage image;
    QString error;
    if (DecodeJpeg(bytes, colours, &image, &error)) {
        if (image.isNull() || image.width() > 8192 || image.height() > 8192)
            std::abort();
        if ((colours == TJpegColours::Paletted) != (image.format() == QImage::Format_Indexed8))
            std::abort();
    } else if (error.isEmpty() || !image.isNull()) {
        std::abort();
    }
    return 0;
}
