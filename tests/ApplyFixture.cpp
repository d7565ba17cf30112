#include "ApplyFixture.h"

#include "FolderPin.h"
#include "Application.h"
#include "StdCtrls.h"
#include "Unit1.h"

#include <QFile>
#include <QCoreApplication>

ApplyFixture::ApplyFixture()
    : ApplyFixture(QString())
{
}

ApplyFixture::ApplyFixture(const QString &exeFolder)
    : ApplyFixture(exeFolder, QByteArray())
{
}

ApplyFixture::ApplyFixture(const QString &pinnedFolder, const QByteArray &exeName)
    : FFolder(pinnedFolder.isEmpty() ? FTemp.path() : pinnedFolder)
    , FApplication(std::make_unique<TApplication>(
          exeName.isEmpty() ? QFile::encodeName(FFolder + QStringLiteral("/ulk-lev-selector")) : exeName,
          FolderPin(QFile::encodeName(FFolder + QLatin1Char('/')))))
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
