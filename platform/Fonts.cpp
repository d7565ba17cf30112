#include "Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

void RegisterSystemFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString face = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
    if (QFile::exists(face))
        QFontDatabase::addApplicationFont(face);
}
