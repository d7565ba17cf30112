#include "FormCompiler.h"

#include "FormStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>
#include <QString>
#include <QtEndian>
#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>

namespace {

// Carries only the reason out of the recursion; the place is added where it is caught.
struct Refusal
{
    QString message;
};

class TCompiler
{
public:
    TCompiler(QIODevice *device, const QString &fileName) : FXml(device), FFolder(QFileInfo(fileName).absoluteDir())
    {
        FXml.setNamespaceProcessing(false);
    }

    QByteArray Compile()
    {
        // sizeof takes the array whole, so Signature must hold no closing zero byte: the version
        // byte follows the last letter directly.
        FOut.append(FormStream::Signature, sizeof FormStream::Signature);
        FOut.append(char(FormStream::Version));
        // Malformed XML also ends up here, so the reader's own error, if there is one, goes before
        // the missing root.
        if (!FXml.readNextStartElement() || FXml.name() != QLatin1String("ui"))
            Refuse(FXml.hasError() ? FXml.errorString() : QStringLiteral("no <ui> element"));
        // Tab stops are held back until the window is written, so their place in the XML does not
        // matter and their count can precede them.
        QStringList tabStops;
        bool window = false;
        while (NextChild()) {
            if (FXml.name() == QLatin1String("widget")) {
                if (window)
                    Refuse(QStringLiteral("a second window (%1)").arg(Attribute("name")));
                window = true;
                Component(0);
            } else if (FXml.name() == QLatin1String("tabstops")) {
                while (NextChild()) {
                    if (FXml.name() != QLatin1String("tabstop"))
                        Unknown();
                    tabStops.append(Text());
                }
            } else if (DescribesNoControl()) {
                FXml.skipCurrentElement();
            } else {
                Unknown();
            }
        }
        if (FXml.hasError())
            Refuse(FXml.errorString());
        if (!window)
            Refuse(QStringLiteral("no window"));
        PutU32(quint32(tabStops.size()));
        for (const QString &name : std::as_const(tabStops))
            PutString(name);
        // Never empty on success, as it begins with the signature; the formc tool takes an empty
        // result for failure.
        return FOut;
    }

    // Asked for after a refusal, when the reader still stands at the last token it read.
    qint64 Line() const { return FXml.lineNumber(); }

private:
    [[noreturn]] void Refuse(const QString &what) { throw Refusal{what}; }
    [[noreturn]] void Unknown() { Refuse(QStringLiteral("element <%1> is not read").arg(FXml.name())); }

    // False means that the parent's end tag was reached. The reader also returns false on an
    // error, which would look like a normal end if it were not checked here. The caller must
    // consume a found child up to its end tag before calling again.
    bool NextChild()
    {
        const bool found = FXml.readNextStartElement();
        if (FXml.hasError())
            Refuse(FXml.errorString());
        return found;
    }

    // A missing attribute gives an empty string. Attributes belong to the start tag, so they must
    // be read before the reader moves on.
    QString Attribute(const char *name) const { return FXml.attributes().value(QLatin1String(name)).toString(); }

    QString Text()
    {
        const QString text = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (FXml.hasError())
            Refuse(FXml.errorString());
        return text;
    }

    bool DescribesNoControl() const
    {
        static const char *const skipped[] = {"class",  "customwidgets", "resources", "connections",
                                              "zorder", "layoutdefault", "slots",     "designerdata"};
        for (const char *name : skipped) {
            if (FXml.name() == QLatin1String(name))
                return true;
        }
        return false;
    }

    // Writes class, name, then tagged properties and children in the order of the XML, closed by
    // an end tag. The window has depth 0, so MaxDepth levels are accepted.
    void Component(int depth)
    {
        if (depth >= FormStream::MaxDepth)
            Refuse(QStringLiteral("controls nested deeper than %1").arg(FormStream::MaxDepth));
        PutString(Attribute("class"));
        PutString(Attribute("name"));
        while (NextChild()) {
            if (FXml.name() == QLatin1String("property")) {
                FOut.append(char(FormStream::Property));
                PutString(Attribute("name"));
                if (!NextChild())
                    Refuse(QStringLiteral("property %1 without a value").arg(Attribute("name")));
                Value();
                // A property holds exactly one value. This call also moves the reader to the
                // property's end tag, where the loop above must continue.
                if (NextChild())
                    Unknown();
            } else if (FXml.name() == QLatin1String("widget")) {
                FOut.append(char(FormStream::Child));
                Component(depth + 1);
            } else if (DescribesNoControl()) {
                FXml.skipCurrentElement();
            } else {
                Unknown();
            }
        }
        FOut.append(char(FormStream::End));
    }

    // Blanks around the digits are accepted, but a value beyond the range of int is refused, such
    // as 3000000000.
    int Number()
    {
        const QString text = Text();
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok)
            Refuse(QStringLiteral("<%1> holds %2, not a whole number").arg(FXml.name(), text));
        return value;
    }

    // Nothing is trimmed here, so a blank beside the word is refused.
    QString Flag()
    {
        const QString text = Text();
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            Refuse(QStringLiteral("<%1> holds %2, not true or false").arg(FXml.name(), text));
        return text;
    }

