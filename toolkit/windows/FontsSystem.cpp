#include "FontsSystem.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

// Windows' font mapper takes no face of bitmap strikes alone, and its own MS Sans Serif is a
// raster font that Qt does not draw; Microsoft Sans Serif is its TrueType twin, with its
// widths. Wine has none: there Qt draws through FreeType (startup/windows/FontEngine.cpp),
// which takes the carried strikes, as on Linux. The exact name, not what Windows' font
// substitutes would map it to.
QString SystemClassicTwin()
{
    static const QString twin = [] {
        const QString name = QStringLiteral("Microsoft Sans Serif");
        return QFontDatabase::families().contains(name, Qt::CaseInsensitive) ? name : QString();
    }();
    return twin;
}
