#pragma once

#include <QByteArray>
#include <QtEndian>

// The stored form of a window description, as the build writes it from Qt Designer's form
// and the program reads it at start. All integers are little-endian.
//
//   stream    := signature version component tabstops
//   signature := "ULKF"                  version := u8 (Version)
//   component := string(class) string(name) item* End
//   item      := Property string(name) value  |  Child component
//   value     := u8 kind, then by kind:
//                Integer i32 | Boolean u8 (0 or 1) | String, Set, Enum string |
//                Rect i32 x, y, width, height | Font u8 fields, then what they name in that
//                order: string(family), i32 point size, u8 bold, u8 italic |
//                StringList u32 count, string* | Picture u32 count, bytes
//   tabstops  := u32 count, string(control name)*
//   string    := u32 byte count, UTF-8 bytes
//
// A picture value is the picture data as windows store it: the kind's name preceded by its
// length byte, the byte count as a 32-bit integer, then the picture file (JpegPicture).

namespace FormStream {

constexpr char Signature[] = {'U', 'L', 'K', 'F'};
constexpr unsigned char Version = 1;

enum Item : unsigned char { End = 0, Property = 1, Child = 2 };

enum Kind : unsigned char {
    Integer = 1,
    Boolean = 2,
    String = 3,
    Set = 4,
    Enum = 5,
    Rect = 6,
    Font = 7,
    StringList = 8,
    Picture = 9,
};

enum FontField : unsigned char { Family = 1, PointSize = 2, Bold = 4, Italic = 8 };

// Controls nest no deeper than this.
constexpr int MaxDepth = 16;

// The one picture kind.
constexpr char JpegKind[] = "TJPEGImage";

// The picture data that hold a JPEG file.
inline QByteArray JpegPicture(const QByteArray &file)
{
    QByteArray data(1, char(sizeof JpegKind - 1));
    data.append(JpegKind, sizeof JpegKind - 1);
    char count[4];
    qToLittleEndian(quint32(file.size()), count);
    return data.append(count, 4).append(file);
}

} // namespace FormStream
