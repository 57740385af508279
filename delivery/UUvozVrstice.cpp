#include "UUvozVrstice.h"

#include "KQZStr.h"
#include "codepage.h"

#include <QIODevice>
#include <cstring>

namespace kqz {

namespace {

constexpr qsizetype kChunk = 64 * 1024;
const QByteArray kBom("\xEF\xBB\xBF");

QString trimmed(const QString &line, int start, int count) { return Copy(line, start, count).trimmed(); }

// Whether bytes fed in pieces are well-formed UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF).
class Utf8Check {
public:
    void feed(QByteArrayView bytes)
    {
        const char *p = bytes.data();
        const qsizetype n = bytes.size();
        qsizetype i = 0;
        while (i < n) {
            if (!m_ok)
                return;
            if (m_need == 0) {
                // Plain ASCII, eight bytes at a time.
                quint64 word;
                while (i + 8 <= n && (memcpy(&word, p + i, 8), (word & 0x8080808080808080ULL) == 0))
                    i += 8;
                if (i == n)
                    return;
            }
            const quint8 c = quint8(p[i++]);
            if (m_need == 0) {
                if (c < 0x80)
                    continue;
                if (c >= 0xC2 && c <= 0xDF) {
                    m_need = 1;
                    m_low = 0x80, m_high = 0xBF;
                } else if (c >= 0xE0 && c <= 0xEF) {
                    m_need = 2;
                    m_low = c == 0xE0 ? 0xA0 : 0x80;
                    m_high = c == 0xED ? 0x9F : 0xBF;
                } else if (c >= 0xF0 && c <= 0xF4) {
                    m_need = 3;
                    m_low = c == 0xF0 ? 0x90 : 0x80;
                    m_high = c == 0xF4 ? 0x8F : 0xBF;
                } else {
                    m_ok = false;
                }
                continue;
            }
            if (c < m_low || c > m_high) {
                m_ok = false;
                continue;
            }
            m_low = 0x80, m_high = 0xBF;
            --m_need;
        }
    }
    bool valid() const { return m_ok && m_need == 0; }

private:
    bool m_ok = true;
    int m_need = 0;
    quint8 m_low = 0x80, m_high = 0xBF;
};

// Where the first CR or LF of `size` bytes stands; `size` when there is none. Eight bytes are
// looked at together as long as none of them is either.
qsizetype lineEnd(const char *begin, qsizetype size)
{
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        memcpy(&word, begin + i, 8);
        const quint64 lf = word ^ (ones * '\n'), cr = word ^ (ones * '\r');
        if ((((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs)
            break;
    }
    while (i < size && begin[i] != '\n' && begin[i] != '\r')
        ++i;
    return i;
}

} // namespace

LineReader::LineReader(QIODevice &device) : m_device(device) {}

bool LineReader::fill()
{
    if (m_eof || m_failed)
        return false;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + kChunk);
    const qint64 n = m_device.read(m_buffer.data() + old, kChunk);
    if (n < 0) {
        m_failed = true;
        m_buffer.resize(old);
        return false;
    }
    m_buffer.resize(old + n);
    if (n == 0)
        m_eof = true;
    return n > 0;
}

bool LineReader::next(QByteArray &line)
{
    line.resize(0);   // keeps its memory for the next line
    m_lastLength = 0;
    if (!m_started) {
        m_started = true;
        while (m_buffer.size() - m_pos < kBom.size() && fill()) {
        }
        if (QByteArrayView(m_buffer).sliced(m_pos).startsWith(kBom))
            m_pos += kBom.size();
    }
    bool any = false;
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill())
            return !m_failed && any;
        any = true;
        const char *begin = m_buffer.constData() + m_pos;
        const qsizetype left = m_buffer.size() - m_pos;
        const qsizetype i = lineEnd(begin, left);
        const qsizetype room = kMaxBytes - line.size();
        line.append(begin, std::min(i, std::max<qsizetype>(room, 0)));
        m_lastLength += i;
        m_pos += i;
        if (i == left)
            continue;   // no end in the buffer yet
        const char end = m_buffer.at(m_pos++);
        if (end == '\r') {
            if (m_pos >= m_buffer.size())
                fill();
            if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n')
                ++m_pos;
        }
        return true;
    }
}

