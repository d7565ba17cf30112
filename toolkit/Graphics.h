#pragma once

#include <QPalette>

class QString;
class QWidget;

// Gives the widget's role the colour of the named system colour ("clBtnFace", ...); an
// unknown name is a read error of the description.
void SetWidgetColor(QWidget *widget, QPalette::ColorRole target, const QString &name);

// A font's height in pixels as window descriptions store it: negative for the height of the
// characters alone (the font's pixel size), positive for the whole cell, leading included.
int GetFontHeight(const QWidget *widget);
void SetFontHeight(QWidget *widget, int height);
