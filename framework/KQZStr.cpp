#include "KQZStr.h"

#include "numbers.h"

#include <array>
#include <bitset>
#include <memory>

namespace kqz {

namespace {

const TNotacija kDefault{QString(), QString(), QString(), QStringLiteral("*-0123456789ABCĆČDĐEFGHIJKLMNOPQRSŠTUVWXYZŽ")};
const TNotacija kAlternative{QString(), QString(), QStringLiteral("*-"), QStringLiteral("ABCĆČDĐEFGHIJKLMNOPQRSŠTUVWXYZŽ0123456789")};

// For every UTF-16 unit: its weight in the current collation (-1: ignored). A character of the
// order weighs 4 * its position. Other characters fall back to an alphabetic comparison that
// agrees with the order: an accented letter sorts right after its base letter, blanks and
// punctuation before everything, anything else after the order; within one such place the
// code point decides. So the order is total and the database can index by it.
// A letter may also stand for two (ß for SS): it weighs as its first, and the second follows.
struct Collation {
    TNotacija table;
    std::array<qint64, 0x10000> weight;
    std::array<int, 0x10000> position; // 1-based position in Order of the key character, 0 when absent
    std::array<char16_t, 0x10000> second; // the unit that follows in an expansion, 0 for none
};

std::unique_ptr<Collation> g_current;

// Letters of code page 1250 that Unicode does not decompose, with the letter they sort by, as a
// Slovene collator puts them: Ł after L, ß as SS.
QChar baseLetter(QChar c) { return c == QChar(0x0141) ? QLatin1Char('L') : QChar(); }
const QChar kSharpS(0x00DF);

// Where a UTF-16 unit first stands in a short string of the table, -1 where it does not: a bit
// per unit answers most units without a search.
class Places {
public:
    explicit Places(const QString &text) : m_text(text)
    {
        for (QChar c : text)
            m_in.set(c.unicode());
    }
    int at(char16_t u) const { return m_in.test(u) ? int(m_text.indexOf(QChar(u))) : -1; }

private:
    const QString &m_text;
    std::bitset<0x10000> m_in;
};

qint64 fallbackWeight(const QString &order, const Places &orderAt, QChar c)
{
    const qint64 tail = qint64(order.size() + 1) * 4;
    if (c.isLetter()) {
        QChar base = baseLetter(c);
        if (base.isNull() && c.decompositionTag() == QChar::Canonical) {
            const QString d = c.decomposition();
            if (!d.isEmpty())
                base = d.at(0).toUpper();
        }
        const int p = base.isNull() ? -1 : orderAt.at(base.unicode());
        if (p >= 0)
            return ((qint64(p + 1) * 4 + 1) << 16) | c.unicode();
        return (tail << 16) | c.unicode();
    }
    if (c.isDigit())
        return (tail << 16) | c.unicode();
    return c.unicode(); // blanks, punctuation, symbols
}

void build(const TNotacija &t)
{
    auto col = std::make_unique<Collation>();
    col->table = t;
    const Places orderAt(t.Order), fromAt(t.TranslateFrom), ignoredAt(t.Ignored);
    const bool orderHasS = orderAt.at(u'S') >= 0;
    for (int u = 0; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        if (ignoredAt.at(char16_t(u)) >= 0) {
            col->weight[u] = -1;
            col->position[u] = 0;
            continue;
        }
        QChar k = c;
        const int tp = fromAt.at(char16_t(u));
        if (tp >= 0 && t.TranslateTo.size() > tp)
            k = t.TranslateTo.at(tp);
        k = k.toUpper();
        col->second[u] = 0;
        if (k == kSharpS && orderHasS) {
            col->second[u] = u'S';
            k = QLatin1Char('S');
        }
        const int p = orderAt.at(k.unicode());
        col->position[u] = p + 1;
        col->weight[u] = p >= 0 ? (qint64(p + 1) * 4) << 16 : fallbackWeight(t.Order, orderAt, k);
    }
    g_current = std::move(col);
}

const Collation &current()
{
    if (!g_current)
        build(kDefault);
    return *g_current;
}

} // namespace

int NotationOrderVersion()
{
    // 1: Ł with L and ß as SS (before, they sorted after Ž)
    return current().table.Order == kDefault.Order ? 1 : 101;
}

void SelectNotation(int table) { build(table == 1 ? kAlternative : kDefault); }

QString DeleteFirst(const QString &sub, const QString &text)
{
    const qsizetype p = sub.isEmpty() ? -1 : text.indexOf(sub, 0, Qt::CaseSensitive);
    if (p < 0)
        return text;
    return text.left(p) + text.mid(p + sub.size(), 255);
}

QString TrimCharLeft(const QString &text, QChar c)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == c)
        ++i;
    return text.mid(i);
}

