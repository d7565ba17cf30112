/*
 * Builds a window's controls from a binary description and ties them to the form's own members.
 * ReadComponentRes() finds the bytes in the resources and ReadComponent() makes three passes: a
 * reader walks the stream once, creating controls and setting properties as it meets them, then
 * click handlers are looked up by name, then the form's control pointers are filled in. The two
 * later passes search the finished tree, so they must follow the first. Errors are thrown and
 * nothing is undone: a form that failed is left partly built.
 */
#include "FormReader.h"

#include "FormStream.h"
#include "Image.h"
#include "Memo.h"
#include "ResourceData.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <QFont>
#include <QHash>
#include <QMetaProperty>
#include <QRect>
#include <QResource>
#include <QStringList>
#include <QWidget>
#include <QtEndian>

namespace {

template <class T>
TControlFactory factoryOf()
{
    return [](QWidget *parent) -> QWidget * { return new T(parent); };
}

QHash<QString, TControlFactory> &registry()
{
    // A function's static is built at first use, so RegisterClass() works even from another file's
    // static initialiser.
    static QHash<QString, TControlFactory> classes = {
        {QStringLiteral("TLabel"), factoryOf<TLabel>()},
        {QStringLiteral("TGroupBox"), factoryOf<TGroupBox>()},
        {QStringLiteral("TCheckBox"), factoryOf<TCheckBox>()},
        {QStringLiteral("TButton"), factoryOf<TButton>()},
        {QStringLiteral("TMemo"), factoryOf<TMemo>()},
        {QStringLiteral("TImage"), factoryOf<TImage>()},
    };
    return classes;
}

// The call goes through the object's own moc-generated meta-call, so a setter's error unwinds
// through our frames only.
void writeProperty(QObject *target, const QMetaProperty &p, QVariant value)
{
    // The setter code that moc generates reads argv[0] as a pointer to the property's exact C++
    // type and checks nothing, so the value must already have that type when it gets here.
    int status = -1;
    int flags = 0;
    void *argv[] = {value.data(), &value, &status, &flags};
    target->qt_metacall(QMetaObject::WriteProperty, p.propertyIndex(), argv);
}

QString kindName(unsigned char kind)
{
    static const char *const names[] = {"", "entier", "booléen", "chaîne", "ensemble", "énumération",
                                        "rectangle", "police", "liste de chaînes", "image"};
    return kind < std::size(names) ? QString::fromUtf8(names[kind]) : QStringLiteral("?");
}

// A cursor over the description: a read moves FPos past what it took, so the calls must follow the
// stream's order exactly. The bytes are held by reference and must outlive the reader.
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
        if (FPos != FData.size())
            Damaged(QStringLiteral("données après la fin"));
    }

