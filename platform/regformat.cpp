#include "regformat.h"

#include "registryinternal.h"

#include "codepage.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace kqz {

const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

// Replaces every surrogate without its partner by U+FFFD, so that a text reads back from the
// store exactly as it was held in memory.
QString withoutLoneSurrogates(QString s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            s[i] = QChar(QChar::ReplacementCharacter);
    }
    return s;
}

namespace {

// The text of an imported .reg file: UTF-16LE or UTF-8 after their byte-order marks, code page
// 1250 for REGEDIT4, and otherwise UTF-8 when the bytes are valid UTF-8, else code page 1250 (a
// version 5.00 file saved by an editor in the system's 8-bit code page). NUL bytes without a
// byte-order mark are an encoding we do not know (UTF-16 without its mark).
QString decodeRegText(const QByteArray &bytes, bool &unknownEncoding)
{
    unknownEncoding = false;
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return withoutLoneSurrogates(dec(bytes.mid(2)));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("REGEDIT4"))
        return fromCp1250(bytes);
    if (bytes.contains('\0')) {
        unknownEncoding = true;
        return QString();
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? fromCp1250(bytes) : text;
}

// What damage a line of the store's own file shows. The store writes only UTF-8, never a NUL
// byte, and ends every line with CR LF.
struct LineDamage {
    enum Kind { None, Nul, Invalid, Joined, Cut };
    Kind kind = None;
    qsizetype first = -1;            // the first and the last damaged byte of the line
    qsizetype last = -1;
};

// The length in bytes of the UTF-8 sequence that starts at p, or 0 when it is none (an overlong
// form, a surrogate, beyond U+10FFFF, a byte out of place, or cut by the end).
int utf8SequenceAt(const uchar *p, qsizetype left)
{
    const uchar b = p[0];
    if (b < 0x80)
        return 1;
    auto cont = [&](qsizetype i, uchar lo = 0x80, uchar hi = 0xBF) { return i < left && p[i] >= lo && p[i] <= hi; };
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        const uchar lo = b == 0xE0 ? 0xA0 : 0x80;
        const uchar hi = b == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const uchar lo = b == 0xF0 ? 0x90 : 0x80;
        const uchar hi = b == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// One line of the store's own file as text. A byte that is not part of valid UTF-8, or a NUL,
// is damage: it is read as U+FFFD and noted, so the line can be judged as a whole.
QString decodeStoreLine(QByteArrayView line, LineDamage &damage)
{
    const auto *p = reinterpret_cast<const uchar *>(line.data());
    const qsizetype n = line.size();
    QString out;
    out.reserve(n);
    qsizetype start = 0; // of the valid run not yet taken
    auto mark = [&](qsizetype i, LineDamage::Kind kind) {
        if (damage.kind != LineDamage::Nul)
            damage.kind = kind;
        if (damage.first < 0)
            damage.first = i;
        damage.last = i;
    };
    for (qsizetype i = 0; i < n;) {
        const int len = p[i] == 0 ? 0 : utf8SequenceAt(p + i, n - i);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(line.sliced(start, i - start));
        out += QChar(QChar::ReplacementCharacter);
        mark(i, p[i] == 0 ? LineDamage::Nul : LineDamage::Invalid);
        start = ++i;
    }
    out += QString::fromUtf8(line.sliced(start));
    return out;
}

// The same for a store that an editor saved again in UTF-16 (with its byte-order mark): a NUL
// or a surrogate without its partner is damage, and costs its line only. A byte lost or added
// puts the rest of the line out of step: its end is found where it lies (a line end is looked
// for at every byte, not every second one), so the line with the gap is lost and the next one
// reads in step again.
QStringList storeLinesUtf16(QByteArrayView all, bool bigEndian, QList<LineDamage> &damage)
{
    const qsizetype size = all.size();
    auto unitAt = [&](qsizetype b) {
        const uchar x = uchar(all[b]), y = uchar(all[b + 1]);
        return char16_t(bigEndian ? (x << 8 | y) : (y << 8 | x));
    };
    // the byte where the next line end starts, at either step; size when there is none
    auto lineEnd = [&](qsizetype from) {
        for (qsizetype b = from; b + 1 < size; ++b)
            if (unitAt(b) == u'\n')
                return b;
        return size;
    };
    QStringList lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype nl = lineEnd(from);
        const bool last = nl >= size;
        // the whole characters of the line, from its own first byte
        qsizetype units = (nl - from) / 2;
        const bool outOfStep = (nl - from) % 2 != 0;
        if (units > 0 && !outOfStep && unitAt(from + 2 * (units - 1)) == u'\r')
            --units;
        LineDamage d;
        if (outOfStep && !last) {
            d.kind = LineDamage::Invalid;
            d.first = from;
            d.last = nl;
        }
        QString line;
        line.reserve(units);
        for (qsizetype i = 0; i < units; ++i) {
            const qsizetype b = from + 2 * i;
            const char16_t c = unitAt(b);
            const bool paired = QChar::isHighSurrogate(c) ? i + 1 < units && QChar::isLowSurrogate(unitAt(b + 2))
                                                          : QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(unitAt(b - 2));
            if (c == 0 || (QChar::isSurrogate(c) && !paired)) {
                if (d.kind != LineDamage::Nul)
                    d.kind = c == 0 ? LineDamage::Nul : LineDamage::Invalid;
                if (d.first < 0 || b < d.first)
                    d.first = b;
                d.last = qMax(d.last, b + 1);
                line += QChar(QChar::ReplacementCharacter);
                continue;
            }
            line += QChar(c);
        }
        if (d.kind == LineDamage::None && line.contains(QLatin1Char('\r')))
            d.kind = LineDamage::Joined;
        // a last line without its end, or half a character at the end: what is left of a cut file
        if (last && d.kind == LineDamage::None && (!line.trimmed().isEmpty() || outOfStep))
            d.kind = LineDamage::Cut;
        lines << line;
        damage << d;
        if (last)
            break;
        from = nl + 2;
    }
    return lines;
}

// The lines of the store's own file, each decoded on its own: a damaged byte costs its line
// only, never the letters of the others.
QStringList storeLines(const QByteArray &bytes, QList<LineDamage> &damage)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return storeLinesUtf16(QByteArrayView(bytes).sliced(2), bytes.startsWith("\xFE"), damage);
    QByteArrayView all(bytes);
    if (all.startsWith("\xEF\xBB\xBF"))
        all = all.sliced(3);
    QStringList lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype nl = all.indexOf('\n', from);
        QByteArrayView line = all.sliced(from, (nl < 0 ? all.size() : nl) - from);
        if (line.endsWith('\r'))
            line.chop(1);
        LineDamage d;
        lines << decodeStoreLine(line, d);
        // the store writes a CR only before its LF: one inside a line is a line end that was lost
        if (d.kind == LineDamage::None && line.contains('\r'))
            d.kind = LineDamage::Joined;
        // The store ends every line: a last line without its end is what is left of a cut file.
        if (nl < 0 && d.kind == LineDamage::None && !lines.last().trimmed().isEmpty())
            d.kind = LineDamage::Cut;
        damage << d;
        if (nl < 0)
            break;
        from = nl + 1;
    }
    return lines;
}

