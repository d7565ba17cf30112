/*
 * Draws six characters independently from 62; the - 1 keeps the string's terminating zero out of
 * the draw.
 */
#include "TemporaryName.h"

#include <QByteArray>
#include <QRandomGenerator>

QByteArray TemporaryName(const QByteArray &name)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tmp = name + '.';
    for (int i = 0; i < 6; ++i)
        tmp += digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))];
    return tmp;
}
