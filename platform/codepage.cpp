#include "codepage.h"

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
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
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
    if (c < 0x80)
        return c;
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
    out.resize(at + text.size());
    char *p = out.data() + at;
    bool all = true;
    for (QChar ch : text) {
        const int b = encodeChar(ch.unicode());
        if (b < 0) {
            *p++ = '?';
            all = false;
        } else {
            *p++ = char(b);
        }
    }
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
    for (QChar ch : text)
        if (encodeChar(ch.unicode()) < 0)
            return false;
    return true;
}

bool isControlChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029;
}

bool hasControlChars(QStringView text)
{
    for (QChar ch : text)
        if (isControlChar(ch))
            return true;
    return false;
}

bool hasControlBytes(QByteArrayView bytes)
{
    for (char c : bytes)
        if (quint8(c) < 0x20 || quint8(c) == 0x7F)
            return true;
    return false;
}

} // namespace kqz
