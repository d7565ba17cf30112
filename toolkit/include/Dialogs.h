#pragma once

class QString;
class QWidget;

enum class TMsgBoxIcon { Information, Error };

// A modal box with one OK button (default and cancel button: Enter and Escape close it).
// Centred on the screen, frame included; a box with a parent is no task-bar entry of its own.
// Returns once the box is closed.
void ShowMessageBox(QWidget *parent, const QString &caption, const QString &text, TMsgBoxIcon icon);

// The information dialog, captioned "Information", a box of parent (the window that shows it).
void ShowInformation(QWidget *parent, const QString &text);
