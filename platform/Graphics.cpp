/*
 * Colours one palette role of a widget from a named system colour. SetWidgetColor looks the name
 * up in a fixed table, takes that colour from the application's palette as it is at the call, and
 * writes it into the widget's own palette. The colour is copied, so it is not looked up again
 * later.
 */
#include "Graphics.h"

#include "FormReader.h"
#include "SysUtils.h"

#include <QApplication>
#include <QString>
#include <QWidget>

namespace {

// The system colours as roles of the application's palette.
bool systemColorRole(const QString &name, QPalette::ColorGroup *group, QPalette::ColorRole *role)
{
    struct Entry {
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
    // The outputs are left unset here, so the caller must not use them.
    return false;
}

} // namespace

void SetWidgetColor(QWidget *widget, QPalette::ColorRole target, const QString &name)
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    if (!systemColorRole(name, &group, &role)) {
        ReportReadError(QStringLiteral("%1 : couleur inconnue %2").arg(widget->objectName(), name));
        return;
    }
    const QColor color = QApplication::palette().color(group, role);
    QPalette pal = widget->palette();
    // All groups get the colour, so it stays the same when the widget is disabled or its window
    // inactive.
    pal.setColor(QPalette::All, target, color);
    widget->setPalette(pal);
    // A child widget does not normally paint its Window colour unless it fills its background.
    widget->setAutoFillBackground(target == QPalette::Window);
}
