#pragma once

#include <QtGlobal>

class QByteArray;

// The system's side of FolderPin (linux/FolderPin.cpp, windows/FolderPin.cpp): the calls that
// open, check, name and close a folder's handle. What the pin does with them is FolderPin.cpp's.
namespace FolderHandle {

// A handle of the folder (text ending with its separator, not empty), or FolderPin::Invalid.
qintptr open(const QByteArray &folder);
void close(qintptr handle);
// Where the folder is now, as the system names it; empty where it does not tell.
QByteArray pathNow(qintptr handle);
// A path that names the folder through its handle, for what takes paths only; empty where the
// system has none.
QByteArray pathThrough(qintptr handle);
// A handle of the folder that holds the running executable, by its text (ending with its
// separator) and the executable's name in it; FolderPin::Invalid unless that entry of the
// folder opened is the running executable itself. On Linux also Invalid where the executable
// has no name left, or where a link lies anywhere on the folder's path.
qintptr openExecutableFolder(const QByteArray &folder, const QByteArray &name);

} // namespace FolderHandle
