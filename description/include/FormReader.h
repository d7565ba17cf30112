#pragma once

#include <QString>

#include <exception>

class QByteArray;
class QWidget;

// What the reader could not read, in the words that users are shown.
class DescriptionError : public std::exception
{
public:
    enum Kind { NoResource, Unreadable };

    DescriptionError(Kind kind, QString message);

    Kind kind() const { return FKind; }
    const QString &message() const { return FMessage; }
    const char *what() const noexcept override { return FWhat.constData(); }

private:
    Kind FKind;
    QString FMessage;
    QByteArray FWhat;
};

using TControlFactory = QWidget *(*)(QWidget *parent);
void RegisterClass(const char *className, TControlFactory factory);

// Makes control kinds known to the reader by their class names: the one way a kind gets into
// a description.
template <class... Control> void RegisterClasses()
{
    (RegisterClass(Control::staticMetaObject.className(),
                   [](QWidget *parent) -> QWidget * { return new Control(parent); }),
     ...);
}

// The index of the form's slot called name that takes the sender (a QObject *), or -1.
int HandlerIndex(const QWidget *form, const QString &name);

// Reads the stored description held as the resource ":/<CLASSNAME>" (see FormStream.h) into
// form, whose class must be the description's top-level class. Every control is made by its
// registered kind, every stored setting goes through its property's own setter, in stored
// order, with the setter's side effects, and the tab stops are put in their stored order.
// Then each control's stored event ("OnClick") is checked to name a slot of the form (see
// HandlerIndex), and every control that the form declares (its pointer properties) is bound
// to the control of that name.
//
// Throws DescriptionError: NoResource when there is no such resource, Unreadable when the
// stream is damaged (naming what was met and where), names a class or property that does not
// exist or a value of the wrong kind, or lacks a control that the form declares. What a
// setter throws passes through as it is.
void ReadComponentRes(QWidget *form, const QString &className);

// The same, from a stream in memory.
void ReadComponent(QWidget *form, const QByteArray &stream);
