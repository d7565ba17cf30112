#pragma once

#include <QWidget>

// A top-level window made from its stored description.
//
// BorderStyle "bsToolWindow" gives a fixed-size window whose caption bar has only the close
// button, and which a request to maximize it or make it fullscreen, or a window manager's
// resize, leaves at its size; Position "poDesktopCenter" centres it on the desktop at its
// first show. Closing the application's main form makes the application's end request.
//
// A form's description may hold the standard controls; other kinds are registered with the
// description reader first.
class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(QString Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Color READ Color WRITE SetColor)
    Q_PROPERTY(int Left READ x WRITE SetLeft)
    Q_PROPERTY(int Top READ y WRITE SetTop)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)

public:
    explicit TForm(QWidget *owner);

    QString BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(const QString &style);
    QString Position() const { return FPosition; }
    void SetPosition(const QString &position);
    QString Color() const { return FColor; }
    void SetColor(const QString &name);
    void SetLeft(int value) { move(value, y()); }
    void SetTop(int value) { move(x(), value); }
    int FontHeight() const;
    void SetFontHeight(int height);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value; }
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int value) { FTextHeight = value; }

    // Scales every control's edges and the client size by m/d, rounding each edge, and the
    // fonts that controls hold of their own.
    void ScaleBy(int m, int d);

protected:
    // Reads the description of className into this form, then fits its text to the display:
    // at display scale 1 the form is scaled when its font measures another text height than
    // the stored one; at other scales, which the display itself applies to the whole window,
    // the scalable face stands for the classic one and nothing is scaled. Then each control
    // finishes its set-up (auto-sized labels take their caption's size).
    void InitInheritedComponent(const QString &className);

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void ApplyBorderStyle();
    void FitTextToDisplay();
    // Where the display is not at 96 dots per inch, a font of pixels sized by dpi/96.
    void ScaleFontToDpi(int dpi);
    // Where the display scale has no strike of the classic face, its scalable stand-in.
    void UseScalableFace();
    // Scales the layout by the text's measured line height against the stored TextHeight.
    void ScaleToTextHeight(int dpi, bool classic);

    QString FBorderStyle = QStringLiteral("bsSizeable");
    QString FPosition = QStringLiteral("poDesigned");
    QString FColor = QStringLiteral("clBtnFace");
    int FPixelsPerInch = 96;
    int FTextHeight = 13;
    bool FShown = false;
};
