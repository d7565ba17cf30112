#pragma once

#include <QPalette>

class QString;
class QWidget;

// Gives the widget's role the colour of the named system colour ("clBtnFace", ...); an
// unknown name is a read error of the description.
void SetWidgetColor(QWidget *widget, QPalette::ColorRole target, const QString &name);
