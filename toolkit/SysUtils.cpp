#include "SysUtils.h"

#include <cerrno>

Exception::Exception(const QString &message) : FMessage(message), FWhat(message.toUtf8())
{
}

const char *Exception::what() const noexcept
{
    return FWhat.constData();
}

static QString inOutMessage(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return QStringLiteral("Fichier non trouvé");
    case EACCES:
        return QStringLiteral("Accès refusé");
    case ENOSPC:
        return QStringLiteral("Disque plein");
    case EBADF:
        return QStringLiteral("Fichier non ouvert");
    default:
        return QStringLiteral("Erreur E/S %1").arg(errorCode);
    }
}

EInOutError::EInOutError(int errorCode) : Exception(inOutMessage(errorCode)), FErrorCode(errorCode)
{
}

namespace Messages {

QString FCreateError(const QString &fileName)
{
    return QStringLiteral("Impossible de créer le fichier %1").arg(fileName);
}

QString WriteError()
{
    return QStringLiteral("Erreur d'écriture dans le flux");
}

} // namespace Messages

QByteArray ExtractFilePath(const QByteArray &fileName)
{
    // "/a/b.txt" gives index 2 and so "/a/"; without a slash the index is -1 and the result is
    // empty.
    const qsizetype i = fileName.lastIndexOf('/');
    return fileName.left(i + 1);
}
