#pragma once

#include <functional>

class QIODevice;
class QString;
class QWidget;

using TControlFactory = std::function<QWidget *(QWidget *parent)>;

// Makes a control kind known to the description reader under its class name.
void RegisterClass(const QString &className, TControlFactory factory);

// Reads the stored description held as the resource ":/<CLASSNAME>", a Qt Designer form,
// into form, whose class must be the description's top-level class. Every control is made by
// its registered kind, every stored setting goes through its property's own setter, in stored
// order, with the setter's side effects. Then the form's pointer properties named like a
// control are bound to it, each control's stored event ("OnClick") is bound to the form's
// slot of that name taking the sender, and the tab stops are put in their stored order.
//
// Throws EResNotFound when there is no such resource, and EReadError when the description is
// not well formed or names a class, property, value type, element or method that the reader
// does not know; a setter's own EReadError passes through as it is.
void ReadComponentRes(QWidget *form, const QString &className);

// The same, from a description already opened for reading.
void ReadComponent(QWidget *form, QIODevice *description);
