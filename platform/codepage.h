#pragma once
// Code page 1250 at the file boundary. Inside the program all text is Unicode.

#include <QByteArray>
#include <QString>

namespace kqz {

// A character that code page 1250 cannot hold becomes "?", so fixed widths hold.
QByteArray toCp1250(const QString &text, bool *lossless = nullptr);
// The same appended to `out`, one byte for every UTF-16 unit of the text; true when nothing
// was lost.
bool appendCp1250(QByteArray &out, QStringView text);
QString fromCp1250(const QByteArray &bytes);
bool fitsCp1250(const QString &text);

// Characters that would break a fixed-width line or a field: everything below U+0020, U+007F
// and the line and paragraph separators.
bool isControlChar(QChar ch);
bool hasControlChars(QStringView text);
// The same for bytes of code page 1250 (below 0x20 and 0x7F).
bool hasControlBytes(QByteArrayView bytes);

} // namespace kqz
