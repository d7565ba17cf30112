// Build tool: turns a picture into the raw form the program reads without an image decoder:
// width and height as 32-bit little-endian integers, then the pixels as 32-bit ARGB words,
// little-endian, row by row.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rawimage PICTURE OUTPUT\n");
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "rawimage: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray raw(8, '\0');
    qToLittleEndian<quint32>(quint32(image.width()), raw.data());
    qToLittleEndian<quint32>(quint32(image.height()), raw.data() + 4);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            char word[4];
            qToLittleEndian<quint32>(line[x], word);
            raw.append(word, 4);
        }
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(raw) != raw.size()) {
        std::fprintf(stderr, "rawimage: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
