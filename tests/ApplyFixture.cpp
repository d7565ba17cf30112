#include "ApplyFixture.h"

#include "platform/Application.h"
#include "platform/StdCtrls.h"
#include "ui/Unit1.h"

#include <QFile>
#include <QCoreApplication>

ApplyFixture::ApplyFixture()
    : ApplyFixture(QString())
{
}

ApplyFixture::ApplyFixture(const QString &exeFolder)
    : FFolder(exeFolder.isEmpty() ? FTemp.path() : exeFolder)
    , FApplication(std::make_unique<TApplication>())
{
    FApplication->SetTitle(QStringLiteral("ULK-LEV_SELECTOR"));
    FApplication->SetExeName(QFile::encodeName(FFolder + QStringLiteral("/ulk-lev-selector")));
    FForm = std::make_unique<TForm1>(nullptr);
}

ApplyFixture::~ApplyFixture() = default;

QList<MessageBoxCloser::Box> ApplyFixture::click()
{
    MessageBoxCloser closer;
    FForm->Button1->click();
    QCoreApplication::processEvents();
    return closer.boxes;
}
