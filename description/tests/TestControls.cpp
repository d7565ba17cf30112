#include "TestControls.h"

#include "FormReader.h"

SetterError::SetterError(QString message) : FMessage(std::move(message))
{
}

Caption::Caption(QWidget *parent) : QLabel(parent)
{
}

Counter::Counter(QWidget *parent) : QWidget(parent)
{
}

void Counter::SetMaximum(int value)
{
    calls << QStringLiteral("Maximum=%1").arg(value);
    // The log already holds the raw value: after SetMaximum(0) it reads "Maximum=0" while
    // Maximum() gives 100.
    FMaximum = value <= 0 ? 100 : value;
}

void Counter::SetStep(int value)
{
    calls << QStringLiteral("Step=%1").arg(value);
    FStep = value;
}

void Counter::SetLines(const QStringList &lines)
{
    calls << QStringLiteral("Lines=%1").arg(lines.join(QLatin1Char('|')));
    FLines = lines;
}

Picture::Picture(QWidget *parent) : QWidget(parent)
{
}

Button::Button(QWidget *parent) : QPushButton(parent)
{
}

Box::Box(QWidget *parent) : QGroupBox(parent)
{
}

TestForm::TestForm() : QWidget(nullptr)
{
}

void TestForm::SetColor(const QString &name)
{
    if (name != QLatin1String("clBtnFace") && name != QLatin1String("clWindow"))
        throw SetterError(QStringLiteral("couleur inconnue %1").arg(name));
    FColor = name;
}

void TestForm::Button1Click(QObject *)
{
}

void TestForm::Refresh()
{
}

void RegisterTestControls()
{
    // TestForm is not listed because the tests make it themselves and hand it to the reader.
    RegisterClasses<Caption, Counter, Picture, Button, Box>();
}
