#include "Fonts.h"

#include <QFontDatabase>
#include <QResource>
#include <QString>

#include <cmath>

namespace {

void registerFace(const QString &resource)
{
    const QResource face(resource);
    if (!face.isValid())
        return;
    // Stored uncompressed: the font database reads the resource's bytes in place.
    QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(face.data()), qsizetype(face.size())));
}

} // namespace

void RegisterSystemFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerFace(QStringLiteral(":/fonts/ms_sans_serif.ttf"));
}

bool ClassicFaceFits(double devicePixelRatio)
{
    return std::abs(devicePixelRatio - 1.0) < 0.01;
}

// Candidates measured at 11 pixels and at 22 (display scale 2), as the least room left by any
// caption of the window in its box (less the check mark where there is one), in the
// window's own pixels; the same at both sizes:
//
//   Wine's Tahoma                      4.7 to spare ("Space Speedway")
//   Nimbus Sans (Arial's metrics)      Label2 cut by 0.6
//   DejaVu Sans Condensed              Label2 cut by 0.2
//   DejaVu Sans                        Label2 cut by 30.5
//
// Wine's Tahoma comes with the tool, under the same licence as its MS Sans Serif.
QString ScalableFace()
{
    static const QString face = [] {
        registerFace(QStringLiteral(":/fonts/tahoma.ttf"));
        return QStringLiteral("Tahoma");
    }();
    return face;
}
