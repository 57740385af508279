#pragma once
// Code page 1250 at the file boundary. Inside the program all text is Unicode.

#include <QByteArray>
#include <QString>

namespace kqz {

// A character that code page 1250 cannot hold becomes one "?", so fixed widths hold: one byte
// for every character, a character outside the Basic Multilingual Plane (two UTF-16 units)
// included.
QByteArray toCp1250(const QString &text, bool *lossless = nullptr);
// The same appended to `out`; true when nothing was lost.
bool appendCp1250(QByteArray &out, QStringView text);
QString fromCp1250(const QByteArray &bytes);
bool fitsCp1250(const QString &text);

// Text as the user sees it: letters with their marks composed (Unicode NFC), so that "S" with a
// combining caron is the "Š" that code page 1250 holds.
QString composed(const QString &text);

// The length to which `text` can be cut at most `size` UTF-16 units without parting the two
// halves of a surrogate pair.
qsizetype pairSafeLength(QStringView text, qsizetype size);

// Brings an edit's text to its composed form and within `size` units (none when size <= 0),
// keeping the cursor in place: what does not fit is taken off the text just before the cursor,
// where the typed or pasted text ends, and never half a pair.
void composeAndFit(QString &text, int &cursor, int size);

// The characters of `text` that code page 1250 cannot hold, each once and in their order, as a
// refusal names them: a character that shows on its own stands as itself, one that does not (a
// combining mark, a control or format character, a lone surrogate, an unusual blank) by its code
// point ("U+030C"), set apart by blanks. `allByCodePoint` names every one by its code point, for
// a message that is itself written in code page 1250.
QString unfitCharacters(const QString &text, bool allByCodePoint = false);

// Characters that would break a fixed-width line or a field: everything below U+0020, U+007F
// and the line and paragraph separators.
bool isControlChar(QChar ch);
bool hasControlChars(QStringView text);

} // namespace kqz
