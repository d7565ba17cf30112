#include "Jpeg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// Larger pictures are refused before anything is allocated for them.
constexpr JDIMENSION MaxSide = 8192;

// QImage::Format_RGB32 holds 0xffRRGGBB in native byte order; libjpeg-turbo fills the X byte
// with 0xff.
constexpr J_COLOR_SPACE RgbxSpace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->escape, 1);
}

// Warnings about damaged data would go to stderr; the decode reports its own outcome.
extern "C" void outputMessage(j_common_ptr)
{}

// Only plain C objects live in this frame: a longjmp back to it skips no destructor. The
// image is the caller's object, so it is destroyed normally on either path.
bool decode(const unsigned char *bytes, unsigned long size, TJpegColours colours, QImage *image, ErrorManager *err)
{
    const bool paletted = colours == TJpegColours::Paletted;
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&err->pub);
    err->pub.error_exit = errorExit;
    err->pub.output_message = outputMessage;
    err->message[0] = '\0';
    if (setjmp(err->escape)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, size);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > MaxSide || cinfo.image_height > MaxSide) {
        std::snprintf(err->message, sizeof err->message, "Image trop grande");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Decoded straight into the layout of Qt's 32-bit RGB, the format the window is drawn in:
    // the stretch at paint is then a plain copy of pixels, with no conversion per pixel.
    cinfo.out_color_space = paletted ? JCS_RGB : RgbxSpace;
    cinfo.scale_num = cinfo.scale_denom = 1;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.buffered_image = FALSE;
    if (paletted) {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 256;
    }
    jpeg_start_decompress(&cinfo);

    *image = QImage(int(cinfo.output_width), int(cinfo.output_height),
                    paletted ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image->isNull()) {
        std::snprintf(err->message, sizeof err->message, "Mémoire insuffisante");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (paletted) {
        QList<QRgb> table(cinfo.actual_number_of_colors);
        for (int i = 0; i < cinfo.actual_number_of_colors; ++i)
            table[i] = qRgb(cinfo.colormap[0][i], cinfo.colormap[1][i], cinfo.colormap[2][i]);
        image->setColorTable(table);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

TJpegColours displayColours()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() <= 8 ? TJpegColours::Paletted : TJpegColours::TrueColour;
}

} // namespace

bool DecodeJpeg(const QByteArray &data, TJpegColours colours, QImage *image, QString *error)
{
    ErrorManager err;
    QImage decoded;
    const bool ok = decode(reinterpret_cast<const unsigned char *>(data.constData()),
                           static_cast<unsigned long>(data.size()), colours, &decoded, &err);
    if (ok)
        *image = std::move(decoded);
    else if (error)
        *error = QString::fromLocal8Bit(err.message);
    return ok;
}

TJPEGImage::TJPEGImage(QByteArray data) : FData(std::move(data))
{
}

void TJPEGImage::Decode()
{
    FDecoded = true;
    ++FDecodeCount;
    if (!DecodeJpeg(FData, displayColours(), &FBitmap, nullptr))
        FBitmap = QImage();
}

const QImage &TJPEGImage::Bitmap()
{
    if (!FDecoded)
        Decode();
    return FBitmap;
}

void TJPEGImage::Draw(QPainter &painter, const QRect &target)
{
    if (Bitmap().isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, FBitmap);
}
