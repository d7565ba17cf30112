#include "Program.h"

#include "platform/Application.h"
#include "platform/SysUtils.h"
#include "ui/Unit1.h"

int RunProgram()
{
    TApplication application;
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
