#include "FileSave.h"

#include "SysUtils.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The rename alone does not make the new directory entry durable.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

} // namespace

void SaveFileAtomically(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    // Unbuffered: a buffered QSaveFile can miss a full disk found at commit and still report
    // success, leaving an empty file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(Messages::FCreateError(fileName));

    if (file.write(data) != data.size() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        throw EWriteError(Messages::WriteError());
    }

    // commit() syncs too, but ignores the outcome; a sync that fails is a failed write.
    if (::fdatasync(file.handle()) != 0 && errno != EINVAL) {
        file.cancelWriting();
        throw EWriteError(Messages::WriteError());
    }

    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            throw EFCreateError(Messages::FCreateError(fileName));
        throw EWriteError(Messages::WriteError());
    }

    if (!syncFolder(QFileInfo(fileName).absolutePath()))
        throw EWriteError(Messages::WriteError());
}
