/*
 * Blocks in a nested event loop until the user closes a message box whose only button is OK.
 */
#include "Dialogs.h"

#include <QMessageBox>
#include <QString>

void ShowMessageBox(QWidget *parent, const QString &caption, const QString &text, TMsgBoxIcon icon)
{
    QMessageBox box(icon == TMsgBoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    caption, text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Left to itself, Qt would render text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowInformation(const QString &text)
{
    ShowMessageBox(nullptr, QStringLiteral("Information"), text, TMsgBoxIcon::Information);
}
