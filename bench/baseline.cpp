// The floor for start-up: the level selector's window built directly in code with plain Qt
// widgets, in the same style and face and with the same icon pixels, without a stored
// description, our platform layer or a banner decoder (the banner's frame stays empty).
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    const QString face = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
    if (QFile::exists(face))
        QFontDatabase::addApplicationFont(face);

    QFile iconFile(QStringLiteral(":/MAINICON"));
    if (iconFile.open(QIODevice::ReadOnly)) {
        const QByteArray raw = iconFile.readAll();
        const QImage icon(reinterpret_cast<const uchar *>(raw.constData()) + 8, 32, 32, QImage::Format_ARGB32);
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }

    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("ULK - Tarnwick Level Selector"));
    window.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    window.setFixedSize(271, 287);

    auto *label2 = new QLabel(QStringLiteral("Remember : Only 8 Levels Are Displayed In SaveGame"), &window);
    label2->setGeometry(2, 241, 271, 13);
    label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *image = new QLabel(&window);
    image->setGeometry(8, 8, 257, 57);
    auto *label3 = new QLabel(QStringLiteral("Tarnwick - Level Selector"), &window);
    label3->setGeometry(8, 69, 257, 13);
    label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *group = new QGroupBox(QStringLiteral(" Choose 8 Levels To Put In SaveData "), &window);
    group->setGeometry(8, 88, 257, 145);
    auto *label1 = new QLabel(QStringLiteral("Freeware - Made By Players, For Players"), group);
    label1->setGeometry(8, 124, 241, 13);
    label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const struct
    {
        int x, y, w;
        const char *caption;
    } boxes[] = {
        {16, 112, 97, "Brazil"},       {16, 128, 121, "Chilly International"},
        {16, 144, 97, "Vegas Runway"}, {16, 160, 97, "Woody Glen"},
        {16, 176, 97, "Death Valley"}, {152, 112, 97, "Italy"},
        {152, 128, 97, "Japan"},       {152, 144, 97, "Junk Yard"},
        {152, 160, 97, "Loch Ness"},   {152, 176, 105, "Space Speedway"},
        {152, 192, 97, "Quarry"},      {16, 192, 81, "SteelWorks"},
    };
    for (const auto &b : boxes)
        (new QCheckBox(QString::fromLatin1(b.caption), &window))->setGeometry(b.x, b.y, b.w, 17);
    auto *button = new QPushButton(QStringLiteral("Apply Changes To SaveData          -->>"), &window);
    button->setGeometry(8, 264, 257, 17);
    auto *memo = new QPlainTextEdit(QStringLiteral("Memo1"), &window);
    memo->setGeometry(312, 24, 265, 217);
    memo->setReadOnly(true);

    const QRect desktop = window.screen()->virtualGeometry();
    window.move((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);
    window.show();
    return QApplication::exec();
}
