#include "Startup.h"

#include "HeldMessages.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

namespace {

const char *program = "";
QList<HeldMessage> heldMessages;

// While the application object is being made, Qt's only fatal error is that it could not
// start a platform plugin: it would abort and leave a core file.
void startupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        ReportStartupFailure(program, message, heldMessages);
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.append({type, QByteArray(context.category ? context.category : ""), message});
}

} // namespace

StartupMessages::StartupMessages(const char *programName)
{
    program = ProgramName(programName);
    // The library loader's reasons are debug messages, off by default: held while Qt starts,
    // shown only if it cannot.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.library.debug=true"));
    qInstallMessageHandler(startupMessage);
}

StartupMessages::~StartupMessages()
{
    release();
}

void StartupMessages::release()
{
    if (!FHolding)
        return;
    FHolding = false;
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
    for (const HeldMessage &m : std::as_const(heldMessages)) {
        if (m.category != LibraryCategory)
            qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    }
    heldMessages.clear();
}
