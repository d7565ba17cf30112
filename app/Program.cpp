#include "Program.h"

#include "save/FolderPin.h"
#include "toolkit/Application.h"
#include "toolkit/SysUtils.h"
#include "ui/Unit1.h"

int RunProgram(const QByteArray &exeName, FolderPin exeFolder)
{
    TApplication application(exeName, std::move(exeFolder));
    application.SetTitle(QStringLiteral("ULK-LEV_SELECTOR"));
    try {
        application.CreateForm(Form1);
    } catch (const Exception &e) {
        application.ShowStartupError(e);
        return 1;
    }
    application.Run();
    application.DestroyForms();
    Form1 = nullptr;
    return 0;
}
