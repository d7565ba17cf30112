#include "Application.h"
#include "Unit1.h"

#include <QMetaProperty>
#include <QResource>
#include <QScopeGuard>
#include <QTest>

// Unit1.ui as Qt Designer saves it reads to the same window as Unit1.ui itself.
class tst_DesignerSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void designerSaveReadsTheSameWindow();

private:
    std::unique_ptr<TApplication> application;
};

namespace {

QString valueText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QFont>())
        return v.value<QFont>().toString();
    if (v.metaType() == QMetaType::fromType<QRect>()) {
        const QRect r = v.toRect();
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    if (v.metaType() == QMetaType::fromType<QStringList>())
        return v.toStringList().join(QLatin1Char('|'));
    if (v.metaType() == QMetaType::fromType<QPalette>())
        return v.value<QPalette>().color(QPalette::Window).name()
            + v.value<QPalette>().color(QPalette::WindowText).name();
    return v.canConvert<QString>() ? v.toString() : QStringLiteral("<%1>").arg(QLatin1String(v.typeName()));
}

// Every control with its class, parent and every property that a description can set or
// that follows from one, one line each; then the tab chain.
QStringList snapshot(QWidget *form)
{
    QStringList lines;
    QList<QWidget *> widgets{form};
    widgets += form->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QMetaObject *mo = w->metaObject();
        const QString who = QStringLiteral("%1 (%2) in %3")
                                .arg(w->objectName(), QLatin1String(mo->className()),
                                     w->parentWidget() ? w->parentWidget()->objectName() : QString());
        lines << who;
        for (int i = 0; i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (p.metaType().flags() & QMetaType::PointerToQObject)
                lines << QStringLiteral("  %1 = %2")
                             .arg(QLatin1String(p.name()),
                                  p.read(w).value<QObject *>() ? p.read(w).value<QObject *>()->objectName()
                                                               : QStringLiteral("null"));
            else
                lines << QStringLiteral("  %1 = %2").arg(QLatin1String(p.name()), valueText(p.read(w)));
        }
    }
    QStringList chain;
    for (QWidget *w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
        chain << w->objectName();
    lines << QStringLiteral("tab chain: ") + chain.join(QLatin1Char(' '));
    return lines;
}

} // namespace

void tst_DesignerSave::initTestCase()
{
    application = std::make_unique<TApplication>();
}

// The fixture is Unit1.ui opened in Qt Designer 6.4 and saved unchanged: the form's class
// element renamed, its x and y zeroed, stdset="0" on every property of ours, the properties
// reordered and every <extends> dropped.
void tst_DesignerSave::designerSaveReadsTheSameWindow()
{
    TForm1 stored(nullptr);
    const QStringList expected = snapshot(&stored);
    QCOMPARE(stored.pos(), QPoint(270, 258));

    Q_CLEANUP_RESOURCE(window);
    QVERIFY(QResource::registerResource(QStringLiteral(DESIGNER_SAVED)));
    auto restore = qScopeGuard([] {
        QResource::unregisterResource(QStringLiteral(DESIGNER_SAVED));
        Q_INIT_RESOURCE(window);
    });
    TForm1 saved(nullptr);
    const QStringList actual = snapshot(&saved);
    QVERIFY(expected.size() > 300);
    for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

QTEST_MAIN(tst_DesignerSave)
#include "tst_designersave.moc"
