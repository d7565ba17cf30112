#pragma once

class QByteArray;
class QString;

// Puts data into fileName so that the file is either its old self or wholly the new data:
// the data goes to a temporary file in the same folder, is synced, and replaces the old file
// in one rename; the folder is synced after it.
//
// Throws EFCreateError (with fileName in the message) when the file cannot be created or put
// in place, and EWriteError when writing, flushing or syncing fails. On any failure the old
// file is untouched and no temporary file remains.
void SaveFileAtomically(const QString &fileName, const QByteArray &data);
