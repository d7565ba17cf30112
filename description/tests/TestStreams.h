#pragma once

#include <QByteArray>
#include <QList>

// Streams written piece by piece in the stored form (description/format/FormStream.h), for the
// test's own descriptions: each function gives the bytes of one piece.
namespace Write {

QByteArray u32(quint32 value);
QByteArray str(const QByteArray &text);
// Signature and version.
QByteArray header();
// A control with its items (settings and children), then its end marker.
QByteArray component(const QByteArray &className, const QByteArray &name, const QByteArray &items = {});
QByteArray child(const QByteArray &component);
QByteArray setting(const QByteArray &name, const QByteArray &value);
QByteArray tabStops(const QList<QByteArray> &names);
// A whole stream: the header, the window, the tab stops.
QByteArray stream(const QByteArray &window, const QList<QByteArray> &stops = {});

// Values, each with its kind.
QByteArray integer(qint32 value);
QByteArray boolean(bool value);
QByteArray string(const QByteArray &text);
QByteArray set(const QByteArray &keys);
QByteArray enumeration(const QByteArray &key);
QByteArray rect(qint32 x, qint32 y, qint32 width, qint32 height);
QByteArray pointSize(qint32 size);
QByteArray stringList(const QList<QByteArray> &lines);
QByteArray picture(const QByteArray &data);

} // namespace Write
