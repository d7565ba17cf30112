/*
 * Converts paths between the program's UTF-8 form and Win32's wide form, swapping the separators.
 */
#include "WidePath.h"

#include <QByteArray>
#include <QString>

std::wstring WidePath(const QByteArray &path)
{
    QString text = QString::fromUtf8(path);
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return text.toStdWString();
}

QByteArray ProgramPath(const std::wstring &path)
{
    QString text = QString::fromStdWString(path);
    // Tested first because such a path also begins with the shorter prefix, whose removal alone
    // would leave "UNC\server\share".
    if (text.startsWith(QLatin1String("\\\\?\\UNC\\")))
        text.replace(0, 8, QLatin1String("\\\\"));
    else if (text.startsWith(QLatin1String("\\\\?\\")))
        text.remove(0, 4);
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text.toUtf8();
}
