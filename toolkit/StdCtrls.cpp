#include "StdCtrls.h"

#include "Application.h"
#include "Graphics.h"

#include <QFontMetrics>
#include <QKeyEvent>

TLabel::TLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
}

void TLabel::SetFontColor(const QString &name)
{
    FFontColor = name;
    SetWidgetColor(this, QPalette::WindowText, name);
}

int TLabel::FontHeight() const
{
    return GetFontHeight(this);
}

void TLabel::SetFontHeight(int height)
{
    ::SetFontHeight(this, height);
}

void TLabel::Loaded()
{
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    const QFontMetrics fm(font());
    const QSize size(fm.horizontalAdvance(text()), fm.height());
    // A right-aligned caption keeps its right edge instead. At x 100 and width 50, right() is 149;
    // a caption 30 wide moves to x 120 and still ends at 149.
    if (alignment() & Qt::AlignRight)
        setGeometry(geometry().right() + 1 - size.width(), y(), size.width(), size.height());
    else
        resize(size);
}

TGroupBox::TGroupBox(QWidget *parent) : QGroupBox(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

TCheckBox::TCheckBox(QWidget *parent) : QCheckBox(parent)
{
    setTristate(false);
}

bool TCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

TButton::TButton(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, &TButton::Click);
}

void TButton::keyPressEvent(QKeyEvent *e)
{
    // Enter on the keypad carries KeypadModifier, so that one is ignored; with Shift, Ctrl or Alt
    // held the key goes to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        e->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void TButton::Click()
{
    if (FOnClick)
        Dispatch([this] { FOnClick(this); });
}