namespace {

// The bytes that code page 1250 leaves undefined.
const std::array<bool, 256> &undefinedInCp1250()
{
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int b = 0x80; b < 256; ++b)
            t[b] = fromCp1250(QByteArray(1, char(b))).at(0) == QChar(0xFFFD);
        return t;
    }();
    return table;
}

} // namespace

FileSurvey SurveyLines(QIODevice &device)
{
    FileSurvey survey;
    const QByteArray head = device.peek(kBom.size());
    survey.utf16Bom = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    const bool bom = head == kBom;
    if (bom)
        device.skip(kBom.size());
    const std::array<bool, 256> &undefined = undefinedInCp1250();
    Utf8Check utf8;
    bool beyondAscii = false;
    bool pendingCr = false;
    bool inLine = false;
    bool firstLine = true;
    qint64 offset = 0;   // of the chunk in the file
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(chunk.data(), kChunk);
        if (n < 0)
            survey.failed = true;
        if (n <= 0)
            break;
        const QByteArrayView data(chunk.constData(), n);
        const char *p = data.data();
        const char *const end = p + n;
        while (p < end) {
            // The bytes up to the next end of a line, counted together.
            const qsizetype length = lineEnd(p, end - p);
            if (length > 0) {
                pendingCr = false;
                inLine = true;
                quint8 any = 0;
                for (qsizetype i = 0; i < length; ++i)
                    any |= quint8(p[i]);
                if (any & 0x80)
                    beyondAscii = true;
                if (firstLine && memchr(p, 0, size_t(length)))
                    survey.nulInFirstLine = true;
                // The lines read for the check: what no text holds is counted there.
                const qint64 at = offset + (p - data.data());
                if (at < FileSurvey::kCheckBytes) {
                    const qsizetype checked = qsizetype(std::min<qint64>(length, FileSurvey::kCheckBytes - at));
                    survey.checkedBytes += checked;
                    for (qsizetype i = 0; i < checked; ++i) {
                        const quint8 c = quint8(p[i]);
                        if ((c < 0x20 && c != '\t') || c == 0x7F)
                            ++survey.controlBytes;
                        else if (undefined[c])
                            ++survey.undefinedBytes;
                    }
                }
                p += length;
                if (p == end)
                    break;
            }
            if (*p == '\n') {
                if (!pendingCr)
                    ++survey.lines;
                pendingCr = false;
            } else {
                ++survey.lines;
                pendingCr = true;
            }
            firstLine = false;
            inLine = false;
            ++p;
        }
        utf8.feed(data);
        offset += n;
    }
    if (inLine)
        ++survey.lines;
    survey.utf8 = bom || (utf8.valid() && beyondAscii);
    return survey;
}

QString NotFormatText(const FileSurvey &survey, const QString &format)
{
    // A stray control byte in a field is an error of its line; a file that is mostly such bytes
    // is no text (one in twenty; a random file has about one in seven).
    const qint64 foreign = survey.controlBytes + (survey.utf8 ? 0 : survey.undefinedBytes);
    if (survey.utf16Bom || survey.nulInFirstLine || foreign * 20 > survey.checkedBytes)
        return QStringLiteral("Datoteka ni besedilo oblike %1: zapisana je v kodiranju UTF-16 ali pa sploh ni besedilna. "
                              "Izberite datoteko %1, kot jo pripravi program za oddajo podatkov.")
            .arg(format);
    return QString();
}

QString DecodeLine(const QByteArray &bytes, bool utf8) { return utf8 ? QString::fromUtf8(bytes) : fromCp1250(bytes); }

QString Copy(const QString &line, int start, int count)
{
    if (start < 1 || count <= 0 || start > line.size())
        return QString();
    return line.mid(start - 1, count);
}

