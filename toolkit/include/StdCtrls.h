#pragma once

#include "Classes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// A one-line caption. With AutoSize on it takes the size of its caption once the
// description has been read, keeping its left edge.
class TLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)

public:
    explicit TLabel(QWidget *parent);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    QString FontColor() const { return FFontColor; }
    void SetFontColor(const QString &name);
    int FontHeight() const;
    void SetFontHeight(int height);

    Q_INVOKABLE void Loaded();

private:
    void AdjustBounds();

    bool FAutoSize = true;
    QString FFontColor = QStringLiteral("clWindowText");
};

// A frame with a caption; it takes no focus.
class TGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit TGroupBox(QWidget *parent);
};

// A two-state check box; Space toggles it.
class TCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TCheckBox(QWidget *parent);

    bool Checked() const { return isChecked(); }

protected:
    // The whole control is the click target, not just the box and its caption.
    bool hitButton(const QPoint &pos) const override;
};

// A push button that is neither default nor cancel button: Space or Enter clicks it only
// while it has the focus. OnClick runs through Dispatch.
class TButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString OnClick READ OnClickName WRITE SetOnClickName)

public:
    explicit TButton(QWidget *parent);

    // The name of the form's handler, as stored; the reader binds it to OnClick.
    QString OnClickName() const { return FOnClickName; }
    void SetOnClickName(const QString &name) { FOnClickName = name; }
    void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Click();

    QString FOnClickName;
    TNotifyEvent FOnClick;
};
