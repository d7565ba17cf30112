#include "Fonts.h"

#include "FontsSystem.h"

#include "ResourceData.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <QtEndian>
#include <QResource>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

void registerFace(const QString &resource)
{
    const QResource face(resource);
    if (face.isValid())
        QFontDatabase::addApplicationFontFromData(ResourceData(face));
}

} // namespace

void RegisterCarriedClassicFace()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerFace(QStringLiteral(":/fonts/ms_sans_serif.ttf"));
}

bool ClassicFaceFits(double devicePixelRatio, int pixelHeight)
{
    // tests/windows.sh checks the window's size where the system's twin stands in.
    if (!SystemClassicTwin().isEmpty())
        return false;
    // The strikes of 13, 16 and 20 pixels per em hold characters of these heights.
    const bool strike = pixelHeight == 11 || pixelHeight == 13 || pixelHeight == 16;
    return strike && std::abs(devicePixelRatio - 1.0) < 0.01;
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
        if (const QString twin = SystemClassicTwin(); !twin.isEmpty())
            return twin;
        registerFace(QStringLiteral(":/fonts/tahoma.ttf"));
        return QStringLiteral("Tahoma");
    }();
    return face;
}

int MeasuredTextHeight(const QFont &font)
{
    const int measured = QFontMetrics(font).height();
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray head = raw.fontTable("head");
    const QByteArray os2 = raw.fontTable("OS/2");
    // unitsPerEm at offset 18 of 'head'; usWinAscent and usWinDescent at 74 and 76 of 'OS/2';
    // all big-endian.
    if (!raw.isValid() || head.size() < 20 || os2.size() < 78)
        return measured;
    const auto *units = reinterpret_cast<const uchar *>(head.constData()) + 18;
    const auto *win = reinterpret_cast<const uchar *>(os2.constData()) + 74;
    const int unitsPerEm = qFromBigEndian<quint16>(units);
    if (unitsPerEm == 0)
        return measured;
    // The em in pixels as Qt sizes it (for a face of bitmap strikes, the strike's).
    const double perUnit = raw.pixelSize() / unitsPerEm;
    const int ascent = int(std::lround(qFromBigEndian<quint16>(win) * perUnit));
    const int descent = int(std::lround(qFromBigEndian<quint16>(win + 2) * perUnit));
    return std::max(measured, ascent + descent);
}
