#include "FormReader.h"

#include "FormValues.h"
#include "Image.h"
#include "Memo.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <QFile>
#include <QHash>
#include <QMetaProperty>
#include <QWidget>
#include <QXmlStreamReader>

namespace {

template <class T>
TControlFactory factoryOf()
{
    return [](QWidget *parent) -> QWidget * { return new T(parent); };
}

QHash<QString, TControlFactory> &registry()
{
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

// What Qt Designer writes beside the window itself.
bool describesNoControl(QStringView element)
{
    static const char *const skipped[] = {"class", "customwidgets", "resources", "connections",
                                          "zorder", "layoutdefault", "slots", "designerdata"};
    for (const char *name : skipped) {
        if (element == QLatin1String(name))
            return true;
    }
    return false;
}

[[noreturn]] void unknownClass(const QString &className)
{
    throw EReadError(QStringLiteral("Classe %1 non trouvée").arg(className));
}

// The call goes through the object's own moc-generated meta-call, so a setter's error unwinds
// through our frames only.
void writeProperty(QObject *target, const QMetaProperty &p, QVariant value)
{
    int status = -1;
    int flags = 0;
    void *argv[] = {value.data(), &value, &status, &flags};
    target->qt_metacall(QMetaObject::WriteProperty, p.propertyIndex(), argv);
}

class TReader
{
public:
    TReader(QWidget *form, QIODevice *device) : FForm(form), FXml(device)
    {
        // Designer's forms use no namespaces; resolving them costs on every element.
        FXml.setNamespaceProcessing(false);
    }

    void Read()
    {
        if (!FXml.readNextStartElement() || FXml.name() != QLatin1String("ui"))
            Fail();
        while (NextChild()) {
            if (FXml.name() == QLatin1String("widget"))
                ReadWidget(nullptr);
            else if (FXml.name() == QLatin1String("tabstops"))
                ReadTabStops();
            else if (describesNoControl(FXml.name()))
                FXml.skipCurrentElement();
            else
                Unknown();
        }
        if (FXml.hasError() || !FTopRead)
            Fail();
    }

private:
    // Moves to the next child element of the current one; false at its end.
    bool NextChild()
    {
        const bool found = FXml.readNextStartElement();
        if (FXml.hasError())
            Fail();
        return found;
    }

    [[noreturn]] void Fail() { throw EReadError(Messages::ReadError()); }

    [[noreturn]] void Unknown()
    {
        throw EReadError(QStringLiteral("Élément %1 non pris en charge").arg(FXml.name()));
    }

    void ReadWidget(QWidget *parent)
    {
        const QString className = FXml.attributes().value(QLatin1String("class")).toString();
        QWidget *control = nullptr;
        if (!parent) {
            if (FTopRead || className != QLatin1String(FForm->metaObject()->className()))
                unknownClass(className);
            FTopRead = true;
            control = FForm;
        } else if (const auto it = registry().constFind(className); it != registry().cend()) {
            control = (*it)(parent);
        } else {
            unknownClass(className);
        }
        control->setObjectName(FXml.attributes().value(QLatin1String("name")).toString());

        while (NextChild()) {
            if (FXml.name() == QLatin1String("property"))
                ReadProperty(control);
            else if (FXml.name() == QLatin1String("widget"))
                ReadWidget(control);
            else if (describesNoControl(FXml.name()))
                FXml.skipCurrentElement();
            else
                Unknown();
        }
    }

    void ReadProperty(QObject *target)
    {
        const QString name = FXml.attributes().value(QLatin1String("name")).toString();
        const QMetaObject *mo = target->metaObject();
        const int index = mo->indexOfProperty(name.toLatin1().constData());
        if (index < 0 || !mo->property(index).isWritable())
            throw EReadError(QStringLiteral("%1 : propriété %2 inexistante").arg(target->objectName(), name));
        const QMetaProperty p = mo->property(index);
        if (!NextChild())
            Fail();
        QVariant value = ReadValue(FXml, p);
        if (!value.isValid())
            throw EReadError(QStringLiteral("%1.%2 : type de valeur %3 inconnu")
                                 .arg(target->objectName(), name, FXml.name()));
        if (value.metaType() != p.metaType() && !value.convert(p.metaType()))
            throw EReadError(QStringLiteral("%1.%2 : valeur non valide").arg(target->objectName(), name));
        if (NextChild())
            Unknown();
        writeProperty(target, p, std::move(value));
    }

    void ReadTabStops()
    {
        QWidget *previous = nullptr;
        while (NextChild()) {
            if (FXml.name() != QLatin1String("tabstop"))
                Unknown();
            const QString name = FXml.readElementText();
            auto *control = FForm->findChild<QWidget *>(name);
            if (!control)
                throw EReadError(QStringLiteral("Composant %1 non trouvé").arg(name));
            if (previous)
                QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }

    QWidget *FForm;
    QXmlStreamReader FXml;
    bool FTopRead = false;
};

void bindFields(QWidget *form)
{
    const QMetaObject *mo = form->metaObject();
    for (int i = QWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QMetaObject *kind = p.metaType().metaObject();
        if (!(p.metaType().flags() & QMetaType::PointerToQObject) || !kind)
            continue;
        QObject *control = form->findChild<QObject *>(QLatin1String(p.name()));
        if (control && control->metaObject()->inherits(kind))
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
        const QByteArray signature = QMetaObject::normalizedSignature(
            (name + QStringLiteral("(QObject*)")).toLatin1().constData());
        const int index = form->metaObject()->indexOfMethod(signature.constData());
        if (index < 0)
            throw EReadError(QStringLiteral("Méthode %1 non trouvée").arg(name));
        // Called through the form's own meta-call so that an error thrown by the handler
        // unwinds through our code only, up to Dispatch.
        button->SetOnClick([form, index](QObject *sender) {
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
    QFile description(QStringLiteral(":/") + className.toUpper());
    if (!description.open(QIODevice::ReadOnly))
        throw EResNotFound(Messages::ResNotFound(className));
    ReadComponent(form, &description);
}

void ReadComponent(QWidget *form, QIODevice *description)
{
    TReader(form, description).Read();
    bindFields(form);
    bindEvents(form);
}
