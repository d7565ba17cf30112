#pragma once

class QByteArray;

// Owns a file descriptor and closes it.
class FileHandle
{
public:
    explicit FileHandle(int fd = -1) : FFd(fd) {}
    ~FileHandle();
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    int get() const { return FFd; }
    bool valid() const { return FFd >= 0; }
    void reset(int fd);
    // Hands the descriptor over: it is no longer closed here.
    int release();

private:
    int FFd;
};

// The open file or folder fd, by a path any user may follow: /proc/self/fd/N.
QByteArray HandlePath(int fd);
