#include "startup/Startup.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> heldMessages;

// A program without a console has nowhere to print: Qt's reason goes into a box of the same
// caption as the tool's other start-up errors, and the process ends with exit code 1 instead
// of Qt's abort.
void startupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        const QString reason = message.section(QLatin1Char('\n'), 0, 0);
        ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(reason.utf16()), L"Erreur d'application",
                      MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        std::_Exit(1);
    }
    heldMessages.append({type, QByteArray(context.category ? context.category : ""), message});
}

} // namespace

const char *ProgramName(const char *argv0)
{
    if (!argv0)
        return "";
    const char *last = argv0;
    for (const char *p = argv0; *p; ++p) {
        if (*p == '/' || *p == '\\')
            last = p + 1;
    }
    return last;
}

StartupMessages::StartupMessages(const char *)
{
    qInstallMessageHandler(startupMessage);
}

StartupMessages::~StartupMessages()
{
    Release();
}

void StartupMessages::Release()
{
    if (!FHolding)
        return;
    FHolding = false;
    qInstallMessageHandler(nullptr);
    for (const HeldMessage &m : std::as_const(heldMessages))
        qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    heldMessages.clear();
}
