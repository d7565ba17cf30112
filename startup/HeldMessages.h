#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A message that Qt gave while the application object was being made.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// The category of the library loader's messages, held at debug level while Qt starts.
inline constexpr char LibraryCategory[] = "qt.core.library";

// Each system's side: says that Qt could not start a platform, with its fatal message and what
// it said before, where the user of that system sees it. The process then ends with exit code 1.
void ReportStartupFailure(const char *program, const QString &fatal, const QList<HeldMessage> &held);
