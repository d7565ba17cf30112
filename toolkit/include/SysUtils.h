#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Errors carry a kind (the class name shown to the user at start-up) and a message.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message);

    const QString &Message() const { return FMessage; }
    virtual const char *ClassName() const { return "Exception"; }
    const char *what() const noexcept override;

private:
    QString FMessage;
    QByteArray FWhat;
};

#define DECLARE_ERROR_KIND(Kind, Base) \
    class Kind : public Base \
    { \
    public: \
        using Base::Base; \
        const char *ClassName() const override { return #Kind; } \
    };

// Silent: the display of unhandled errors shows nothing for it.
DECLARE_ERROR_KIND(EAbort, Exception)
DECLARE_ERROR_KIND(EStreamError, Exception)
DECLARE_ERROR_KIND(EFCreateError, EStreamError)
DECLARE_ERROR_KIND(EWriteError, EStreamError)
DECLARE_ERROR_KIND(EReadError, EStreamError)
DECLARE_ERROR_KIND(EResNotFound, Exception)

#undef DECLARE_ERROR_KIND

class EInOutError : public Exception
{
public:
    // errorCode is the system's error number; the message is its text, or "Erreur E/S <code>".
    explicit EInOutError(int errorCode);

    int ErrorCode() const { return FErrorCode; }
    const char *ClassName() const override { return "EInOutError"; }

private:
    int FErrorCode;
};

namespace Messages {
QString FCreateError(const QString &fileName); // "Impossible de créer le fichier %s"
QString WriteError();                          // "Erreur d'écriture dans le flux"
} // namespace Messages

// The folder part of a path: everything up to and including the last separator.
QByteArray ExtractFilePath(const QByteArray &fileName);
