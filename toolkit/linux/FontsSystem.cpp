#include "FontsSystem.h"

#include <QString>

// No Linux desktop has the classic face: the carried faces stand in everywhere.
QString SystemClassicTwin()
{
    return QString();
}
