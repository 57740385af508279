#include "registry.h"

#include "durablefile.h"

#include "codepage.h"
#include "dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace kqz {

namespace {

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

// The text of a .reg file: UTF-16LE or UTF-8 after their byte-order marks, code page 1250 for
// REGEDIT4, and otherwise UTF-8 when the bytes are valid UTF-8, else code page 1250 (a version
// 5.00 file saved by an editor in the system's 8-bit code page). NUL bytes without a byte-order
// mark are an encoding we do not know (UTF-16 without its mark).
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
        r += c;
    }
    r += QLatin1Char('"');
    return r;
}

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

QByteArray fileStamp(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ':' +
           QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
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

RegParseResult parseRegFile(const QByteArray &bytes, bool withoutHeader)
{
    RegParseResult res;
    if (bytes.trimmed().isEmpty()) {
        res.fault = RegFileFault::Empty;
        res.problems << QStringLiteral("datoteka je prazna");
        return res;
    }
    bool unknownEncoding = false;
    const QString text = decodeRegText(bytes, unknownEncoding);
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
        if (!withoutHeader)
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

Registry::Registry(const QString &filePath) : m_filePath(filePath) {}

QString Registry::defaultFilePath()
{
    const QByteArray env = qgetenv("KQZ_REGISTRY");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/KQZ/registry.ini");
}

Registry &Registry::instance()
{
    static std::unique_ptr<Registry> reg;
    const QString path = defaultFilePath();
    if (!reg || reg->m_filePath != path)
        reg = std::make_unique<Registry>(path);
    return *reg;
}

void Registry::refresh()
{
    const QByteArray stamp = fileStamp(m_filePath);
    if (stamp == m_stamp && !stamp.isEmpty())
        return;
    m_stamp = stamp;
    m_keys.clear();
    m_unreadable = false;
    if (stamp.isEmpty())
        return;
    QFile f(m_filePath);
    if (!f.open(QIODevice::ReadOnly)) {
        // Never written over: what it holds is the user's.
        m_unreadable = true;
        m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče prebrati: %2").arg(QDir::toNativeSeparators(m_filePath), fileErrorText(f));
        return;
    }
    const QByteArray bytes = f.readAll();
    const RegParseResult r = parseRegFile(bytes, true);
    for (const RegOperation &op : r.operations)
        applyOne(m_keys, op);
    if (!r.headerOk || !r.problems.isEmpty())
        recover(r.problems);
}

void Registry::recover(const QStringList &problems)
{
    // A store that cannot be read whole is put aside under a dated name, and what could be
    // read from it becomes the store; the user is told where the old file is.
    std::unique_ptr<QLockFile> lock;
    if (!m_holdsLock) {
        lock = std::make_unique<QLockFile>(m_filePath + QStringLiteral(".lock"));
        lock->setStaleLockTime(10000);
        if (!lock->tryLock(5000)) {
            m_unreadable = true;
            return;
        }
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_filePath + QStringLiteral(".poskodovana-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_filePath + QStringLiteral(".poskodovana-%1-%2").arg(stamp).arg(n);
    QString text;
    if (QFile::copy(m_filePath, aside)) {
        QSaveFile out(m_filePath);
        if (out.open(QIODevice::WriteOnly) && out.write(serialise(m_keys)) >= 0 && out.commit()) {
            QFile::setPermissions(m_filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_stamp = fileStamp(m_filePath);
            text = QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana. Program je iz nje prebral vse nastavitve, ki jih je bilo "
                                  "mogoče prebrati, in jih zapisal znova.\nPoškodovana datoteka je shranjena kot\n%2")
                       .arg(QDir::toNativeSeparators(m_filePath), QDir::toNativeSeparators(aside));
        } else {
            QFile::remove(aside);
        }
    }
    if (text.isEmpty()) {
        m_unreadable = true;
        text = QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana, na stran pa je ni mogoče shraniti. Program iz nje bere, kar "
                              "se da prebrati, vanjo pa ne piše.")
                   .arg(QDir::toNativeSeparators(m_filePath));
    }
    QStringList unread = problems.mid(0, 10);
    if (problems.size() > 10)
        unread << QStringLiteral("...");
    if (!unread.isEmpty())
        text += QStringLiteral("\nNi bilo mogoče prebrati:\n") + unread.join(QLatin1Char('\n'));
    // A program without windows (or before they can exist) still has the text in its log.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        showMessage(MessageKind::Warning, text);
    else
        qWarning("%s", qPrintable(text));
}

void Registry::ensureKey(QMap<QString, Key> &keys, const QString &path)
{
    // The key and the parents that are missing, from the deepest one up: a key that exists
    // ends the walk, so a deep key costs its depth only once.
    qsizetype end = path.size();
    QList<qsizetype> ends;
    while (end > 0 && !keys.contains(path.left(end).toLower())) {
        ends.prepend(end);
        end = path.lastIndexOf(QLatin1Char('\\'), end - 1);
    }
    for (qsizetype e : std::as_const(ends))
        keys.insert(path.left(e).toLower(), Key{path.left(e), {}});
}

void Registry::applyOne(QMap<QString, Key> &keys, const RegOperation &given)
{
    RegOperation op = given;
    op.key = withoutLoneSurrogates(op.key);
    op.value.name = withoutLoneSurrogates(op.value.name);
    op.value.text = withoutLoneSurrogates(op.value.text);
    for (QString &s : op.value.strings)
        s = withoutLoneSurrogates(s);
    const QString lk = op.key.toLower();
    switch (op.kind) {
    case RegOperation::CreateKey:
        ensureKey(keys, op.key);
        break;
    case RegOperation::DeleteKey: {
        const QString prefix = lk + QLatin1Char('\\');
        for (auto it = keys.begin(); it != keys.end();) {
            if (it.key() == lk || it.key().startsWith(prefix))
                it = keys.erase(it);
            else
                ++it;
        }
        break;
    }
    case RegOperation::SetValue: {
        ensureKey(keys, op.key);
        Key &k = keys[lk];
        const QString ln = op.value.name.toLower();
        RegValue v = op.value;
        if (k.values.contains(ln))
            v.name = k.values[ln].name;
        k.values.insert(ln, v);
        break;
    }
    case RegOperation::DeleteValue:
        if (keys.contains(lk))
            keys[lk].values.remove(op.value.name.toLower());
        break;
    }
}

QByteArray Registry::serialise(const QMap<QString, Key> &keys) const
{
    QString out = QStringLiteral("Windows Registry Editor Version 5.00\r\n");
    for (const Key &k : keys) {
        out += QStringLiteral("\r\n[") + kRoot + QLatin1Char('\\') + k.path + QStringLiteral("]\r\n");
        for (const RegValue &v : k.values) {
            out += v.name.isEmpty() ? QStringLiteral("@") : quote(v.name);
            out += QLatin1Char('=');
            switch (v.type) {
            case RegType::String:
                out += quote(v.text);
                break;
            case RegType::DWord:
                out += QStringLiteral("dword:%1").arg(v.number & 0xffffffffu, 8, 16, QLatin1Char('0'));
                break;
            default: {
                QByteArray bytes;
                if (v.type == RegType::ExpandString) {
                    QString s = v.text + QChar(0);
                    bytes = QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
                } else if (v.type == RegType::MultiString) {
                    QString s = v.strings.join(QChar(0)) + QChar(0) + QChar(0);
                    bytes = QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
                } else if (v.type == RegType::QWord) {
                    for (int i = 0; i < 8; ++i)
                        bytes.append(char((v.number >> (8 * i)) & 0xff));
                } else {
                    bytes = v.bytes;
                }
                out += v.rawType == 3 ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.rawType, 0, 16);
                QStringList hex;
                for (char c : bytes)
                    hex << QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0'));
                out += hex.join(QLatin1Char(','));
            }
            }
            out += QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

bool Registry::modify(const std::function<void(QMap<QString, Key> &)> &change)
{
    m_lastError.clear();
    const QFileInfo fi(m_filePath);
    if (!QDir().mkpath(fi.absolutePath())) {
        m_lastError = QStringLiteral("mape %1 ni mogoče ustvariti").arg(QDir::toNativeSeparators(fi.absolutePath()));
        return false;
    }
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000)) {
        m_lastError = QStringLiteral("datoteko z nastavitvami %1 ima zaklenjeno drug program").arg(QDir::toNativeSeparators(m_filePath));
        return false;
    }
    m_stamp.clear();
    m_holdsLock = true;
    refresh();
    m_holdsLock = false;
    if (m_unreadable) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče prebrati").arg(QDir::toNativeSeparators(m_filePath));
        return false;
    }
    QMap<QString, Key> keys = m_keys;
    change(keys);
    QSaveFile f(m_filePath);
    if (!f.open(QIODevice::WriteOnly) || f.write(serialise(keys)) < 0 || !f.commit()) {
        m_lastError = QStringLiteral("datoteke z nastavitvami %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(m_filePath), fileErrorText(f));
        return false;
    }
    QFile::setPermissions(m_filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_keys = keys;
    m_stamp = fileStamp(m_filePath);
    return true;
}

const Registry::Key *Registry::findKey(const QString &key)
{
    refresh();
    auto it = m_keys.constFind(normaliseKeyPath(key).toLower());
    return it == m_keys.constEnd() ? nullptr : &it.value();
}

bool Registry::keyExists(const QString &key) { return findKey(key) != nullptr; }

bool Registry::createKey(const QString &key)
{
    if (keyExists(key))
        return true;
    const QString k = normaliseKeyPath(key);
    return modify([&](QMap<QString, Key> &keys) { ensureKey(keys, k); });
}

bool Registry::deleteKey(const QString &key)
{
    RegOperation op;
    op.kind = RegOperation::DeleteKey;
    op.key = normaliseKeyPath(key);
    return modify([&](QMap<QString, Key> &keys) { applyOne(keys, op); });
}

QStringList Registry::subKeyNames(const QString &key)
{
    refresh();
    const QString lk = normaliseKeyPath(key).toLower();
    const QString prefix = lk.isEmpty() ? QString() : lk + QLatin1Char('\\');
    QStringList out;
    for (const Key &k : m_keys) {
        const QString lp = k.path.toLower();
        if (lp.startsWith(prefix) && lp != lk && !lp.mid(prefix.size()).contains(QLatin1Char('\\')))
            out << k.path.mid(prefix.size());
    }
    return out;
}

QStringList Registry::valueNames(const QString &key)
{
    QStringList out;
    if (const Key *k = findKey(key))
        for (const RegValue &v : k->values)
            out << v.name;
    return out;
}

bool Registry::valueExists(const QString &key, const QString &name) { return value(key, name).has_value(); }

std::optional<RegValue> Registry::value(const QString &key, const QString &name)
{
    const Key *k = findKey(key);
    if (!k)
        return std::nullopt;
    auto it = k->values.constFind(name.toLower());
    if (it == k->values.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<QString> Registry::readString(const QString &key, const QString &name)
{
    auto v = value(key, name);
    if (!v || (v->type != RegType::String && v->type != RegType::ExpandString))
        return std::nullopt;
    return v->text;
}

std::optional<qint64> Registry::readInteger(const QString &key, const QString &name)
{
    auto v = value(key, name);
    if (!v)
        return std::nullopt;
    if (v->type == RegType::DWord)
        return qint64(qint32(quint32(v->number)));
    if (v->type == RegType::QWord)
        return qint64(v->number);
    return std::nullopt;
}

std::optional<bool> Registry::readBool(const QString &key, const QString &name)
{
    auto n = readInteger(key, name);
    if (!n)
        return std::nullopt;
    return *n != 0;
}

bool Registry::writeString(const QString &key, const QString &name, const QString &value)
{
    RegOperation op;
    op.kind = RegOperation::SetValue;
    op.key = normaliseKeyPath(key);
    op.value.name = name;
    op.value.type = RegType::String;
    op.value.text = value;
    return apply({op});
}

bool Registry::writeInteger(const QString &key, const QString &name, qint64 value)
{
    RegOperation op;
    op.kind = RegOperation::SetValue;
    op.key = normaliseKeyPath(key);
    op.value.name = name;
    op.value.type = RegType::DWord;
    op.value.rawType = 4;
    op.value.number = quint32(qint32(value));
    return apply({op});
}

bool Registry::writeBool(const QString &key, const QString &name, bool value) { return writeInteger(key, name, value ? 1 : 0); }

bool Registry::deleteValue(const QString &key, const QString &name)
{
    RegOperation op;
    op.kind = RegOperation::DeleteValue;
    op.key = normaliseKeyPath(key);
    op.value.name = name;
    return apply({op});
}

bool Registry::apply(const QList<RegOperation> &ops)
{
    return modify([&](QMap<QString, Key> &keys) {
        for (const RegOperation &op : ops)
            applyOne(keys, op);
    });
}

} // namespace kqz
