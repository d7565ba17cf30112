#pragma once

#include <functional>

class QString;
class QWidget;

using TControlFactory = std::function<QWidget *(QWidget *parent)>;

// Makes a control kind known to the description reader under its class name.
void RegisterClass(const QString &className, TControlFactory factory);

// Reads the stored description held as the resource ":/<CLASSNAME>" into form, whose class
// must be the description's top-level class: every control is created by its registered
// kind and every stored setting goes through its property's setter, in stored order. Then the
// form's pointer properties named like a control are bound to it, and each control's stored
// event ("OnClick") is bound to the form's slot of that name taking the sender.
//
// Throws EResNotFound when there is no such resource and EReadError when the description
// cannot be read or names a class, colour or method that does not exist.
void ReadComponentRes(QWidget *form, const QString &className);

// For property setters: a stored value that cannot be taken. While a description is being
// read the error is raised once the reader is back in our own code; otherwise at once.
void ReportReadError(const QString &message);
