#include "Apply.h"

#include "Levels.h"
#include "Unit1.h"

#include "LogMemo.h"
#include "Application.h"
#include "Dialogs.h"
#include "StdCtrls.h"

void Apply(TForm1 &form)
{
    TLogMemo *memo = form.Memo1;
    memo->LineList()->Clear();

    for (const TLevel &level : Levels) {
        if ((form.*level.Box)->Checked())
            memo->AddLine(QLatin1String(level.Tag));
    }

    const int ticked = memo->LineList()->Count();
    if (ticked == 0)
        memo->AddLine(QLatin1String(NoLevelTag));
    for (int i = memo->LineList()->Count(); i < LevelListLength; ++i)
        memo->AddLine(QLatin1String(EmptyTag));

    // Beside the executable means the folder that main pinned at start, wherever it is now.
    memo->LineList()->SaveToFile(Application->ExeFolder(), "loadsave.dat");
    ShowInformation(&form, QStringLiteral("Done! Load Saved Games... Enjoy! ;-)"));
    Application->Terminate();
}
