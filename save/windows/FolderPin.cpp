#include "FolderHandle.h"

#include "ExePath.h"
#include "FolderPin.h"
#include "WidePath.h"

#include <QByteArray>

#include <windows.h>

namespace {

HANDLE handleOf(qintptr pin)
{
    return reinterpret_cast<HANDLE>(pin);
}

struct FileId
{
    DWORD volume = 0;
    quint64 index = 0;
    bool known = false;

    bool operator==(const FileId &o) const { return known && o.known && volume == o.volume && index == o.index; }
};

// The entry itself, a link at the name included, not what it leads to.
FileId idOf(const std::wstring &path)
{
    FileId id;
    const HANDLE h
        = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(h, &info)) {
        id.volume = info.dwVolumeSerialNumber;
        id.index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        id.known = true;
    }
    ::CloseHandle(h);
    return id;
}

} // namespace

// Sharing is checked only against handles opened for data access: a handle opened for its
// attributes alone would not keep the folder from being renamed. Reading the folder's list
// is asked first; a folder that the user may only pass through is pinned by that right.
qintptr FolderHandle::open(const QByteArray &folder)
{
    const std::wstring path = WidePath(folder);
    for (const DWORD access : {FILE_LIST_DIRECTORY, FILE_TRAVERSE}) {
        // No FILE_SHARE_DELETE: while the pin is held, the folder cannot be renamed or
        // removed, so the path it was pinned at keeps naming it.
        const HANDLE h = ::CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return reinterpret_cast<qintptr>(h);
    }
    return FolderPin::Invalid;
}

void FolderHandle::close(qintptr handle)
{
    ::CloseHandle(handleOf(handle));
}

QByteArray FolderHandle::pathNow(qintptr handle)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(handleOf(handle), path.data(), DWORD(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            return ProgramPath(path);
        }
        path.resize(n);
    }
}

// Windows names no folder through a handle; the pinned folder cannot move, so its text names it.
QByteArray FolderHandle::pathThrough(qintptr)
{
    return {};
}

// Pinned first: from then on the folder's path cannot be given to another folder, so the entry
// named through the pinned folder's path is the one in it.
qintptr FolderHandle::openExecutableFolder(const QByteArray &folder, const QByteArray &name)
{
    const qintptr handle = FolderHandle::open(folder);
    if (handle == FolderPin::Invalid)
        return handle;
    QByteArray at = FolderHandle::pathNow(handle);
    if (at.isEmpty())
        at = folder;
    if (!at.endsWith('/'))
        at += '/';
    const FileId running = idOf(WidePath(ExecutablePath()));
    const FileId entry = idOf(WidePath(at + name));
    if (running == entry)
        return handle;
    FolderHandle::close(handle);
    return FolderPin::Invalid;
}
