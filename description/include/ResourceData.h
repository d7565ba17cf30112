#pragma once

class QByteArray;
class QResource;

// The bytes of a valid resource: read in place where it is stored as it is, inflated where it
// is stored compressed.
QByteArray ResourceData(const QResource &resource);