QString TrimCharRight(const QString &text, QChar c)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == c)
        --n;
    return text.left(n);
}

QString CollapseChar(const QString &text, QChar c)
{
    QString r;
    r.reserve(text.size());
    for (QChar ch : text)
        if (r.isEmpty() || ch != c || !r.endsWith(c))
            r += ch;
    return r;
}

QString NotationKey(const QString &text)
{
    const TNotacija &t = current().table;
    QString key;
    key.reserve(text.size());
    for (QChar c : text) {
        if (t.Ignored.contains(c))
            continue;
        const qsizetype p = t.TranslateFrom.indexOf(c);
        if (p >= 0 && t.TranslateTo.size() > p)
            key += t.TranslateTo.at(p);
        else
            key += c.toUpper();
    }
    return key;
}

int CompareNotationChar(const QString &a, const QString &b)
{
    const Collation &col = current();
    const QChar ca = a.isEmpty() ? QChar() : a.at(0).toUpper();
    const QChar cb = b.isEmpty() ? QChar() : b.at(0).toUpper();
    const int pa = col.table.Order.indexOf(ca) + 1;
    const int pb = col.table.Order.indexOf(cb) + 1;
    if (pa > 0 && pb > 0)
        return pa - pb;
    return CompareNotation(&ca, a.isEmpty() ? 0 : 1, &cb, b.isEmpty() ? 0 : 1);
}

namespace {
// The units of a text as the collation compares them: ignored ones left out, expansions
// spelled out.
class CollationUnits {
public:
    CollationUnits(const Collation &col, const QChar *s, qsizetype n) : m_col(col), m_s(s), m_n(n) {}
    // The next unit, or false at the end of the text.
    bool next(char16_t &u)
    {
        if (m_pending) {
            u = m_pending;
            m_pending = 0;
            return true;
        }
        while (m_i < m_n && m_col.weight[m_s[m_i].unicode()] < 0)
            ++m_i;
        if (m_i >= m_n)
            return false;
        u = m_s[m_i++].unicode();
        m_pending = m_col.second[u];
        return true;
    }

private:
    const Collation &m_col;
    const QChar *m_s;
    qsizetype m_n;
    qsizetype m_i = 0;
    char16_t m_pending = 0;
};
} // namespace

int CompareNotation(const QChar *a, qsizetype na, const QChar *b, qsizetype nb)
{
    const Collation &col = current();
    CollationUnits ka(col, a, na), kb(col, b, nb);
    qsizetype la = 0, lb = 0;
    char16_t ua = 0, ub = 0;
    for (;;) {
        const bool moreA = ka.next(ua);
        const bool moreB = kb.next(ub);
        la += moreA;
        lb += moreB;
        if (!moreA || !moreB)
            break;
        const qint64 wa = col.weight[ua], wb = col.weight[ub];
        if (wa != wb) {
            const int pa = col.position[ua], pb = col.position[ub];
            if (pa > 0 && pb > 0)
                return pa - pb;
            return wa < wb ? -1 : 1;
        }
    }
    // one key ended: the rest of each key counts towards its length
    while (ka.next(ua))
        ++la;
    while (kb.next(ub))
        ++lb;
    return int(la - lb);
}

int CompareNotation(const QString &a, const QString &b) { return CompareNotation(a.constData(), a.size(), b.constData(), b.size()); }

int CompareNotationCaseTieBreak(const QChar *a, qsizetype na, const QChar *b, qsizetype nb)
{
    const int r = CompareNotation(a, na, b, nb);
    if (r != 0)
        return r;
    return QStringView(a, na).compare(QStringView(b, nb), Qt::CaseSensitive);
}

bool IsNonNegativeNumber(const QString &text)
{
    double v = 0;
    return parseFloat(text, &v) && v >= 0;
}

bool IsAllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString PadRight(const QString &text, int width, QChar fill)
{
    if (width <= 0)
        return QString();
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), fill);
}

QString PadLeft(const QString &text, int width, QChar fill)
{
    if (width <= 0)
        return QString();
    if (text.size() >= width)
        return text.right(width);
    return QString(width - text.size(), fill) + text;
}

QString DeleteAll(const QString &text, const QString &sub)
{
    if (sub.isEmpty())
        return text;
    QString r = text;
    for (qsizetype p = r.indexOf(sub); p >= 0; p = r.indexOf(sub))
        r.remove(p, sub.size());
    return r;
}

} // namespace kqz
