#pragma once

#include <QByteArray>

// Holds a folder by a handle from the moment it is made: a save to a path in that folder (the
// folder's text exactly as given here) goes to the folder that the handle names, wherever it
// is by then. A rename of the folder's path, or a link put in its place, changes nothing; a
// moved folder is still written; a removed one fails. While several pins name the same text,
// the newest one counts.
class FolderPin
{
public:
    // folder ends with its separator. With mustHold, the folder is pinned only if the entry of
    // that name in it is the running executable itself (when the executable still has a name
    // at all); a failed pin makes every save to the folder fail.
    explicit FolderPin(const QByteArray &folder, const QByteArray &mustHold = QByteArray());
    ~FolderPin();
    FolderPin(const FolderPin &) = delete;
    FolderPin &operator=(const FolderPin &) = delete;

    bool Pinned() const { return FHandle >= 0; }
    // An O_PATH handle of the folder, or -1.
    int Handle() const { return FHandle; }
    QByteArray Folder() const { return FFolder; }
    // Where the folder is now, ending with its separator; its text at pinning when the system
    // does not tell.
    QByteArray CurrentFolder() const;

    // The newest pin whose folder text is folder, or nullptr.
    static const FolderPin *Find(const QByteArray &folder);

private:
    QByteArray FFolder;
    int FHandle = -1;
};