QString PayerMismatchText(const QString &linePayer, const QString &chosenPayer)
{
    return QStringLiteral("Vhodna datoteka vsebuje zapise zavezanca za dajanje podatkov z DŠ ") + linePayer + QLatin1Char('\r')
           + QStringLiteral("ki ne ustreza izbranemu z DŠ ") + chosenPayer;
}

QString PreveriPravilo(const QString &letter, qint64 value)
{
    if (letter == QLatin1String("X") && value <= 0)
        return QStringLiteral("znesek mora biti večji od 0");
    if (letter == QLatin1String("T") && value < 0)
        return QStringLiteral("znesek mora biti večji ali enak 0");
    if (letter == QLatin1String("F") && value > 0)
        return QStringLiteral("znesek mora biti 0");
    return QString();
}

namespace {

// The characters of a line from a 1-based position, as Copy gives them, without copying them.
QStringView part(QStringView line, int start, int count)
{
    if (start < 1 || count <= 0 || start > line.size())
        return {};
    return line.sliced(start - 1, std::min<qsizetype>(count, line.size() - (start - 1)));
}

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool nonNegativeNumber(QStringView text) { return IsNonNegativeNumber(text.toString()); }

// Another payer's line: no messages, only the mismatch, which the summary names.
bool foreignPayer(QStringView payer, const QString &chosen, QStringList &messages, QString &mismatch)
{
    if (payer == chosen)
        return false;
    messages.clear();
    mismatch = PayerMismatchText(payer.toString(), chosen);
    return true;
}

// The checks both layouts go on with: the year, the record number and the taxpayer's tax number
// (each a number as `number` reads it) and the taxpayer's first name.
struct Head {
    QStringView year, recordNumber;
    QString taxNumber;
};
Head checkHead(QStringView line, const QString &workingYear, bool (*number)(QStringView),
               const std::function<bool(const QString &)> &taxpayerOk, QStringList &messages)
{
    Head h{part(line, 1, 2), part(line, 11, 7), part(line, 18, 8).toString()};
    if (h.year != QStringView(workingYear).right(2))
        messages << QStringLiteral("Nepravilno leto - ") + h.year.toString();
    if (!number(h.recordNumber))
        messages << QStringLiteral("Napačna zaporedna številka zapisa - ") + h.recordNumber.toString();
    if (!number(h.taxNumber) || !(taxpayerOk && taxpayerOk(h.taxNumber)))
        messages << QStringLiteral("Nepravilna davčna številka zavezanca - ") + h.taxNumber;
    if (part(line, 26, 20).trimmed().isEmpty())
        messages << QStringLiteral("Ni obveznega imena zavezanca.");
    return h;
}

struct AmountField {
    int start;                  // the eleven digits; the sign follows them
    const char *formatMessage;
    const char *rulePrefix;
};

// By VirAmount: the order of the checks.
const std::array<AmountField, VirAmountCount> kAmounts{{
    {70, "Nepravilni znesek - ", "Nepravilni znesek - dohodek - "},
    {82, "Nepravilni znesek stroškov - ", "Nepravilni znesek - normirani stroški - "},
    {106, "Nepravilni znesek akontacije RS - ", "Nepravilni znesek - akontacija RS - "},
    {94, "Nepravilni znesek - ", "Nepravilni znesek - prispevki - "},
    {120, "Nepravilni znesek akontacije EU - ", "Nepravilni znesek - akontacija v tujini - "},
}};

struct ReadField {
    const char *caption;
    int start, count;
};

// The fields a VIR.DAT line is read by: position 119 and what follows position 131 are not read.
const ReadField kVirFields[] = {
    {"Leto", 1, 2},
    {"Davčna številka Izplačevalca", 3, 8},
    {"ZapSt", 11, 7},
    {"Davčna številka zavezanca", 18, 8},
    {"Ime zavezanca", 26, 20},
    {"Priimek zavezanca", 46, 20},
    {"Vrsta prejemka", 66, 4},
    {"Bruto", 70, 12},
    {"Normirani odhodki", 82, 12},
    {"Prispevki za socijalno varnost", 94, 12},
    {"Akontacija v RS", 106, 12},
    {"Rezidentstvo", 118, 1},
    {"Akontacija v tujini", 120, 12},
};

const ReadField kVdcFields[] = {
    {"Leto", 1, 2},
    {"Davčna številka Izplačevalca", 3, 8},
    {"ZapSt", 11, 7},
    {"Davčna številka zavezanca", 18, 8},
    {"Ime zavezanca", 26, 20},
    {"Priimek zavezanca", 46, 20},
    {"Davčna številka vzdrž. družin. člana", 66, 8},
    {"Ime člana", 74, 20},
    {"Priimek člana", 94, 20},
    {"Mesec Od", 114, 2},
    {"Mesec do", 116, 2},
    {"Oznaka vzdrž. druž. člana", 118, 2},
};

// A tab, a NUL or another control character inside a field is no data: the line is refused,
// whatever the field's own check would make of it. So is a character that code page 1250 cannot
// hold once the field's letters are composed (a line of a UTF-8 file, or a byte that the code
// page leaves undefined); the message names it by its code point, as the errors file is written
// in that code page. `plain` says that the whole line is of the code page already.
template <size_t N>
void checkFieldChars(QStringView line, bool plain, const ReadField (&fields)[N], QStringList &messages)
{
    for (const ReadField &f : fields) {
        const QStringView text = part(line, f.start, f.count);
        if (hasControlChars(text)) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (isControlChar(text.at(i))) {
                    messages << QStringLiteral("Nedovoljen kontrolni znak v polju ") + QString::fromUtf8(f.caption)
                                    + QStringLiteral(" na mestu ") + QString::number(f.start + i) + QLatin1Char('.');
                    break;
                }
            }
            continue;
        }
        if (plain)
            continue;
        const QString value = composed(text.toString());
        if (!fitsCp1250(value))
            messages << QStringLiteral("V polje %1 ni mogoče vnesti znakov: %2").arg(QString::fromUtf8(f.caption), unfitCharacters(value, true));
    }
}

