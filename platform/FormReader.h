#pragma once

#include <functional>

class QByteArray;
class QString;
class QWidget;

using TControlFactory = std::function<QWidget *(QWidget *parent)>;

// Makes a control kind known to the description reader under its class name.
void RegisterClass(const QString &className, TControlFactory factory);

// Reads the stored description held as the resource ":/<CLASSNAME>" (see FormStream.h) into
// form, whose class must be the description's top-level class. Every control is made by its
// registered kind, every stored setting goes through its property's own setter, in stored
// order, with the setter's side effects, and the tab stops are put in their stored order.
// Then each control's stored event ("OnClick") is bound to the form's slot of that name
// taking the sender, and every control that the form declares (its pointer properties) to
// the control of that name.
//
// Throws EResNotFound when there is no such resource, and EReadError when the stream is
// damaged (naming what was met and where), names a class or property that does not exist or
// a value of the wrong kind, or lacks a control that the form declares; a setter's own
// EReadError passes through as it is.
void ReadComponentRes(QWidget *form, const QString &className);

// The same, from a stream in memory.
void ReadComponent(QWidget *form, const QByteArray &stream);
