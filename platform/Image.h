#pragma once

#include <QWidget>

#include <memory>

class TJPEGImage;

// Shows a picture, stretched over the whole control when Stretch is on.
//
// Picture takes the stored picture data as hex digits: the picture kind's name preceded by
// its length byte, the byte count as a 32-bit little-endian integer, then the picture file.
// "TJPEGImage" is the one kind known.
class TImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Picture READ PictureData WRITE SetPictureData)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

public:
    explicit TImage(QWidget *parent);
    ~TImage() override;

    QString PictureData() const { return FPictureData; }
    void SetPictureData(const QString &hex);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);

    TJPEGImage *Picture() const { return FPicture.get(); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString FPictureData;
    std::unique_ptr<TJPEGImage> FPicture;
    bool FStretch = false;
};
