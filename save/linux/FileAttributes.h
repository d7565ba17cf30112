#pragma once

class QByteArray;
struct stat;

// Gives the file open as to the owner, group, mode and extended attributes (a POSIX ACL
// included) of the entry name in the folder dir, whose status is old, wherever the runner may
// set them; what may not be set is left behind.
void KeepFileAttributes(int dir, const QByteArray &name, const struct stat &old, int to);
