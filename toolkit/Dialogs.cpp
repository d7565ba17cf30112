#include "Dialogs.h"

#include "Placement.h"
#include "TaskbarEntry.h"

#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QString>

namespace {

// Centred on the screen, frame included, once its size is settled.
class TMessageBox : public QMessageBox
{
public:
    TMessageBox(Icon icon, const QString &caption, const QString &text, StandardButtons buttons, QWidget *parent)
        : QMessageBox(icon, caption, text, buttons, parent)
    {
        // The dialog's own placement guesses the frame; ours waits for the real one.
        setAttribute(Qt::WA_Moved);
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        QMessageBox::showEvent(e);
        if (!FCentring) {
            // A box of the window is no task-bar entry of its own; one shown before there is a
            // window is the tool's only entry.
            if (parentWidget())
                KeepOffTaskbar(this);
            FCentring = new TWindowCentring(this, [](const QWidget *w) { return w->screen()->geometry(); });
            FCentring->Start();
        }
    }

    // Of one size, as the main window: weston's X window manager maximizes it at a double
    // click on its caption bar all the same.
    void resizeEvent(QResizeEvent *e) override
    {
        QMessageBox::resizeEvent(e);
        if (minimumSize() == maximumSize() && e->size() != minimumSize())
            resize(minimumSize());
    }

private:
    TWindowCentring *FCentring = nullptr;
};

} // namespace

void ShowMessageBox(QWidget *parent, const QString &caption, const QString &text, TMsgBoxIcon icon)
{
    TMessageBox box(icon == TMsgBoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information, caption, text,
                    QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowInformation(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, QStringLiteral("Information"), text, TMsgBoxIcon::Information);
}