bool parseQuoted(const QString &s, int &pos, QString &out)
{
    // s[pos] is the opening quote
    out.clear();
    ++pos;
    while (pos < s.size()) {
        QChar c = s[pos];
        if (c == QLatin1Char('\\')) {
            if (pos + 1 >= s.size())
                return false;
            QChar n = s[pos + 1];
            if (n == QLatin1Char('\\') || n == QLatin1Char('"'))
                out += n;
            else if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (n == QLatin1Char('r'))
                out += QLatin1Char('\r');
            else if (n == QLatin1Char('0'))
                out += QChar(0);
            else
                return false;
            pos += 2;
        } else if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        } else {
            out += c;
            ++pos;
        }
    }
    return false;
}

} // namespace

QString quote(const QString &s)
{
    QString r = QStringLiteral("\"");
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            r += QLatin1Char('\\');
        if (c == QLatin1Char('\n')) {
            r += QStringLiteral("\\n");
            continue;
        }
        if (c == QLatin1Char('\r')) {
            r += QStringLiteral("\\r");
            continue;
        }
        if (c.unicode() == 0) {
            r += QStringLiteral("\\0");
            continue;
        }
        r += c;
    }
    r += QLatin1Char('"');
    return r;
}

namespace {

bool parseHexBytes(const QString &text, QByteArray &out)
{
    out.clear();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    const QStringList parts = t.split(QLatin1Char(','));
    for (QString p : parts) {
        p = p.trimmed();
        // regedit writes every byte with two digits; one digit is a byte cut in half
        if (p.size() != 2)
            return false;
        bool ok = false;
        uint v = p.toUInt(&ok, 16);
        if (!ok)
            return false;
        out.append(char(v));
    }
    return true;
}

QString utf16Text(const QByteArray &b)
{
    QStringDecoder dec(QStringDecoder::Utf16LE);
    QString s = withoutLoneSurrogates(dec(b));
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

// Parses the data part of a value line ("..." / dword:... / hex(n):... / -).
bool parseData(const QString &data, bool unicodeFile, bool storeFile, RegValue &v, bool &isDelete, QString &why)
{
    isDelete = false;
    if (data == QLatin1String("-")) {
        isDelete = true;
        return true;
    }
    if (data.startsWith(QLatin1Char('"'))) {
        int pos = 0;
        QString s;
        if (!parseQuoted(data, pos, s) || pos != data.size()) {
            why = QStringLiteral("ni pravilno zapisan niz");
            return false;
        }
        v.type = RegType::String;
        v.rawType = 1;
        v.text = s;
        return true;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString h = data.mid(6);
        bool ok = false;
        const quint64 n = h.toULongLong(&ok, 16);
        // the store writes every dword with eight digits; fewer in its file are a number cut short
        if (!ok || h.size() > 8 || h.isEmpty() || (storeFile && h.size() != 8)) {
            why = QStringLiteral("ni pravilno zapisana vrednost dword");
            return false;
        }
        v.type = RegType::DWord;
        v.rawType = 4;
        v.number = n;
        return true;
    }
    if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
        int colon = data.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            why = QStringLiteral("ni pravilno zapisana šestnajstiška vrednost");
            return false;
        }
        const QString head = data.left(colon);
        int raw = 3;
        if (head.size() > 3) {
            if (!head.startsWith(QLatin1String("hex("), Qt::CaseInsensitive) || !head.endsWith(QLatin1Char(')'))) {
                why = QStringLiteral("ima nepravilen tip");
                return false;
            }
            bool ok = false;
            raw = head.mid(4, head.size() - 5).toInt(&ok, 16);
            if (!ok) {
                why = QStringLiteral("ima nepravilen tip");
                return false;
            }
        }
        QByteArray bytes;
        if (!parseHexBytes(data.mid(colon + 1), bytes)) {
            why = QStringLiteral("ima nepravilne šestnajstiške bajte");
            return false;
        }
        v.rawType = raw;
        if (unicodeFile && (raw == 1 || raw == 2 || raw == 7) && bytes.size() % 2 != 0) {
            // UTF-16 text in an odd number of bytes: its last character was cut off
            why = QStringLiteral("ima nepopolno besedilo");
            return false;
        }
        switch (raw) {
        case 1:
        case 2:
            v.type = raw == 1 ? RegType::String : RegType::ExpandString;
            v.text = unicodeFile ? utf16Text(bytes) : fromCp1250(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
            break;
        case 4:
            if (bytes.size() != 4) {
                why = QStringLiteral("nima štirih bajtov (dword)");
                return false;
            }
            v.type = RegType::DWord;
            v.number = quint8(bytes[0]) | quint32(quint8(bytes[1])) << 8 | quint32(quint8(bytes[2])) << 16 | quint32(quint8(bytes[3])) << 24;
            break;
        case 7: {
            v.type = RegType::MultiString;
            QString all = unicodeFile ? withoutLoneSurrogates(QStringDecoder(QStringDecoder::Utf16LE)(bytes)) : fromCp1250(bytes);
            QStringList parts = all.split(QChar(0));
            while (!parts.isEmpty() && parts.last().isEmpty())
                parts.removeLast();
            v.strings = parts;
            break;
        }
        case 11:
            if (bytes.size() != 8) {
                why = QStringLiteral("nima osmih bajtov (qword)");
                return false;
            }
            v.type = RegType::QWord;
            v.number = 0;
            for (int i = 7; i >= 0; --i)
                v.number = (v.number << 8) | quint8(bytes[i]);
            break;
        default:
            v.type = raw == 3 ? RegType::Binary : RegType::None;
            v.bytes = bytes;
        }
        return true;
    }
    why = QStringLiteral("ima neznan tip");
    return false;
}

} // namespace

