#include "Graphics.h"

#include "SysUtils.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace {

// The system colours as roles of the application's palette.
bool systemColorRole(const QString &name, QPalette::ColorGroup *group, QPalette::ColorRole *role)
{
    struct Entry
    {
        const char *name;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    static const Entry entries[] = {
        {"clBtnFace", QPalette::Active, QPalette::Button},
        {"clWindowText", QPalette::Active, QPalette::WindowText},
        {"clInactiveCaption", QPalette::Disabled, QPalette::WindowText},
        {"clInactiveBorder", QPalette::Active, QPalette::Midlight},
        {"clWindow", QPalette::Active, QPalette::Base},
    };
    for (const Entry &e : entries) {
        if (name == QLatin1String(e.name)) {
            *group = e.group;
            *role = e.role;
            return true;
        }
    }
    return false;
}

} // namespace

void SetWidgetColor(QWidget *widget, QPalette::ColorRole target, const QString &name)
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    // On a failed lookup group and role stay unset, so the throw must come before they are read.
    if (!systemColorRole(name, &group, &role))
        throw EReadError(QStringLiteral("%1 : couleur inconnue %2").arg(widget->objectName(), name));
    const QColor color = QApplication::palette().color(group, role);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::All, target, color);
    widget->setPalette(pal);
    // Only the Window role has its background filled by Qt; setting any other role turns the fill
    // off.
    widget->setAutoFillBackground(target == QPalette::Window);
}

int GetFontHeight(const QWidget *widget)
{
    const QFont &font = widget->font();
    // pixelSize() is -1 for a font set in points, so the size is then taken from the font actually
    // resolved.
    return font.pixelSize() > 0 ? -font.pixelSize() : -QFontInfo(font).pixelSize();
}

void SetFontHeight(QWidget *widget, int height)
{
    if (height == 0)
        throw EReadError(QStringLiteral("%1 : hauteur de police nulle").arg(widget->objectName()));
    QFont font = widget->font();
    if (height < 0) {
        font.setPixelSize(-height);
    } else {
        // The cell holds the leading too: take the size whose line is that high.
        font.setPixelSize(height);
        const int line = QFontMetrics(font).height();
        // For height 16 and a measured line of 19, the size becomes 16 * 16 / 19 = 13. The lower
        // bound of 1 is there because Qt refuses a pixel size of 0.
        if (line > height)
            font.setPixelSize(std::max(1, height * height / line));
    }
    widget->setFont(font);
}
