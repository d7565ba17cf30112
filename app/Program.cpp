#include "Program.h"

#include "FolderPin.h"
#include "Application.h"
#include "SysUtils.h"
#include "Unit1.h"

int RunProgram(FolderPin exeFolder)
{
    TApplication application(std::move(exeFolder));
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
