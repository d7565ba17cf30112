#pragma once

class QByteArray;

// The path that a link in /proc (/proc/self/exe, /proc/self/fd/N) names, bytes as they are;
// for an object that has lost its name, the path it had. Empty when the system does not tell
// or names no path (a pipe, a socket).
QByteArray ProcLinkPath(const QByteArray &link);
