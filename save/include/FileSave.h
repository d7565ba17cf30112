#pragma once

#include <QByteArray>

#include <exception>

class FolderPin;

// Why a save failed, and the file it was for: where its folder is now, then its name.
class SaveError : public std::exception
{
public:
    enum Kind { Create, Write };

    SaveError(Kind kind, QByteArray path) : FKind(kind), FPath(std::move(path)) {}

    Kind kind() const { return FKind; }
    QByteArray path() const { return FPath; }
    const char *what() const noexcept override { return FPath.constData(); }

private:
    Kind FKind;
    QByteArray FPath;
};

// Puts data into the file called name (bytes, as the file system names it) in the pinned
// folder, so that the file is either its old self or wholly the new data. The data go to a new
// file in the folder, are synced, and replace the old entry in one step; the folder is synced
// after it. A link, FIFO, socket or device at the name is replaced, never followed or opened.
// A replaced regular file keeps its owner, group, mode, extended attributes and access list
// where the runner may set them.
//
// One case is not whole-or-nothing: a folder that refuses new entries or their removal, with
// an existing regular file that the runner may write, gets that file rewritten in place.
//
// Throws SaveError: Create when the file cannot be created or put in place (an unpinned
// folder, an empty name, a directory or a read-only file at the name included), Write when
// writing or syncing fails. On any failure before the new file is in place the old file is
// untouched and no new entry remains in the folder.
void SaveFileAtomically(const FolderPin &folder, const QByteArray &name, const QByteArray &data);
