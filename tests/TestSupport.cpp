#include "TestSupport.h"

#include "Application.h"
#include "StdCtrls.h"
#include "Levels.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

MessageBoxCloser::MessageBoxCloser(QObject *parent) : QObject(parent), FTimer(new QTimer(this))
{
    connect(FTimer, &QTimer::timeout, this, &MessageBoxCloser::poll);
    FTimer->start(5);
}

void MessageBoxCloser::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    boxes.append(
        {box->windowTitle(), box->text(), box->icon(), Application && Application->Terminated(), box->parentWidget()});
    box->button(QMessageBox::Ok)->click();
}

void tickLevels(TForm1 &form, const QStringList &names)
{
    for (const TLevel &level : Levels) {
        TCheckBox *box = form.*level.Box;
        box->setChecked(names.contains(box->objectName()));
    }
}

QStringList tickedLevels(const TForm1 &form)
{
    QStringList names;
    for (const TLevel &level : Levels) {
        if ((form.*level.Box)->isChecked())
            names.append((form.*level.Box)->objectName());
    }
    return names;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot prepare %s", qPrintable(path));
}

QStringList strayFiles(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

QByteArray crlfLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}