// A text field as it is stored: trimmed, its letters composed. A field is taken by its positions
// first: a program that writes decomposed letters counts their marks as positions of their own.
QString storedText(QStringView line, bool plain, int start, int count)
{
    const QStringView text = part(line, start, count).trimmed();
    return plain ? text.toString() : composed(text.toString());
}

} // namespace

LineOutcome PreveriVrsticoVir(const QString &text, const VirLineContext &k, QStringList &messages, VirLine &out,
                              QString &mismatch)
{
    const QStringView line(text);
    messages.clear();
    if (line.size() > 150)
        messages << QStringLiteral("Vrstica je daljša od 150 znakov.");
    // Totals lines have no taxpayer.
    if (part(line, 18, 8).trimmed().isEmpty()) {
        messages.clear();
        return LineOutcome::Skipped;
    }
    const QStringView payer = part(line, 3, 8);
    if (foreignPayer(payer, k.payerTaxNumber, messages, mismatch))
        return LineOutcome::ForeignPayer;
    Head head = checkHead(line, k.year, allDigits, k.taxpayerNumberOk, messages);
    const QString code = part(line, 66, 4).toString();
    const std::optional<IncomeRules> rules = k.rules ? k.rules(code) : std::nullopt;
    if (!rules)
        messages << QStringLiteral("Napačna vrsta dohodka - ") + code;
    std::array<qint64, VirAmountCount> cents{};
    for (int a = 0; a < VirAmountCount; ++a) {
        const AmountField &f = kAmounts[a];
        const QStringView digits = part(line, f.start, 11);
        if (!allDigits(digits)) {
            messages << QString::fromUtf8(f.formatMessage) + digits.toString();
            continue;
        }
        qint64 value = 0;
        for (const QChar c : digits)
            value = value * 10 + (c.unicode() - '0');
        const QString rule = PreveriPravilo(rules ? rules->letters[a] : QString(), value);
        if (!rule.isEmpty())
            messages << QString::fromUtf8(f.rulePrefix) + rule;
        cents[a] = part(line, f.start + 11, 1) == QLatin1String("-") ? -value : value;
    }
    const QStringView residency = part(line, 118, 1);
    if (residency != QLatin1String(" ") && residency != QLatin1String("R"))
        messages << QStringLiteral("Nepravilna oznaka rezidentstva - ") + residency.toString();
    // Text of the code page is composed already; only other text needs composing and checking.
    const bool plain = fitsCp1250(text);
    checkFieldChars(line, plain, kVirFields, messages);
    if (!messages.isEmpty())
        return LineOutcome::Rejected;

    out.year = head.year.trimmed().toString();
    out.payerTaxNumber = payer.trimmed().toString();
    out.recordNumber = head.recordNumber.toString();
    out.taxNumber = std::move(head.taxNumber);
    out.name = storedText(line, plain, 26, 20);
    out.surname = storedText(line, plain, 46, 20);
    out.code = code.trimmed();
    out.residency = residency.trimmed().toString();
    out.cents = cents;
    return LineOutcome::Accepted;
}

