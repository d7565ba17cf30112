/*
 * Turns one stored value element into a QVariant for a property. ReadValue picks a reader by the
 * element's name, and the values made of parts (rect, font, stringlist) are read by stepping
 * through child elements with nextChild. The property does not choose the reader: it serves to
 * name itself in errors and, for enum and set, to translate key names into a number.
 */
#include "FormValues.h"

#include "SysUtils.h"

#include <QFont>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>

namespace {

[[noreturn]] void badValue(const QMetaProperty &p, QStringView text)
{
    throw EReadError(QStringLiteral("%1 : valeur %2 non valide").arg(QLatin1String(p.name()), text));
}

int number(QXmlStreamReader &xml, const QMetaProperty &p)
{
    const QString text = xml.readElementText();
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        badValue(p, text);
    return value;
}

// False means the parent's end was reached. The reader also answers false on malformed XML, so the
// error check keeps a damaged stream from passing for a shorter list of parts.
bool nextChild(QXmlStreamReader &xml)
{
    const bool found = xml.readNextStartElement();
    if (xml.hasError())
        throw EReadError(Messages::ReadError());
    return found;
}

[[noreturn]] void unknownPart(QXmlStreamReader &xml)
{
    throw EReadError(QStringLiteral("Élément %1 non pris en charge").arg(xml.name()));
}

// The parts may come in any order, because moveLeft and moveTop keep the size while setWidth and
// setHeight keep the corner: x 10 and width 75 give left 10 and right 84 either way round. A
// missing part counts as 0.
QRect readRect(QXmlStreamReader &xml, const QMetaProperty &p)
{
    QRect r;
    while (nextChild(xml)) {
        const QStringView part = xml.name();
        if (part == QLatin1String("x"))
            r.moveLeft(number(xml, p));
        else if (part == QLatin1String("y"))
            r.moveTop(number(xml, p));
        else if (part == QLatin1String("width"))
            r.setWidth(number(xml, p));
        else if (part == QLatin1String("height"))
            r.setHeight(number(xml, p));
        else
            unknownPart(xml);
    }
    return r;
}

// Only what is stored is set, so that the rest still comes from the parent.
QFont readFont(QXmlStreamReader &xml, const QMetaProperty &p)
{
    QFont font;
    while (nextChild(xml)) {
        const QStringView part = xml.name();
        if (part == QLatin1String("family"))
            font.setFamilies({xml.readElementText()});
        else if (part == QLatin1String("pointsize"))
            font.setPointSize(number(xml, p));
        else if (part == QLatin1String("bold"))
            font.setBold(xml.readElementText() == QLatin1String("true"));
        else if (part == QLatin1String("italic"))
            font.setItalic(xml.readElementText() == QLatin1String("true"));
        else
            unknownPart(xml);
    }
    return font;
}

QVariant readKeys(QXmlStreamReader &xml, const QMetaProperty &p)
{
    const QString text = xml.readElementText();
    if (!p.isEnumType() && !p.isFlagType())
        badValue(p, text);
    bool ok = false;
    // Keys joined by "|" are combined bit by bit: for an alignment, "Qt::AlignLeft|Qt::AlignTop"
    // gives 0x01 | 0x20 = 0x21.
    const int value = p.enumerator().keysToValue(text.toLatin1().constData(), &ok);
    if (!ok)
        badValue(p, text);
    // The variant carries the property's own enum or flag type, built from the int's storage, so
    // that type must be the size of an int.
    return QVariant(p.metaType(), &value);
}

} // namespace

QVariant ReadValue(QXmlStreamReader &xml, const QMetaProperty &p)
{
    const QStringView type = xml.name();
    if (type == QLatin1String("string"))
        return xml.readElementText();
    if (type == QLatin1String("number"))
        return number(xml, p);
    if (type == QLatin1String("bool")) {
        const QString text = xml.readElementText();
        // The match is exact: "True" or a padded "true" is refused, whereas number() trims its
        // text.
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            badValue(p, text);
        return text == QLatin1String("true");
    }
    if (type == QLatin1String("rect"))
        return readRect(xml, p);
    if (type == QLatin1String("set") || type == QLatin1String("enum"))
        return readKeys(xml, p);
    if (type == QLatin1String("font"))
        return readFont(xml, p);
    if (type == QLatin1String("stringlist")) {
        QStringList list;
        while (nextChild(xml)) {
            if (xml.name() != QLatin1String("string"))
                unknownPart(xml);
            list.append(xml.readElementText());
        }
        // An empty list is still a valid QVariant, unlike the result for an unknown type.
        return list;
    }
    xml.skipCurrentElement();
    return {};
}
