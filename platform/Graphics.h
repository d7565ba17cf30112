#pragma once

#include <QPalette>

class QString;
class QWidget;

// The system colours a stored description may name ("clBtnFace", ...), as roles of the
// palette. Returns false for a name it does not know.
bool SystemColorRole(const QString &name, QPalette::ColorGroup *group, QPalette::ColorRole *role);

// Gives the widget's role the colour of the named system colour; an unknown name is a
// read error of the description.
void SetWidgetColor(QWidget *widget, QPalette::ColorRole target, const QString &name);
