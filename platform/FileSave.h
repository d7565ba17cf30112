#pragma once

class QByteArray;

// Puts data into the file at path (bytes, as the file system names it) so that the file is
// either its old self or wholly the new data. Everything happens relative to a handle of the
// path's folder: the data goes to a new file there, is synced, and replaces the old entry in
// one rename; the folder is synced after it. A link, FIFO, socket or device at the name is
// replaced, never followed or opened. A replaced regular file's owner, group, mode and
// extended attributes pass to the new one where the runner may set them.
//
// One case is not whole-or-nothing: a folder that refuses new entries or their removal, with
// an existing regular file that the runner may write, gets that file rewritten in place.
//
// Throws EFCreateError (with the path in the message) when the file cannot be created or put
// in place, a folder-less path and a read-only file included, and EWriteError when writing or
// syncing fails. On any failure before the rename the old file is untouched and no new entry
// remains in the folder.
void SaveFileAtomically(const QByteArray &path, const QByteArray &data);