QString normaliseKeyPath(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && (parts.first().compare(kRoot, Qt::CaseInsensitive) == 0 ||
                             parts.first().compare(QLatin1String("HKCU"), Qt::CaseInsensitive) == 0))
        parts.removeFirst();
    return parts.join(QLatin1Char('\\'));
}

namespace {

// A line that goes on a hex value: bytes and commas, perhaps ending in ",\". Whether the bytes
// are well formed is checked when the whole value is read.
bool isHexContinuation(const QString &trimmed)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f][0-9A-Fa-f,\\s]*(\\\\)?$"));
    return re.match(trimmed).hasMatch();
}

// The name of a value line, for messages; empty for the default value or a line without one.
QString valueNameOf(const QString &trimmed)
{
    int pos = 0;
    QString name;
    if (trimmed.startsWith(QLatin1Char('"')) && parseQuoted(trimmed, pos, name))
        return name;
    return QString();
}

} // namespace

namespace {

// A value line ("name"=data or @=data) as its step; false with the reason (for "vrstica N: ")
// when it is none. headOk tells whether the name and the "=" were read.
bool parseValueLine(const QString &t, bool unicodeFile, bool storeFile, RegValue &v, bool &isDelete, QString &problem, bool &headOk)
{
    headOk = false;
    QString name;
    int pos = 0;
    if (t.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else if (t.startsWith(QLatin1Char('"'))) {
        if (!parseQuoted(t, pos, name)) {
            problem = QStringLiteral("nepravilno ime vrednosti");
            return false;
        }
    } else {
        problem = QStringLiteral("neprepoznana vrstica");
        return false;
    }
    while (pos < t.size() && t[pos].isSpace())
        ++pos;
    if (pos >= t.size() || t[pos] != QLatin1Char('=')) {
        problem = QStringLiteral("manjka znak \"=\"");
        return false;
    }
    headOk = true;
    v = RegValue();
    v.name = name;
    QString why;
    if (!parseData(t.mid(pos + 1).trimmed(), unicodeFile, storeFile, v, isDelete, why)) {
        problem = why;
        return false;
    }
    return true;
}

// A line break and the shortest key line the store writes ("\n[HKEY_CURRENT_USER\X]\r\n"):
// damage that spans fewer bytes cannot have hidden a key line.
constexpr qsizetype kShortestHiddenKeyLine = 24;

// Whether a damaged line of the store's file is one value line that lost bytes inside it,
// rather than what is left of lines run together (a zeroed block, a lost line end), which may
// have held a key line. Only the first keeps the key of the lines around it.
bool damageWithinOneValueLine(const QString &line, const LineDamage &d, bool unicodeFile)
{
    if (d.kind == LineDamage::Cut || d.kind == LineDamage::Joined || d.last - d.first + 1 >= kShortestHiddenKeyLine)
        return false;
    if (line.contains(QLatin1Char('\r')))
        return false;
    RegValue v;
    bool isDelete = false;
    bool headOk = false;
    QString problem;
    return parseValueLine(line.trimmed(), unicodeFile, true, v, isDelete, problem, headOk);
}

QString damageText(const LineDamage &d)
{
    switch (d.kind) {
    case LineDamage::Nul:
        return QStringLiteral("poškodovana vrstica (ničelni bajti)");
    case LineDamage::Invalid:
        return QStringLiteral("poškodovana vrstica (neveljavni bajti)");
    case LineDamage::Joined:
        return QStringLiteral("poškodovana vrstica (manjka konec vrstice)");
    case LineDamage::Cut:
        return QStringLiteral("nedokončana vrstica (datoteka se konča sredi vrstice)");
    case LineDamage::None:
        break;
    }
    return QString();
}

} // namespace

RegParseResult parseRegFile(const QByteArray &bytes, bool storeFile)
{
    RegParseResult res;
    if (bytes.trimmed().isEmpty()) {
        res.fault = RegFileFault::Empty;
        res.problems << QStringLiteral("datoteka je prazna");
        return res;
    }
    QStringList lines;
    QList<LineDamage> damage; // the store's own file only
    if (storeFile) {
        lines = storeLines(bytes, damage);
    } else {
        bool unknownEncoding = false;
        const QString text = decodeRegText(bytes, unknownEncoding);
        if (unknownEncoding) {
            res.fault = RegFileFault::UnknownEncoding;
            res.problems << QStringLiteral("datoteka ni zapisana v znanem kodiranju (na primer UTF-16 brez oznake BOM)");
            return res;
        }
        lines = text.split(QLatin1Char('\n'));
        for (QString &l : lines)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
        damage.resize(lines.size());
    }

    int i = 0;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    bool unicodeFile = true;
    if (i < lines.size() && damage[i].kind == LineDamage::None) {
        const QString h = lines[i].trimmed();
        if (h == QLatin1String("REGEDIT4")) {
            res.headerOk = true;
            unicodeFile = false;
        } else if (h == QLatin1String("Windows Registry Editor Version 5.00")) {
            res.headerOk = true;
        }
    }

    QString currentKey;
    bool haveKey = false;
    bool keyDeleted = false;
    // The damaged line after which the key of the values is not known, until the next key line.
    int keyLostAt = 0;
    // In the store's own file every line that cannot be read is damage, and damage may have
    // taken a key line with it.
    // What a line that is not read still shows is kept, with its key when that is known.
    auto keepLost = [&](int lineNo, const QString &text) {
        if (storeFile)
            res.lost.append({lineNo, text.trimmed().left(4096), haveKey ? currentKey : QString()});
    };
    auto loseKey = [&](int lineNo) {
        if (!storeFile)
            return;
        haveKey = false;
        currentKey = QString();
        keyLostAt = lineNo;
    };

    if (!res.headerOk) {
        res.fault = RegFileFault::NoHeader;
        res.problems << QStringLiteral("vrstica %1: to ni datoteka registra (manjka glava \"REGEDIT4\" ali \"Windows Registry Editor "
                                       "Version 5.00\")")
                            .arg(i + 1);
        if (!storeFile)
            return res;
        // a damaged header line is not read again as a line of its own
        if (i < lines.size() && !lines[i].trimmed().startsWith(QLatin1Char('[')) && !lines[i].trimmed().startsWith(QLatin1Char('"')) &&
            !lines[i].trimmed().startsWith(QLatin1Char('@'))) {
            loseKey(i + 1);
            ++i;
        }
    } else {
        ++i;
    }

    for (; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i];
        if (damage[i].kind != LineDamage::None) {
            res.problems << QStringLiteral("vrstica %1: ").arg(lineNo) + damageText(damage[i]);
            const bool within = damageWithinOneValueLine(line, damage[i], unicodeFile);
            if (!within)
                loseKey(lineNo);
            keepLost(lineNo, line);
            continue;
        }
        const QString first = line.trimmed();
        bool toTheEnd = false; // the value runs into the last line of the file
        if (first.endsWith(QLatin1Char('\\')) && !first.startsWith(QLatin1Char('[')) && first.contains(QLatin1String("=hex"), Qt::CaseInsensitive)) {
            // A hex value goes on over the next lines; one that the file does not finish is left out.
            bool unfinished = false;
            line = first;
            while (line.endsWith(QLatin1Char('\\'))) {
                line.chop(1);
                const QString next = i + 1 < lines.size() && damage[i + 1].kind == LineDamage::None ? lines[i + 1].trimmed() : QString();
                if (!isHexContinuation(next)) {
                    unfinished = true;
                    break;
                }
                line += next;
                ++i;
                toTheEnd = i + 1 >= lines.size() || (i + 2 == lines.size() && lines[i + 1].isEmpty());
            }
            if (unfinished) {
                res.problems << QStringLiteral("vrstica %1: vrednost \"%2\" je nedokončana (datoteka se konča sredi vrednosti)")
                                    .arg(lineNo)
                                    .arg(valueNameOf(first));
                loseKey(lineNo);
                continue;
            }
        }
        const QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(QLatin1Char(';'))) {
            // The store writes no comments: in its file this is a key or value line whose first
            // byte was damaged.
            if (storeFile) {
                res.problems << QStringLiteral("vrstica %1: neprepoznana vrstica").arg(lineNo);
                loseKey(lineNo);
            }
            continue;
        }
        if (t.startsWith(QLatin1Char('['))) {
            haveKey = false;
            currentKey = QString();
            keyLostAt = 0;
            if (!t.endsWith(QLatin1Char(']'))) {
                res.problems << QStringLiteral("vrstica %1: nepravilna vrstica ključa").arg(lineNo);
                loseKey(lineNo);
                continue;
            }
            QString k = t.mid(1, t.size() - 2);
            // a key line has no escapes: a NUL or a CR in it is damage, and the store could not
            // write it back
            if (k.contains(QChar(0)) || k.contains(QLatin1Char('\r'))) {
                res.problems << QStringLiteral("vrstica %1: nepravilna vrstica ključa").arg(lineNo);
                loseKey(lineNo);
                continue;
            }
            bool del = k.startsWith(QLatin1Char('-'));
            if (del)
                k = k.mid(1);
            const QStringList parts = k.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
            if (parts.isEmpty() || parts.first().compare(kRoot, Qt::CaseInsensitive) != 0) {
                res.problems << QStringLiteral("vrstica %1: ključ %2 ni pod HKEY_CURRENT_USER").arg(lineNo).arg(k.left(200));
                continue;
            }
            if (parts.size() - 1 > kMaxKeyDepth) {
                res.problems << QStringLiteral("vrstica %1: ključ je vgnezden globlje od %2 ravni").arg(lineNo).arg(kMaxKeyDepth);
                continue;
            }
            RegOperation op;
            op.kind = del ? RegOperation::DeleteKey : RegOperation::CreateKey;
            op.line = lineNo;
            op.key = normaliseKeyPath(k);
            res.operations << op;
            currentKey = op.key;
            haveKey = true;
            keyDeleted = del;
            continue;
        }
        RegValue v;
        bool isDelete = false;
        bool headOk = false;
        QString why;
        const bool parsed = parseValueLine(t, unicodeFile, storeFile, v, isDelete, why, headOk);
        if (!headOk) {
            res.problems << QStringLiteral("vrstica %1: ").arg(lineNo) + why;
            loseKey(lineNo);
            continue;
        }
        if (!haveKey) {
            keepLost(lineNo, t);
            if (keyLostAt > 0)
                res.problems << QStringLiteral("vrstica %1: vrednost \"%2\" ni prebrana, ker za poškodovano vrstico %3 ni znano, v katerem ključu je")
                                    .arg(lineNo)
                                    .arg(v.name)
                                    .arg(keyLostAt);
            else
                res.problems << QStringLiteral("vrstica %1: vrednost zunaj sprejetega ključa").arg(lineNo);
            continue;
        }
        if (keyDeleted) {
            res.problems << QStringLiteral("vrstica %1: vrednost izbrisanega ključa").arg(lineNo);
            continue;
        }
        if (!parsed) {
            if (toTheEnd)
                why = QStringLiteral("je nedokončana (datoteka se konča sredi vrednosti)");
            res.problems << QStringLiteral("vrstica %1: vrednost \"%2\" %3").arg(lineNo).arg(v.name, why);
            keepLost(lineNo, t);
            loseKey(lineNo);
            continue;
        }
        RegOperation op;
        op.kind = isDelete ? RegOperation::DeleteValue : RegOperation::SetValue;
        op.line = lineNo;
        op.key = currentKey;
        op.value = v;
        res.operations << op;
    }
    return res;
}

} // namespace kqz
