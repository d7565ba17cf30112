#pragma once

class QByteArray;

// A fresh name beside name for the new file of a save: name, a dot and six random letters or
// digits. Whoever makes a file under it must still check that the name was free.
QByteArray TemporaryName(const QByteArray &name);
