#include "FormReader.h"

#include "FormStream.h"
#include "ResourceData.h"

#include <QFont>
#include <QHash>
#include <QMetaProperty>
#include <QRect>
#include <QResource>
#include <QStringList>
#include <QWidget>
#include <QtEndian>

namespace {

QHash<QByteArray, TControlFactory> &registry()
{
    // Created at the first call, so a registration made during static initialisation finds it
    // ready whatever the order of the source files.
    static QHash<QByteArray, TControlFactory> classes;
    return classes;
}

[[noreturn]] void refuse(const QString &message)
{
    throw DescriptionError(DescriptionError::Unreadable, message);
}

// Qt is not exception-safe, and a setter's error must reach the caller: the call goes through
// the object's own moc-generated qt_metacall (our code), not QMetaProperty::write (Qt's).
// The argument array is the one that QMetaProperty::write passes in Qt 6 (value, the variant,
// status, flags); moc's WriteProperty reads only the first. Errors from setters are checked by
// tst_formreader's refusals and tst_startup's unknown colour.
void writeProperty(QObject *target, const QMetaProperty &p, QVariant value)
{
    int status = -1;
    int flags = 0;
    // The setter reads the value's raw storage through the first pointer, so the variant must
    // already hold exactly the property's type. ReadProperty and bindFields see to that.
    void *argv[] = {value.data(), &value, &status, &flags};
    target->qt_metacall(QMetaObject::WriteProperty, p.propertyIndex(), argv);
}

QString kindName(unsigned char kind)
{
    static const char *const names[] = {
        "",          "entier", "booléen",          "chaîne", "ensemble", "énumération",
        "rectangle", "police", "liste de chaînes", "image",
    };
    return kind < std::size(names) ? QString::fromUtf8(names[kind]) : QStringLiteral("?");
}

class TStreamReader
{
public:
    TStreamReader(QWidget *form, const QByteArray &data) : FForm(form), FData(data) {}

    void Read()
    {
        if (FData.size() < qsizetype(sizeof FormStream::Signature)
            || !FData.startsWith(QByteArray::fromRawData(FormStream::Signature, sizeof FormStream::Signature)))
            Damaged(QStringLiteral("signature inconnue"));
        FPos = sizeof FormStream::Signature;
        if (const unsigned char version = U8(); version != FormStream::Version)
            Damaged(QStringLiteral("version %1 inconnue").arg(version));
        Component(nullptr, 0);
        ReadTabStops();
        // The stream must end exactly after the tab stops; leftover bytes mean that it was not
        // understood as written.
        if (FPos != FData.size())
            Damaged(QStringLiteral("données après la fin"));
    }

private:
    // Reports FPos as the place of the error. Callers that step back with --FPos do so to name the
    // bad byte itself: a mark at byte 40 leaves FPos at 41 once read, and is reported as 40.
    [[noreturn]] void Damaged(const QString &what) const
    {
        refuse(QStringLiteral("Erreur de lecture du flux : %1 (octet %2)").arg(what).arg(FPos));
    }

    // Every read checks what is left first.
    void Need(quint64 count)
    {
        // Compares with what is left instead of adding count to FPos, so a huge count cannot
        // overflow the test.
        if (count > quint64(FData.size() - FPos))
            Damaged(QStringLiteral("fin des données"));
    }
    unsigned char U8()
    {
        Need(1);
        return static_cast<unsigned char>(FData[FPos++]);
    }
    quint32 U32()
    {
        Need(4);
        const quint32 v = qFromLittleEndian<quint32>(FData.constData() + FPos);
        FPos += 4;
        return v;
    }
    qint32 I32() { return qint32(U32()); }
    // A block is a 32-bit length followed by that many bytes; a length of 0 gives an empty array.
    // The length is checked before anything is copied.
    QByteArray Bytes()
    {
        const quint32 count = U32();
        Need(count);
        const QByteArray bytes = FData.mid(FPos, count);
        FPos += count;
        return bytes;
    }
    QString String() { return QString::fromUtf8(Bytes()); }
    // A count of items each at least minBytes long, checked against what is left.
    quint32 Count(quint32 minBytes)
    {
        const quint32 count = U32();
        // The product is taken in 64 bits. In 32 bits, a count of 0x40000000 with minBytes 4 would
        // wrap to 0 and pass; here it asks for 4294967296 bytes.
        Need(quint64(count) * minBytes);
        return count;
    }

