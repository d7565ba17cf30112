/*
 * Builds stored descriptions from the inside out: values go into settings, settings and children
 * into components, and one window with its tab stops into a stream. Counts come from the data
 * given, and nothing is checked, so a test can also join the pieces into streams that break the
 * format.
 */
#include "TestStreams.h"

#include "FormStream.h"

#include <QtEndian>

namespace Write {

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray str(const QByteArray &text)
{
    return u32(quint32(text.size())) + text;
}

QByteArray header()
{
    return QByteArray(FormStream::Signature, sizeof FormStream::Signature) + char(FormStream::Version);
}

QByteArray component(const QByteArray &className, const QByteArray &name, const QByteArray &items)
{
    // No Child marker is put in front, so the result can stand as the window itself; a nested
    // control must go through child().
    return str(className) + str(name) + items + char(FormStream::End);
}

QByteArray child(const QByteArray &component)
{
    return char(FormStream::Child) + component;
}

QByteArray setting(const QByteArray &name, const QByteArray &value)
{
    return char(FormStream::Property) + str(name) + value;
}

QByteArray tabStops(const QList<QByteArray> &names)
{
    QByteArray bytes = u32(quint32(names.size()));
    for (const QByteArray &name : names)
        bytes += str(name);
    return bytes;
}

QByteArray stream(const QByteArray &window, const QList<QByteArray> &stops)
{
    return header() + window + tabStops(stops);
}

QByteArray integer(qint32 value)
{
    // The cast keeps the two's complement bits: -3 is written as fd ff ff ff.
    return char(FormStream::Integer) + u32(quint32(value));
}

QByteArray boolean(bool value)
{
    // The kind is wrapped in a QByteArray because adding two chars would sum them as integers: 2 +
    // 1 would give 3 instead of two bytes.
    return QByteArray(1, char(FormStream::Boolean)) + char(value ? 1 : 0);
}

QByteArray string(const QByteArray &text)
{
    return char(FormStream::String) + str(text);
}

QByteArray set(const QByteArray &keys)
{
    return char(FormStream::Set) + str(keys);
}

QByteArray enumeration(const QByteArray &key)
{
    return char(FormStream::Enum) + str(key);
}

QByteArray rect(qint32 x, qint32 y, qint32 width, qint32 height)
{
    return char(FormStream::Rect) + u32(quint32(x)) + u32(quint32(y)) + u32(quint32(width)) + u32(quint32(height));
}

QByteArray pointSize(qint32 size)
{
    // Here too the array comes first, so that kind and field mask stay two bytes. The mask names
    // the point size alone, so no family, bold or italic follows.
    return QByteArray(1, char(FormStream::Font)) + char(FormStream::PointSize) + u32(quint32(size));
}

QByteArray stringList(const QList<QByteArray> &lines)
{
    QByteArray bytes = char(FormStream::StringList) + u32(quint32(lines.size()));
    for (const QByteArray &line : lines)
        bytes += str(line);
    return bytes;
}

QByteArray picture(const QByteArray &data)
{
    // A picture's byte count and bytes are laid out as a string's are, so str() serves for both.
    return char(FormStream::Picture) + str(data);
}

} // namespace Write