namespace {

// A month of the line: a whole number from 1 to 12, blanks around it allowed; 0 when it is not.
int month(const QString &text)
{
    const QString t = text.trimmed();
    if (!IsAllDigits(t))
        return 0;
    const int m = t.toInt();
    return m >= 1 && m <= 12 ? m : 0;
}

QString twoDigits(int m) { return QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')); }

} // namespace

LineOutcome PreveriVrsticoVdc(const QString &line, const VdcLineContext &k, QStringList &messages, VdcLine &out,
                              QString &mismatch)
{
    messages.clear();
    if (line.size() > 120)
        messages << QStringLiteral("Vrstica je daljša od 120 znakov.");
    const QString payer = Copy(line, 3, 8);
    if (foreignPayer(payer, k.payerTaxNumber, messages, mismatch))
        return LineOutcome::ForeignPayer;
    const Head head = checkHead(line, k.year, nonNegativeNumber, k.taxpayerNumberOk, messages);
    const QString member = Copy(line, 66, 8);
    if (!IsNonNegativeNumber(member) || !(k.memberNumberOk && k.memberNumberOk(member)))
        messages << QStringLiteral("Nepravilna davčna številka vzdrževanega člana - ") + member;
    if (trimmed(line, 74, 40).isEmpty())
        messages << QStringLiteral("Nepravilna ime in priimek zavezanca - ") + Copy(line, 74, 40);
    const QString fromText = Copy(line, 114, 2);
    const QString toText = Copy(line, 116, 2);
    const int from = month(fromText);
    const int to = month(toText);
    if (!from)
        messages << QStringLiteral("Nepravilni podatek OD MESECA - ") + fromText;
    if (!to)
        messages << QStringLiteral("Nepravilni podatek DO MESECA - ") + toText;
    if (from && to && from > to)
        messages << QStringLiteral("Začetni mesec vzdrževanja (") + fromText.trimmed()
                        + QStringLiteral(") ne more biti večji od končnega meseca vzdrževanja (") + toText.trimmed()
                        + QLatin1Char(')');
    const QString kind = Copy(line, 118, 2);
    if (!(k.kindExists && k.kindExists(kind.trimmed())))
        messages << QStringLiteral("Napačna oznaka vzdrževanega člana - ") + kind;
    const bool plain = fitsCp1250(line);
    checkFieldChars(line, plain, kVdcFields, messages);
    if (!messages.isEmpty())
        return LineOutcome::Rejected;

    out.year = head.year.trimmed().toString();
    out.payerTaxNumber = payer.trimmed();
    out.recordNumber = head.recordNumber.trimmed().toString();
    out.taxNumber = head.taxNumber.trimmed();
    out.name = storedText(line, plain, 26, 20);
    out.surname = storedText(line, plain, 46, 20);
    out.memberTaxNumber = member.trimmed();
    out.memberName = storedText(line, plain, 74, 20);
    out.memberSurname = storedText(line, plain, 94, 20);
    // Stored and compared as two digits, so " 3" and "03" are one month.
    out.fromMonth = twoDigits(from);
    out.toMonth = twoDigits(to);
    out.kind = kind.trimmed();
    return LineOutcome::Accepted;
}

} // namespace kqz
