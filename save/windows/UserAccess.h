#pragma once

class QByteArray;

// Whether the user's token is granted access (FILE_ADD_FILE, FILE_WRITE_DATA, ...) to the file
// or folder at path by its access list: what the user may do there, whatever the token's
// elevation. True where the system does not tell, so that the attempt itself decides.
bool UserMay(const QByteArray &path, unsigned long access);
