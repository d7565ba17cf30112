#pragma once

#include "Forms.h"

class TButton;
class TCheckBox;
class TGroupBox;
class TImage;
class TLabel;
class TLogMemo;

// The main window: the banner, the twelve level check boxes and the Apply button, all made
// from the stored description TFORM1. The controls are bound to these fields by name.
class TForm1 : public TForm
{
    Q_OBJECT
    Q_MOC_INCLUDE("StdCtrls.h")
    Q_MOC_INCLUDE("Image.h")
    Q_MOC_INCLUDE("LogMemo.h")
    Q_PROPERTY(TCheckBox *CheckBox2 MEMBER CheckBox2)
    Q_PROPERTY(TCheckBox *CheckBox3 MEMBER CheckBox3)
    Q_PROPERTY(TCheckBox *CheckBox4 MEMBER CheckBox4)
    Q_PROPERTY(TCheckBox *CheckBox5 MEMBER CheckBox5)
    Q_PROPERTY(TCheckBox *CheckBox6 MEMBER CheckBox6)
    Q_PROPERTY(TCheckBox *CheckBox7 MEMBER CheckBox7)
    Q_PROPERTY(TCheckBox *CheckBox8 MEMBER CheckBox8)
    Q_PROPERTY(TCheckBox *CheckBox9 MEMBER CheckBox9)
    Q_PROPERTY(TCheckBox *CheckBox10 MEMBER CheckBox10)
    Q_PROPERTY(TCheckBox *CheckBox11 MEMBER CheckBox11)
    Q_PROPERTY(TCheckBox *CheckBox12 MEMBER CheckBox12)
    Q_PROPERTY(TCheckBox *CheckBox13 MEMBER CheckBox13)
    Q_PROPERTY(TGroupBox *GroupBox1 MEMBER GroupBox1)
    Q_PROPERTY(TLabel *Label1 MEMBER Label1)
    Q_PROPERTY(TButton *Button1 MEMBER Button1)
    Q_PROPERTY(TLogMemo *Memo1 MEMBER Memo1)
    Q_PROPERTY(TLabel *Label2 MEMBER Label2)
    Q_PROPERTY(TImage *Image1 MEMBER Image1)
    Q_PROPERTY(TLabel *Label3 MEMBER Label3)

public:
    // Reads the stored description; throws EResNotFound or EReadError if it cannot.
    explicit TForm1(QWidget *owner);

    TCheckBox *CheckBox2 = nullptr;
    TCheckBox *CheckBox3 = nullptr;
    TCheckBox *CheckBox4 = nullptr;
    TCheckBox *CheckBox5 = nullptr;
    TCheckBox *CheckBox6 = nullptr;
    TCheckBox *CheckBox7 = nullptr;
    TCheckBox *CheckBox8 = nullptr;
    TCheckBox *CheckBox9 = nullptr;
    TCheckBox *CheckBox10 = nullptr;
    TCheckBox *CheckBox11 = nullptr;
    TCheckBox *CheckBox12 = nullptr;
    TCheckBox *CheckBox13 = nullptr;
    TGroupBox *GroupBox1 = nullptr;
    TLabel *Label1 = nullptr;
    TButton *Button1 = nullptr;
    TLogMemo *Memo1 = nullptr;
    TLabel *Label2 = nullptr;
    TImage *Image1 = nullptr;
    TLabel *Label3 = nullptr;

public slots:
    void Button1Click(QObject *Sender);
};

extern TForm1 *Form1;
