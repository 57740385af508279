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

// The text of a .reg file: UTF-16LE or UTF-8 after their byte-order marks, code page 1250 for
// REGEDIT4, and otherwise UTF-8 when the bytes are valid UTF-8, else code page 1250 (a version
// 5.00 file saved by an editor in the system's 8-bit code page). NUL bytes without a byte-order
// mark are an encoding we do not know (UTF-16 without its mark), except in the store's own file,
// which is never written in UTF-16: there they are damage, and the lines around them are read.
QString decodeRegText(const QByteArray &bytes, bool storeFile, bool &unknownEncoding)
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
    if (bytes.contains('\0') && !storeFile) {
        unknownEncoding = true;
        return QString();
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? fromCp1250(bytes) : text;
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
bool parseData(const QString &data, bool unicodeFile, RegValue &v, bool &isDelete, QString &why)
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
        if (!ok || h.size() > 8 || h.isEmpty()) {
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

RegParseResult parseRegFile(const QByteArray &bytes, bool storeFile)
{
    RegParseResult res;
    if (bytes.trimmed().isEmpty()) {
        res.fault = RegFileFault::Empty;
        res.problems << QStringLiteral("datoteka je prazna");
        return res;
    }
    bool unknownEncoding = false;
    const QString text = decodeRegText(bytes, storeFile, unknownEncoding);
    if (unknownEncoding) {
        res.fault = RegFileFault::UnknownEncoding;
        res.problems << QStringLiteral("datoteka ni zapisana v znanem kodiranju (na primer UTF-16 brez oznake BOM)");
        return res;
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);

    int i = 0;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    bool unicodeFile = true;
    if (i < lines.size()) {
        const QString h = lines[i].trimmed();
        if (h == QLatin1String("REGEDIT4")) {
            res.headerOk = true;
            unicodeFile = false;
        } else if (h == QLatin1String("Windows Registry Editor Version 5.00")) {
            res.headerOk = true;
        }
    }
    if (!res.headerOk) {
        res.fault = RegFileFault::NoHeader;
        res.problems << QStringLiteral("vrstica %1: to ni datoteka registra (manjka glava \"REGEDIT4\" ali \"Windows Registry Editor "
                                       "Version 5.00\")")
                            .arg(i + 1);
        if (!storeFile)
            return res;
        // a damaged header line is not read again as a line of its own
        if (i < lines.size() && !lines[i].trimmed().startsWith(QLatin1Char('[')) && !lines[i].trimmed().startsWith(QLatin1Char('"')) &&
            !lines[i].trimmed().startsWith(QLatin1Char('@')))
            ++i;
    } else {
        ++i;
    }

    QString currentKey;
    bool haveKey = false;
    bool keyDeleted = false;
    for (; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i];
        if (storeFile && line.contains(QChar(0))) {
            res.problems << QStringLiteral("vrstica %1: poškodovana vrstica (ničelni bajti)").arg(lineNo);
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
                const QString next = i + 1 < lines.size() ? lines[i + 1].trimmed() : QString();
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
                continue;
            }
        }
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            haveKey = false;
            currentKey = QString();
            if (!t.endsWith(QLatin1Char(']'))) {
                res.problems << QStringLiteral("vrstica %1: nepravilna vrstica ključa").arg(lineNo);
                continue;
            }
            QString k = t.mid(1, t.size() - 2);
            // a key line has no escapes: a NUL in it is damage, and the store could not write it back
            if (k.contains(QChar(0))) {
                res.problems << QStringLiteral("vrstica %1: nepravilna vrstica ključa").arg(lineNo);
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
        // value line
        QString name;
        int pos = 0;
        if (t.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (t.startsWith(QLatin1Char('"'))) {
            if (!parseQuoted(t, pos, name)) {
                res.problems << QStringLiteral("vrstica %1: nepravilno ime vrednosti").arg(lineNo);
                continue;
            }
        } else {
            res.problems << QStringLiteral("vrstica %1: neprepoznana vrstica").arg(lineNo);
            continue;
        }
        while (pos < t.size() && t[pos].isSpace())
            ++pos;
        if (pos >= t.size() || t[pos] != QLatin1Char('=')) {
            res.problems << QStringLiteral("vrstica %1: manjka znak \"=\"").arg(lineNo);
            continue;
        }
        const QString data = t.mid(pos + 1).trimmed();
        if (!haveKey) {
            res.problems << QStringLiteral("vrstica %1: vrednost zunaj sprejetega ključa").arg(lineNo);
            continue;
        }
        if (keyDeleted) {
            res.problems << QStringLiteral("vrstica %1: vrednost izbrisanega ključa").arg(lineNo);
            continue;
        }
        RegValue v;
        v.name = name;
        bool isDelete = false;
        QString why;
        if (!parseData(data, unicodeFile, v, isDelete, why)) {
            if (toTheEnd)
                why = QStringLiteral("je nedokončana (datoteka se konča sredi vrednosti)");
            res.problems << QStringLiteral("vrstica %1: vrednost \"%2\" %3").arg(lineNo).arg(name, why);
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
