/*
 * Converts between Unicode text and code page 1250 bytes, one byte per character, through a
 * 256-entry decode table built once with iconv and a reverse table derived from it for encoding.
 * Encoding writes "?" for anything unmapped and counts a surrogate pair as one character, while
 * decoding maps each byte straight through the table. Alongside these sit NFC composition that
 * trims text to a unit limit while keeping the cursor in place, a listing of the characters the
 * code page cannot hold, and control-character checks.
 */
#include "codepage.h"

#include <QList>

#include <algorithm>
#include <array>
#include <iconv.h>


namespace kqz {

namespace {

// The 256 code points of code page 1250, built once through iconv; an unmapped byte is U+FFFD.
const std::array<char16_t, 256> &decodeTable()
{
    static std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        iconv_t cd = iconv_open("UTF-16LE", "CP1250");
        for (int b = 0; b < 256; ++b) {
            t[b] = 0xFFFD;
            // Without the converter only ASCII bytes decode, to themselves; every other byte stays
            // U+FFFD.
            if (cd == iconv_t(-1)) {
                if (b < 128)
                    t[b] = char16_t(b);
                continue;
            }
            char in = char(b);
            char out[4];
            char *pin = &in;
            char *pout = out;
            size_t inLeft = 1, outLeft = sizeof out;
            // Resets the conversion state before each byte, so a failed byte leaves nothing behind
            // for the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Only a result of exactly one UTF-16 unit counts: two of the four output bytes used,
            // read little-endian.
            if (iconv(cd, &pin, &inLeft, &pout, &outLeft) != size_t(-1) && outLeft == 2)
                t[b] = char16_t(quint8(out[0]) | (quint8(out[1]) << 8));
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
        return t;
    }();
    return table;
}

int encodeChar(char16_t c)
{
    // ASCII bypasses the table, so bytes 0x00–0x7F encode even when iconv could not be opened.
    if (c < 0x80)
        return c;
    // Indexed by UTF-16 unit, -1 where no byte decodes to it; allocated once and kept for the
    // program's life. When two bytes decode to the same unit, the higher byte wins.
    static std::array<int, 0x10000> *rev = [] {
        auto *r = new std::array<int, 0x10000>();
        r->fill(-1);
        const auto &t = decodeTable();
        for (int b = 0; b < 256; ++b)
            if (t[b] != 0xFFFD)
                (*r)[t[b]] = b;
        return r;
    }();
    return (*rev)[c];
}

} // namespace

bool appendCp1250(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    // One byte per UTF-16 unit is the most ever needed; the later resize trims the extra, e.g. "a"
    // plus one pair is 3 units but only 2 bytes.
    out.resize(at + text.size());
    char *p = out.data() + at;
    bool all = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        const int b = encodeChar(ch.unicode());
        if (b >= 0) {
            *p++ = char(b);
            continue;
        }
        // One character is one position, also outside the Basic Multilingual Plane, where it
        // takes two UTF-16 units.
        if (ch.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        *p++ = '?';
        all = false;
    }
    out.resize(p - out.data());
    return all;
}

QByteArray toCp1250(const QString &text, bool *lossless)
{
    QByteArray out;
    const bool all = appendCp1250(out, text);
    if (lossless)
        *lossless = all;
    return out;
}

QString fromCp1250(const QByteArray &bytes)
{
    const auto &t = decodeTable();
    // Empty input yields an empty string; otherwise there is one QChar per byte.
    if (bytes.isEmpty()) {
        QString s;
        s.reserve(0);
        return s;
    }
    QString s(bytes.size(), Qt::Uninitialized);
    QChar *out = s.data();
    for (char c : bytes)
        *out++ = QChar(t[quint8(c)]);
    return s;
}

bool fitsCp1250(const QString &text)
{
    // Checks each UTF-16 unit on its own, so a surrogate pair fails at its first half.
    for (QChar ch : text)
        if (encodeChar(ch.unicode()) < 0)
            return false;
    return true;
}

QString composed(const QString &text) { return text.normalized(QString::NormalizationForm_C); }

qsizetype pairSafeLength(QStringView text, qsizetype size)
{
    if (size <= 0)
        return 0;
    if (size >= text.size())
        return text.size();
    // Example: with units 2 and 3 forming a pair, a size of 3 gives 2.
    return text.at(size - 1).isHighSurrogate() && text.at(size).isLowSurrogate() ? size - 1 : size;
}

void composeAndFit(QString &text, int &cursor, int size)
{
    cursor = std::clamp(cursor, 0, int(text.size()));
    QString all = composed(text);
    // When composition changes the length, the cursor's place is found by composing the text
    // before it: "S", combining caron, "x" with cursor 2 becomes "Šx" with cursor 1.
    int at = all.size() == text.size() ? cursor : std::min(int(composed(text.left(cursor)).size()), int(all.size()));
    if (at > 0 && at < all.size() && all.at(at - 1).isHighSurrogate() && all.at(at).isLowSurrogate())
        --at;   // a cursor never stands inside a pair
    if (size > 0 && all.size() > size) {
        // The excess is taken from just before the cursor: 12 units, size 10, cursor 5 gives from
        // 3, removing units 3 and 4.
        int from = at - int(all.size() - size);
        if (from < 0) {
            // more than what stands before the cursor: the end goes
            all.truncate(pairSafeLength(all, size));
            at = std::min(at, int(all.size()));
        } else {
            if (from > 0 && all.at(from - 1).isHighSurrogate() && all.at(from).isLowSurrogate())
                --from;
            all.remove(from, at - from);
            at = from;
        }
        // what stood on either side of the cut may compose now
        const QString again = composed(all);
        // The cursor is remapped only when recomposing the joined text changed its length.
        if (again.size() != all.size())
            at = std::min(int(composed(all.left(at)).size()), int(again.size()));
        all = again;
    }
    text = all;
    cursor = at;
}

namespace {

// Whether a character outside the code page can be shown as itself in a message.
bool showsOnItsOwn(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

} // namespace

QString unfitCharacters(const QString &text, bool allByCodePoint)
{
    QString out;
    QList<char32_t> seen;
    // A blank goes between two entries only when either one is a code point name, so plain
    // characters run together.
    bool lastByCodePoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (encodeChar(ch.unicode()) >= 0)
            continue;
        char32_t c = ch.unicode();
        QString shown(ch);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ch, text.at(i + 1));
            shown += text.at(++i);
        }
        // Duplicates are matched by full code point, so a pair seen twice is listed once.
        if (seen.contains(c))
            continue;
        seen << c;
        const bool byCodePoint = allByCodePoint || !showsOnItsOwn(c);
        if (byCodePoint)
            shown = QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
        if (!out.isEmpty() && (byCodePoint || lastByCodePoint))
            out += QLatin1Char(' ');
        out += shown;
        lastByCodePoint = byCodePoint;
    }
    return out;
}

bool isControlChar(QChar ch)
{
    const char16_t u = ch.unicode();
    // Tab, line feed and carriage return all count, since they lie below U+0020.
    return u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029;
}

bool hasControlChars(QStringView text)
{
    for (QChar ch : text)
        if (isControlChar(ch))
            return true;
    return false;
}

} // namespace kqz
