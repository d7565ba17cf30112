/*
 * Gives a resource's bytes, a plain one's as an uncopied view that holds only while the resource
 * stays registered.
 */
#include "ResourceData.h"

#include <QByteArray>
#include <QResource>

QByteArray ResourceData(const QResource &resource)
{
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
}