    void Value()
    {
        using namespace FormStream;
        const QString kind = FXml.name().toString();
        if (kind == QLatin1String("string")) {
            PutKind(String);
            PutString(Text());
        } else if (kind == QLatin1String("number")) {
            PutKind(Integer);
            PutI32(Number());
        } else if (kind == QLatin1String("bool")) {
            PutKind(Boolean);
            FOut.append(char(Flag() == QLatin1String("true")));
        } else if (kind == QLatin1String("set") || kind == QLatin1String("enum")) {
            PutKind(kind == QLatin1String("set") ? Set : Enum);
            PutString(Text());
        } else if (kind == QLatin1String("rect")) {
            int parts[4] = {};
            static const char *const names[] = {"x", "y", "width", "height"};
            while (NextChild()) {
                const auto *found = std::find_if(std::begin(names), std::end(names),
                                                 [&](const char *n) { return FXml.name() == QLatin1String(n); });
                if (found == std::end(names))
                    Unknown();
                parts[found - std::begin(names)] = Number();
            }
            PutKind(Rect);
            for (int part : parts)
                PutI32(part);
        } else if (kind == QLatin1String("font")) {
            FontValue();
        } else if (kind == QLatin1String("stringlist")) {
            QStringList list;
            while (NextChild()) {
                if (FXml.name() != QLatin1String("string"))
                    Unknown();
                list.append(Text());
            }
            PutKind(StringList);
            PutU32(quint32(list.size()));
            for (const QString &s : std::as_const(list))
                PutString(s);
        } else if (kind == QLatin1String("cstring")) {
            const QByteArray data = PictureData(Text());
            PutKind(Picture);
            PutU32(quint32(data.size()));
            FOut.append(data);
        } else {
            Refuse(QStringLiteral("value kind <%1> is not read").arg(kind));
        }
    }

    void FontValue()
    {
        using namespace FormStream;
        unsigned char fields = 0;
        QString family;
        int pointSize = 0;
        bool bold = false;
        bool italic = false;
        while (NextChild()) {
            if (FXml.name() == QLatin1String("family")) {
                family = Text();
                fields |= Family;
            } else if (FXml.name() == QLatin1String("pointsize")) {
                pointSize = Number();
                fields |= PointSize;
            } else if (FXml.name() == QLatin1String("bold")) {
                bold = Flag() == QLatin1String("true");
                fields |= Bold;
            } else if (FXml.name() == QLatin1String("italic")) {
                italic = Flag() == QLatin1String("true");
                fields |= Italic;
            } else {
                Unknown();
            }
        }
        PutKind(Font);
        FOut.append(char(fields));
        if (fields & Family)
            PutString(family);
        if (fields & PointSize)
            PutI32(pointSize);
        if (fields & Bold)
            FOut.append(char(bold));
        if (fields & Italic)
            FOut.append(char(italic));
    }

    // A picture named by its file ("@banner.jpg", beside the form) or given as hex digits of
    // picture data.
    QByteArray PictureData(const QString &text)
    {
        // fromHex skips characters that are not hex digits, so the bytes are turned back into
        // digits and compared: 0aXYZ yields 0a and is refused. An odd number of digits or a blank
        // fails in the same way.
        if (!text.startsWith(QLatin1Char('@'))) {
            const QByteArray hex = text.toLatin1();
            const QByteArray data = QByteArray::fromHex(hex);
            if (data.toHex().compare(hex, Qt::CaseInsensitive) != 0)
                Refuse(QStringLiteral("picture data that are not hex digits"));
            return data;
        }
        // A relative name is resolved against the form's folder, not the directory the tool was
        // started in.
        const QString path = FFolder.filePath(text.mid(1));
        if (!path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            Refuse(QStringLiteral("a picture that is not a .jpg file (%1)").arg(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            Refuse(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return FormStream::JpegPicture(file.readAll());
    }

    void PutKind(FormStream::Kind kind) { FOut.append(char(kind)); }
    // The byte order is little-endian on every host, so the stream does not depend on the build
    // machine.
    void PutU32(quint32 v)
    {
        char bytes[4];
        qToLittleEndian(v, bytes);
        FOut.append(bytes, 4);
    }
    // The bit pattern is kept: -2 becomes fe ff ff ff.
    void PutI32(qint32 v) { PutU32(quint32(v)); }
    // The length counts UTF-8 bytes, not characters, and no zero byte follows: é is stored with
    // length 2.
    void PutString(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        PutU32(quint32(utf8.size()));
        FOut.append(utf8);
    }

    QXmlStreamReader FXml;
    QDir FFolder;
    QByteArray FOut;
};

} // namespace

// The compiler lives outside the try block so that the handler can still ask it for the line.
// *error is written only on failure, and the device stays the caller's.
QByteArray CompileForm(QIODevice *ui, const QString &fileName, QString *error)
{
    TCompiler compiler(ui, fileName);
    try {
        return compiler.Compile();
    } catch (const Refusal &r) {
        *error = QStringLiteral("%1:%2: %3").arg(fileName).arg(compiler.Line()).arg(r.message);
        return {};
    }
}
