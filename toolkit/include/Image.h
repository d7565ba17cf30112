#pragma once

#include <QWidget>

#include <memory>

class TJPEGImage;

// Shows a picture, stretched over the whole control when Stretch is on.
//
// Picture takes the stored picture data (see description/format/FormStream.h); a JPEG picture is
// the one kind known.
class TImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QByteArray Picture READ PictureData WRITE SetPictureData)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

public:
    explicit TImage(QWidget *parent);
    ~TImage() override;

    QByteArray PictureData() const { return FPictureData; }
    void SetPictureData(const QByteArray &data);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);

    // The JPEG picture that the Picture property's data hold; nullptr while it holds none.
    TJPEGImage *JpegImage() const { return FJpegImage.get(); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QByteArray FPictureData;
    std::unique_ptr<TJPEGImage> FJpegImage;
    bool FStretch = false;
};
