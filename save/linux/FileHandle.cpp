/*
 * Closes a held descriptor on destruction or before reset takes another; a negative value means
 * none and is skipped.
 */
#include "FileHandle.h"

#include <QByteArray>

#include <unistd.h>

FileHandle::~FileHandle()
{
    if (FFd >= 0)
        ::close(FFd);
}

void FileHandle::reset(int fd)
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = fd;
}

int FileHandle::release()
{
    const int fd = FFd;
    FFd = -1;
    return fd;
}

QByteArray HandlePath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}
