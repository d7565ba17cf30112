#pragma once

#include <QByteArray>

// A folder held by a handle from the moment the pin is made: what is saved through the pin
// goes to the folder that the handle names, wherever it is by then. A rename of the folder's
// path, or a link put in its place, changes nothing; a moved folder is still written; a
// removed one fails.
class FolderPin
{
public:
    // folder ends with its separator. A folder that cannot be opened is not pinned, and every
    // save through the pin fails.
    explicit FolderPin(const QByteArray &folder);
    // The folder of the running executable, whose path is exe: pinned only if the entry of
    // the executable's name in it is the running executable itself. On Linux an executable
    // that has lost its name has no folder, and no link on the folder's path is followed: a
    // folder that another user could put at that path is never taken for it.
    static FolderPin ofRunningExecutable(const QByteArray &exe);

    FolderPin(FolderPin &&other) noexcept;
    FolderPin &operator=(FolderPin &&other) noexcept;
    ~FolderPin();

    bool isPinned() const { return FHandle != Invalid; }
    // Where the folder is now, ending with its separator; its text at pinning when the system
    // does not tell.
    QByteArray currentFolder() const;
    // A path, ending with its separator, that names the pinned folder wherever it is, for what
    // takes paths only (Qt's plugin folders); the folder's text when it is not pinned.
    QByteArray pathThroughHandle() const;
    // The system's handle of the folder (a file descriptor, or a Windows HANDLE), or Invalid.
    qintptr handle() const { return FHandle; }

    static constexpr qintptr Invalid = -1;

private:
    FolderPin() = default;

    QByteArray FFolder;
    qintptr FHandle = Invalid;
};
