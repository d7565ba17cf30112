#pragma once

class QMetaProperty;
class QVariant;
class QXmlStreamReader;

// Reads the value element that the reader stands on (rect, string, bool, number, set, enum,
// font or stringlist, as Qt Designer writes them) for property p, up to the element's end.
// Returns an invalid QVariant for a value type it does not know, having skipped it; throws
// EReadError for a value it cannot take.
QVariant ReadValue(QXmlStreamReader &xml, const QMetaProperty &p);