private:
    [[noreturn]] void Damaged(const QString &what) const
    {
        throw EReadError(QStringLiteral("%1 : %2 (octet %3)").arg(Messages::ReadError(), what).arg(FPos));
    }

    // Every read checks what is left first.
    void Need(quint64 count)
    {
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
        // The product is taken in 64 bits: a count of 0x40000000 with 4-byte items would wrap to 0
        // in 32 bits and pass. With 10 bytes left, 2 such items pass and 3 are refused before a
        // loop over them starts.
        Need(quint64(count) * minBytes);
        return count;
    }

    void Component(QWidget *parent, int depth)
    {
        // The root is depth 0, so at most MaxDepth levels nest; the limit keeps a bad stream from
        // exhausting the stack through recursion.
        if (depth >= FormStream::MaxDepth)
            Damaged(QStringLiteral("composants imbriqués trop profondément"));
        const QString className = String();
        QWidget *control = nullptr;
        // The root already exists, so its stored class name is only compared with the form's. A
        // child is made by its registered factory and handed its parent at once.
        if (!parent) {
            if (className != QLatin1String(FForm->metaObject()->className()))
                throw EReadError(QStringLiteral("Classe %1 non trouvée").arg(className));
            control = FForm;
        } else if (const auto it = registry().constFind(className); it != registry().cend()) {
            control = (*it)(parent);
        } else {
            throw EReadError(QStringLiteral("Classe %1 non trouvée").arg(className));
        }
        // Named before its properties are read: their error messages quote the name, and tab stops
        // and fields find controls by it.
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
                // Steps back onto the bad byte so that the message gives its offset: read at 40,
                // it left FPos at 41.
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
            throw EReadError(QStringLiteral("%1 : propriété inexistante").arg(owner));
        const QMetaProperty p = mo->property(index);
        const unsigned char kind = U8();
        QVariant value = ReadValue(kind, p, owner);
        // Picture data go to byte properties, and nothing else does.
        const bool bytes = p.metaType() == QMetaType::fromType<QByteArray>();
        // QVariant would convert a string to bytes or bytes to a string, so the picture rule is
        // tested before any conversion. Other mismatches are converted in place where QVariant
        // can, such as an integer 1 to true for a bool property.
        if (bytes != (kind == FormStream::Picture)
            || (value.metaType() != p.metaType() && !value.convert(p.metaType())))
            throw EReadError(QStringLiteral("%1 : valeur de type %2 non valide").arg(owner, kindName(kind)));
        writeProperty(target, p, std::move(value));
    }

    // Numbers in a description are places, sizes and counts of a window: beyond what Qt allows
    // for a widget's size they can only overflow the arithmetic done with them.
    qint32 Bounded(const QString &owner)
    {
        const qint32 v = I32();
        // The limit is 16777215 either way, so a sum such as x + width stays within 33554430 and
        // fits an int.
        if (v < -QWIDGETSIZE_MAX || v > QWIDGETSIZE_MAX)
            throw EReadError(QStringLiteral("%1 : valeur %2 hors limites").arg(owner).arg(v));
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
            // Stays false for a property that is neither enum nor flags, which is then refused
            // like an unknown key.
            bool ok = false;
            const int value = p.isEnumType() || p.isFlagType()
                                  ? p.enumerator().keysToValue(keys.toLatin1().constData(), &ok) : 0;
            if (!ok)
                throw EReadError(QStringLiteral("%1 : valeur %2 non valide").arg(owner, keys));
            return QVariant(p.metaType(), &value);
        }
        case FormStream::Rect: {
            // Separate declarators are read left to right; as arguments of QRect() the four calls
            // could run in any order and mix up the numbers.
            const qint32 x = Bounded(owner), y = Bounded(owner), width = Bounded(owner), height = Bounded(owner);
            return QRect(x, y, width, height);
        }
        case FormStream::Font:
            return ReadFont(owner);
        case FormStream::StringList: {
            QStringList list;
            // A string takes at least its 4-byte length, even when empty, hence the minimum.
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
        // An unknown bit could mean a field of unknown length, after which the rest of the stream
        // could not be read in step.
        if (fields & ~(FormStream::Family | FormStream::PointSize | FormStream::Bold | FormStream::Italic))
            Damaged(QStringLiteral("police non valide"));
        QFont font;
        if (fields & FormStream::Family)
            font.setFamilies({String()});
        if (fields & FormStream::PointSize) {
            const qint32 size = Bounded(owner);
            if (size <= 0)
                throw EReadError(QStringLiteral("%1 : taille de police %2 non valide").arg(owner).arg(size));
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
        QWidget *previous = nullptr;
        for (quint32 n = Count(4); n > 0; --n) {
            const QString name = String();
            auto *control = FForm->findChild<QWidget *>(name);
            if (!control)
                throw EReadError(QStringLiteral("Composant %1 non trouvé").arg(name));
            // Links neighbours in pairs: A, B, C gives (A, B), then (B, C). A single entry links
            // nothing.
            if (previous)
                QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }

    QWidget *FForm;
    const QByteArray &FData;
    qsizetype FPos = 0;
};

// Every control that the form declares must be there, of its declared kind: a field left
// unbound would be followed at the first use.
void bindFields(QWidget *form)
{
    const QMetaObject *mo = form->metaObject();
    // Starts after the properties that QWidget and its base declare, so only those added by the
    // form's classes are looked at.
    for (int i = QWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QMetaObject *kind = p.metaType().metaObject();
        if (!(p.metaType().flags() & QMetaType::PointerToQObject) || !kind)
            continue;
        QObject *control = form->findChild<QObject *>(QLatin1String(p.name()));
        // The kind is checked here because the setter takes the pointer as it is, with no cast
        // that would catch a wrong class.
        if (!control || !control->metaObject()->inherits(kind))
            throw EReadError(QStringLiteral("Composant %1 non trouvé").arg(QLatin1String(p.name())));
        writeProperty(form, p, QVariant(p.metaType(), &control));
    }
}

void bindEvents(QWidget *form)
{
    const auto buttons = form->findChildren<TButton *>();
    for (TButton *button : buttons) {
        const QString name = button->OnClickName();
        if (name.isEmpty())
            continue;
        // Builds the text under which moc lists the method: OpenClick gives OpenClick(QObject*). A
        // handler must therefore be known to moc and take the sender alone.
        const QByteArray signature = QMetaObject::normalizedSignature(
            (name + QStringLiteral("(QObject*)")).toLatin1().constData());
        const int index = form->metaObject()->indexOfMethod(signature.constData());
        if (index < 0)
            throw EReadError(QStringLiteral("Méthode %1 non trouvée").arg(name));
        // Called through the form's own meta-call so that an error thrown by the handler
        // unwinds through our code only, up to Dispatch.
        button->SetOnClick([form, index](QObject *sender) {
            // The first entry is for a return value, unused here; arguments are passed by address,
            // hence &sender.
            void *args[] = {nullptr, &sender};
            form->qt_metacall(QMetaObject::InvokeMetaMethod, index, args);
        });
    }
}

} // namespace

void RegisterClass(const QString &className, TControlFactory factory)
{
    registry().insert(className, std::move(factory));
}

void ReadComponentRes(QWidget *form, const QString &className)
{
    // The resource is named after the class in capitals: TMainForm is looked up as ":/TMAINFORM".
    const QResource resource(QStringLiteral(":/") + className.toUpper());
    if (!resource.isValid())
        throw EResNotFound(Messages::ResNotFound(className));
    ReadComponent(form, ResourceData(resource));
}

void ReadComponent(QWidget *form, const QByteArray &stream)
{
    TStreamReader(form, stream).Read();
    bindEvents(form);
    bindFields(form);
}
