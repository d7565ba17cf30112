#include "Unit1.h"

#include "Apply.h"

#include "LogMemo.h"
#include "FormReader.h"

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *owner) : TForm(owner)
{
    RegisterClasses<TLogMemo>();
    InitInheritedComponent(QStringLiteral("TForm1"));
}

void TForm1::Button1Click(QObject *)
{
    Apply(*this);
}
