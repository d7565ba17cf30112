#pragma once

#include "TestSupport.h"

#include <QTemporaryDir>

#include <memory>

class TApplication;
class TForm1;

// An application whose executable lives in a fresh folder, with its main window read from
// the description. click() presses Apply and closes whatever boxes come up.
class ApplyFixture
{
public:
    ApplyFixture();
    // The folder pinned at start is exeFolder, as its path names it then.
    explicit ApplyFixture(const QString &exeFolder);
    ~ApplyFixture();

    // The folder pinned at start.
    QString folder() const { return FFolder; }
    QString listFile() const { return FFolder + QStringLiteral("/loadsave.dat"); }
    TForm1 &form() { return *FForm; }
    TApplication &application() { return *FApplication; }

    // Presses Button1 as a click does, then lets the posted end request arrive.
    QList<MessageBoxCloser::Box> click();

private:
    QTemporaryDir FTemp;
    QString FFolder;
    std::unique_ptr<TApplication> FApplication;
    std::unique_ptr<TForm1> FForm;
};
