#include "FileSave.h"

#include "FolderPin.h"
#include "TemporaryName.h"
#include "VirtualStore.h"
#include "WidePath.h"

#include <QByteArray>

#include <windows.h>

#include <algorithm>
#include <optional>

namespace {

struct Target
{
    const FolderPin &pin;
    const QByteArray &name;

    // The error names the folder where it is now.
    [[noreturn]] void fail(SaveError::Kind kind) const { throw SaveError(kind, pin.currentFolder() + name); }
};

// A fresh file in the folder that nobody else may open while it is written.
HANDLE createNew(const QByteArray &folder, const QByteArray &name, std::wstring *path)
{
    for (int tries = 0; tries < 100; ++tries) {
        *path = WidePath(folder + TemporaryName(name) + ".tmp");
        const HANDLE h
            = ::CreateFileW(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return h;
    }
    return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE file, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const DWORD chunk = DWORD(std::min<qsizetype>(data.size() - done, 1 << 20));
        DWORD written = 0;
        if (!::WriteFile(file, data.constData() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return ::FlushFileBuffers(file) != 0;
}

} // namespace

void SaveFileAtomically(const FolderPin &folder, const QByteArray &name, const QByteArray &data)
{
    const Target target{folder, name};
    // Never the current directory, never a path below the folder, and no stream of a file
    // (name:stream).
    if (!folder.isPinned() || name.isEmpty() || name.contains('/') || name.contains('\\') || name.contains(':'))
        target.fail(SaveError::Create);

    // In a folder that Windows virtualizes for old programs, the list goes where the game
    // reads it: the user's virtual store, pinned and saved into as any folder. Errors name the
    // folder beside the executable all the same.
    const std::optional<FolderPin> store = VirtualStoreFor(folder.currentFolder(), name);
    if (store && !store->isPinned())
        target.fail(SaveError::Create);
    // The pinned folder cannot be renamed or removed, so its path names it until the end.
    const QByteArray dir = (store ? *store : folder).currentFolder();
    const std::wstring path = WidePath(dir + name);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // A read-only file stays as it is, whoever runs the tool: an administrator's rights would
    // let the replace through.
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        target.fail(SaveError::Create);

    std::wstring tmp;
    const HANDLE file = createNew(dir, name, &tmp);
    if (file == INVALID_HANDLE_VALUE)
        target.fail(SaveError::Create);
    const bool written = writeAll(file, data);
    ::CloseHandle(file);
    if (!written) {
        ::DeleteFileW(tmp.c_str());
        target.fail(SaveError::Write);
    }

    // ReplaceFileW gives the new file the old one's attributes, owner and access list. A link
    // at the name is replaced as an entry, never followed.
    const bool link = exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    bool placed;
    if (exists && !link)
        placed = ::ReplaceFileW(path.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    else
        placed
            = ::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH | (link ? MOVEFILE_REPLACE_EXISTING : 0));
    // Without a backup name, a failed replace leaves the old file where it was.
    if (!placed) {
        ::DeleteFileW(tmp.c_str());
        target.fail(SaveError::Create);
    }
}