    // Reads one component: class name, object name, then marked items up to End. A Child item
    // recurses with this control as the parent.
    void Component(QWidget *parent, int depth)
    {
        // Bounds the recursion, so a deeply nested stream is refused before it can exhaust the
        // stack. The form itself is depth 0.
        if (depth >= FormStream::MaxDepth)
            Damaged(QStringLiteral("composants imbriqués trop profondément"));
        const QString className = String();
        QWidget *control = nullptr;
        // The root is the caller's existing form, not a new object, so its class must match
        // exactly and the registry is not asked.
        if (!parent) {
            if (className != QLatin1String(FForm->metaObject()->className()))
                refuse(QStringLiteral("Classe %1 non trouvée").arg(className));
            control = FForm;
        } else if (const auto it = registry().constFind(className.toUtf8()); it != registry().cend()) {
            control = (*it)(parent);
        } else {
            refuse(QStringLiteral("Classe %1 non trouvée").arg(className));
        }
        // Named before its properties are read, since their error messages quote the name. Tab
        // stops and field binding later find the control by it.
        control->setObjectName(String());
        for (;;) {
            switch (const unsigned char item = U8()) {
            case FormStream::End:
                return;
            case FormStream::Property:
                ReadProperty(control);
                break;
            case FormStream::Child:
                Component(control, depth + 1);
                break;
            default:
                --FPos;
                Damaged(QStringLiteral("marque 0x%1 inconnue").arg(item, 2, 16, QLatin1Char('0')));
            }
        }
    }

    void ReadProperty(QObject *target)
    {
        const QString name = String();
        const QString owner = QStringLiteral("%1.%2").arg(target->objectName(), name);
        const QMetaObject *mo = target->metaObject();
        const int index = mo->indexOfProperty(name.toLatin1().constData());
        if (index < 0 || !mo->property(index).isWritable())
            refuse(QStringLiteral("%1 : propriété inexistante").arg(owner));
        const QMetaProperty p = mo->property(index);
        const unsigned char kind = U8();
        QVariant value = ReadValue(kind, p, owner);
        // Picture data go to byte properties, and nothing else does.
        const bool bytes = p.metaType() == QMetaType::fromType<QByteArray>();
        // The byte test comes first because QVariant would willingly turn a string into a
        // QByteArray. Other mismatches get one attempt at conversion, so an integer can serve a
        // text property; after this the value has the property's exact type.
        if (bytes != (kind == FormStream::Picture)
            || (value.metaType() != p.metaType() && !value.convert(p.metaType())))
            refuse(QStringLiteral("%1 : valeur de type %2 non valide").arg(owner, kindName(kind)));
        writeProperty(target, p, std::move(value));
    }

    // Numbers in a description are places, sizes and counts of a window: beyond what Qt allows
    // for a widget's size they can only overflow the arithmetic done with them.
    qint32 Bounded(const QString &owner)
    {
        const qint32 v = I32();
        // QWIDGETSIZE_MAX is 16777215, so even the sum of two accepted values, at most 33554430,
        // fits in 32 bits.
        if (v < -QWIDGETSIZE_MAX || v > QWIDGETSIZE_MAX)
            refuse(QStringLiteral("%1 : valeur %2 hors limites").arg(owner).arg(v));
        return v;
    }

    QVariant ReadValue(unsigned char kind, const QMetaProperty &p, const QString &owner)
    {
        switch (kind) {
        case FormStream::Integer:
            return Bounded(owner);
        case FormStream::Boolean:
            if (const unsigned char b = U8(); b <= 1)
                return b == 1;
            --FPos;
            Damaged(QStringLiteral("booléen non valide"));
        case FormStream::String:
            return String();
        case FormStream::Set:
        case FormStream::Enum: {
            const QString keys = String();
            bool ok = false;
            const int value
                = p.isEnumType() || p.isFlagType() ? p.enumerator().keysToValue(keys.toLatin1().constData(), &ok) : 0;
            if (!ok)
                refuse(QStringLiteral("%1 : valeur %2 non valide").arg(owner, keys));
            return QVariant(p.metaType(), &value);
        }
        case FormStream::Rect: {
            const qint32 x = Bounded(owner), y = Bounded(owner), width = Bounded(owner), height = Bounded(owner);
            return QRect(x, y, width, height);
        }
        case FormStream::Font:
            return ReadFont(owner);
        case FormStream::StringList: {
            QStringList list;
            for (quint32 n = Count(4); n > 0; --n)
                list.append(String());
            return list;
        }
        case FormStream::Picture:
            return Bytes();
        default:
            --FPos;
            Damaged(QStringLiteral("genre de valeur 0x%1 inconnu").arg(kind, 2, 16, QLatin1Char('0')));
        }
    }

