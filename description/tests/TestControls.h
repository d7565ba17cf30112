#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <exception>

// Small controls of the test's own, so that the reader is tried without the toolkit: each
// kind of value has a property to go to, and the setters leave a trace of every call.

// What a setter throws of its own; the reader must let it pass as it is.
class SetterError : public std::exception
{
public:
    explicit SetterError(QString message);
    const QString &message() const { return FMessage; }
    const char *what() const noexcept override { return "SetterError"; }

private:
    QString FMessage;
};

class Caption : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
    explicit Caption(QWidget *parent);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value) { FAutoSize = value; }

private:
    bool FAutoSize = false;
};

// Records every setter call, in order, as "Name=value".
class Counter : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Maximum READ Maximum WRITE SetMaximum)
    Q_PROPERTY(int Step READ Step WRITE SetStep)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)

public:
    explicit Counter(QWidget *parent);
    int Maximum() const { return FMaximum; }
    // 0 or below stores 100.
    void SetMaximum(int value);
    int Step() const { return FStep; }
    void SetStep(int value);
    QStringList Lines() const { return FLines; }
    void SetLines(const QStringList &lines);

    QStringList calls;

private:
    int FMaximum = 10;
    int FStep = 1;
    QStringList FLines;
};

class Picture : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QByteArray Picture READ Data WRITE SetData)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

public:
    explicit Picture(QWidget *parent);
    QByteArray Data() const { return FData; }
    void SetData(const QByteArray &data) { FData = data; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value) { FStretch = value; }

private:
    QByteArray FData;
    bool FStretch = false;
};

class Button : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString OnClick MEMBER OnClick)

public:
    explicit Button(QWidget *parent);
    QString OnClick;
};

class Box : public QGroupBox
{
    Q_OBJECT

public:
    explicit Box(QWidget *parent);
};

// The form that descriptions are read into: it declares one control, Label1, and has one
// handler, Button1Click; Refresh takes no sender and so is no handler.
class TestForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Caption *Label1 MEMBER Label1)
    Q_PROPERTY(int Left READ x WRITE SetLeft)
    Q_PROPERTY(int Top READ y WRITE SetTop)
    Q_PROPERTY(QString Color READ Color WRITE SetColor)

public:
    TestForm();

    void SetLeft(int value) { move(value, y()); }
    void SetTop(int value) { move(x(), value); }
    QString Color() const { return FColor; }
    // Knows two colour names; refuses any other with a SetterError.
    void SetColor(const QString &name);

    Q_INVOKABLE void Button1Click(QObject *sender);
    Q_INVOKABLE void Refresh();

    Caption *Label1 = nullptr;

private:
    QString FColor = QStringLiteral("clBtnFace");
};

// Makes the controls above known to the reader.
void RegisterTestControls();
