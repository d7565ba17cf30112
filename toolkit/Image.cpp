#include "Image.h"

#include "Jpeg.h"
#include "SysUtils.h"

#include "FormStream.h"

#include <QPainter>
#include <QtEndian>

namespace {

// Returns the picture file, or an empty array with *error set.
QByteArray unpackPicture(const QByteArray &data, QString *error)
{
    if (data.isEmpty()) {
        *error = QStringLiteral("Données d'image vides");
        return {};
    }
    const int nameLength = static_cast<unsigned char>(data[0]);
    // A 5-byte name needs at least 1 + 5 + 4 = 10 bytes; this keeps the count read below inside
    // the array.
    if (data.size() < 1 + nameLength + 4) {
        *error = QStringLiteral("Données d'image tronquées");
        return {};
    }
    const QByteArray kind = data.mid(1, nameLength);
    if (kind != FormStream::JpegKind) {
        *error = QStringLiteral("Format d'image %1 inconnu").arg(QString::fromLatin1(kind));
        return {};
    }
    const quint32 count = qFromLittleEndian<quint32>(data.constData() + 1 + nameLength);
    const QByteArray file = data.mid(1 + nameLength + 4);
    // The match is exact: surplus bytes after the file are refused just like missing ones.
    if (count != quint32(file.size())) {
        *error = QStringLiteral("Données d'image tronquées");
        return {};
    }
    return file;
}

} // namespace

TImage::TImage(QWidget *parent) : QWidget(parent)
{
}

TImage::~TImage() = default;

void TImage::SetPictureData(const QByteArray &data)
{
    FPictureData = data;
    FJpegImage.reset();
    if (data.isEmpty())
        return;
    QString error;
    QByteArray file = unpackPicture(data, &error);
    if (file.isEmpty())
        throw EReadError(QStringLiteral("%1 : %2").arg(objectName(), error));
    FJpegImage = std::make_unique<TJPEGImage>(std::move(file));
    update();
}

void TImage::SetStretch(bool value)
{
    FStretch = value;
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (!FJpegImage)
        return;
    QPainter painter(this);
    FJpegImage->Draw(painter, FStretch ? rect() : QRect(QPoint(0, 0), FJpegImage->Bitmap().size()));
}
