#pragma once

class QByteArray;
class QIODevice;
class QString;

// Converts a window description written by Qt Designer into the stored form that the program
// reads (description/format/FormStream.h): the controls with their classes and names, their settings in
// stored order, each with its kind, and the tab stops. What only Designer reads (the class
// element, custom widget declarations, resources, connections, z-order, layout defaults,
// slots, Designer's own data) is left out; a byte array (<cstring>) holds picture data as hex
// digits and becomes a picture.
//
// Class and property names are not checked here: the program checks them when it reads the
// stream. Returns the stream, or an empty array with *error set to "FILE:LINE: what was met"
// for XML that is not well formed, a layout, an element or value kind that the program does
// not read, a second window or none, and a picture that is not hex digits.
QByteArray CompileForm(QIODevice *ui, const QString &fileName, QString *error);
