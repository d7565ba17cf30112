#include "ApplyFixture.h"

#include "FolderPin.h"
#include "Application.h"
#include "StdCtrls.h"
#include "Unit1.h"

#include <QFile>
#include <QCoreApplication>

ApplyFixture::ApplyFixture() : ApplyFixture(QString())
{
}

ApplyFixture::ApplyFixture(const QString &exeFolder)
    : FFolder(exeFolder.isEmpty() ? FTemp.path() : exeFolder),
      FApplication(std::make_unique<TApplication>(FolderPin(QFile::encodeName(FFolder + QLatin1Char('/')))))
{
    FApplication->SetTitle(QStringLiteral("ULK-LEV_SELECTOR"));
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
