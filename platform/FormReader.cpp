#include "FormReader.h"

#include "Image.h"
#include "Memo.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMetaProperty>
#include <QUiLoader>
#include <QWidget>

#include <memory>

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

// Set while a description is read: setters called from inside Qt must not throw.
QStringList *pendingErrors = nullptr;

class TFormReader : public QUiLoader
{
public:
    explicit TFormReader(QWidget *form) : FForm(form) {}

    QWidget *createWidget(const QString &className, QWidget *parent, const QString &) override
    {
        if (!parent && !FTopDone) {
            FTopDone = true;
            if (className == QLatin1String(FForm->metaObject()->className()))
                return FForm;
        } else if (const auto it = registry().constFind(className); it != registry().cend()) {
            return (*it)(parent);
        }
        ReportReadError(QStringLiteral("Classe %1 non trouvée").arg(className));
        return nullptr;
    }

private:
    QWidget *FForm;
    bool FTopDone = false;
};

// QUiLoader loads every Qt Designer plugin it finds on the library paths when it is
// constructed; none of them makes a control of ours, so it is built with no paths at all.
std::unique_ptr<TFormReader> makeReader(QWidget *form)
{
    const QStringList paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    auto reader = std::make_unique<TFormReader>(form);
    QCoreApplication::setLibraryPaths(paths);
    return reader;
}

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
            p.write(form, QVariant(p.metaType(), &control));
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

void ReportReadError(const QString &message)
{
    if (!pendingErrors)
        throw EReadError(message);
    pendingErrors->append(message);
}

void ReadComponentRes(QWidget *form, const QString &className)
{
    QFile description(QStringLiteral(":/") + className.toUpper());
    if (!description.open(QIODevice::ReadOnly))
        throw EResNotFound(Messages::ResNotFound(className));

    QStringList errors;
    pendingErrors = &errors;
    QWidget *read = makeReader(form)->load(&description, nullptr);
    pendingErrors = nullptr;

    if (!errors.isEmpty())
        throw EReadError(errors.first());
    if (read != form)
        throw EReadError(Messages::ReadError());
    bindFields(form);
    bindEvents(form);
}
