#pragma once

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;
class QWidget;
class TForm1;

// Closes every message box that comes up while it lives, the way a person would (OK), and
// records what each one showed.
class MessageBoxCloser : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        bool endRequestedWhileShown;
        // The window the box belongs to.
        const QWidget *parent;
    };

    explicit MessageBoxCloser(QObject *parent = nullptr);

    QList<Box> boxes;

private:
    void poll();
    QTimer *FTimer;
};

// Ticks exactly the named level boxes (by check box name) and unticks the others.
void tickLevels(TForm1 &form, const QStringList &names);
QStringList tickedLevels(const TForm1 &form);

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &data);
// Names in folder other than the given ones: what a save might have left behind.
QStringList strayFiles(const QString &folder, const QStringList &expected);

// The level list file's bytes for these lines.
QByteArray crlfLines(const QStringList &lines);