    // Only what is stored is set, so that the rest still comes from the parent.
    QFont ReadFont(const QString &owner)
    {
        const unsigned char fields = U8();
        // The flags say which fields follow, in the order family, size, bold, italic. An unknown
        // flag would announce data of unknown length, so it is refused.
        if (fields & ~(FormStream::Family | FormStream::PointSize | FormStream::Bold | FormStream::Italic))
            Damaged(QStringLiteral("police non valide"));
        QFont font;
        if (fields & FormStream::Family)
            font.setFamilies({String()});
        if (fields & FormStream::PointSize) {
            const qint32 size = Bounded(owner);
            if (size <= 0)
                refuse(QStringLiteral("%1 : taille de police %2 non valide").arg(owner).arg(size));
            font.setPointSize(size);
        }
        if (fields & FormStream::Bold)
            font.setBold(U8() != 0);
        if (fields & FormStream::Italic)
            font.setItalic(U8() != 0);
        return font;
    }

    void ReadTabStops()
    {
        // Links neighbours in pairs: the names A, B, C give the calls (A, B) and (B, C). It runs
        // after the components are read, so a name may belong to a control at any level below the
        // form.
        QWidget *previous = nullptr;
        for (quint32 n = Count(4); n > 0; --n) {
            const QString name = String();
            auto *control = FForm->findChild<QWidget *>(name);
            if (!control)
                refuse(QStringLiteral("Composant %1 non trouvé").arg(name));
            if (previous)
                QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }

    QWidget *FForm;
    const QByteArray &FData;
    qsizetype FPos = 0;
};

// Every handler that a control names ("OnClick") must be a slot of the form taking the sender.
void checkHandlers(QWidget *form)
{
    const auto controls = form->findChildren<QWidget *>();
    for (const QWidget *control : controls) {
        // A control without this property yields an invalid variant, hence an empty string, and is
        // passed over like one that names no handler.
        const QString name = control->property("OnClick").toString();
        if (!name.isEmpty() && HandlerIndex(form, name) < 0)
            refuse(QStringLiteral("Méthode %1 non trouvée").arg(name));
    }
}

// Every control that the form declares must be there, of its declared kind: a field left
// unbound would be followed at the first use.
void bindFields(QWidget *form)
{
    const QMetaObject *mo = form->metaObject();
    // Starts after QWidget's own properties, so only those declared by the form's class and its
    // bases below QWidget are considered.
    for (int i = QWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QMetaObject *kind = p.metaType().metaObject();
        if (!(p.metaType().flags() & QMetaType::PointerToQObject) || !kind)
            continue;
        QObject *control = form->findChild<QObject *>(QLatin1String(p.name()));
        if (!control || !control->metaObject()->inherits(kind))
            refuse(QStringLiteral("Composant %1 non trouvé").arg(QLatin1String(p.name())));
        // The inherits test above is what allows a plain QObject pointer to be stored as the
        // property's declared pointer type.
        writeProperty(form, p, QVariant(p.metaType(), &control));
    }
}

} // namespace

DescriptionError::DescriptionError(Kind kind, QString message)
    : FKind(kind), FMessage(std::move(message)), FWhat(FMessage.toUtf8())
{
}

int HandlerIndex(const QWidget *form, const QString &name)
{
    const QByteArray signature
        = QMetaObject::normalizedSignature((name + QStringLiteral("(QObject*)")).toLatin1().constData());
    return form->metaObject()->indexOfMethod(signature.constData());
}

void RegisterClass(const char *className, TControlFactory factory)
{
    // Registering a name again replaces its earlier factory.
    registry().insert(QByteArray(className), factory);
}

void ReadComponentRes(QWidget *form, const QString &className)
{
    // The resource is named after the class in capitals: TForm1 is looked up as ":/TFORM1".
    // Absence has its own error kind, so a caller can tell it from a damaged stream.
    const QResource resource(QStringLiteral(":/") + className.toUpper());
    if (!resource.isValid())
        throw DescriptionError(DescriptionError::NoResource, QStringLiteral("Ressource %1 non trouvée").arg(className));
    ReadComponent(form, ResourceData(resource));
}

void ReadComponent(QWidget *form, const QByteArray &stream)
{
    // The reader lives for this statement alone, well within the life of the stream it refers to.
    TStreamReader(form, stream).Read();
    checkHandlers(form);
    bindFields(form);
}
