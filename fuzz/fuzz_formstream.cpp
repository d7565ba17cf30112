// Feeds arbitrary bytes to the window description reader, into a form that declares a label
// and has the window's handler: a damaged stream must come back as DescriptionError (or a setter's
// own error), never as a crash or a read out of bounds. What each input made is deleted.
#include "FormReader.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <QApplication>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

class TFuzzForm : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel *Label1 MEMBER Label1)

public:
    TFuzzForm() : TForm(nullptr) {}
    Q_INVOKABLE void Button1Click(QObject *) {}

    TLabel *Label1 = nullptr;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_formstream";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    // An exact-size copy, so that AddressSanitizer sees any read past the end.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TFuzzForm form;
    try {
        ReadComponent(&form, bytes);
        if (!form.Label1)
            std::abort();
    } catch (const DescriptionError &) {
    } catch (const Exception &) {
        // A setter may refuse a value with an error of its own kind.
    }
    return 0;
}

#include "fuzz_formstream.moc"
