/*
 * Merges condition lines into the lines of a query's SQL. MergeSql walks the conditions, and a
 * condition that names a clause switches the current clause. Each condition is cleaned with
 * StripClauseKeyword and TrimConnectors. MergeSql then finds or creates that clause in the SQL
 * list and appends the condition at the clause's end. ClauseKind decides both which clause a
 * condition names and which clause each SQL line starts.
 */
#include "Uzlijsql.h"

#include "KQZStr.h"

namespace kqz {

namespace {

// Indexed by ClauseKindNumber, so entry 0 pairs with ClauseNone and is never searched for.
const char *const kKeywords[] = {"", "SELECT", "FROM", "WHERE", "ORDER BY", "GROUP BY"};
const QString kIndent = QStringLiteral("         ");

QString collapseBlanks(const QString &s) { return CollapseChar(s, QLatin1Char(' ')); }

} // namespace

bool ClauseKind(const QString &line, int &kind)
{
    const QString up = line.toUpper();
    bool found = false;
    // Every keyword is tried and the highest-numbered match wins, so a line holding both FROM and
    // WHERE counts as WHERE.
    for (int k = ClauseSelect; k <= ClauseGroupBy; ++k) {
        if (up.contains(QLatin1String(kKeywords[k]))) {
            kind = k;
            found = true;
        }
    }
    return found;
}

QString StripClauseKeyword(const QString &line, int kind)
{
    if (kind < ClauseSelect || kind > ClauseGroupBy)
        return line;
    return DeleteFirst(QLatin1String(kKeywords[kind]), line);
}

QString TrimConnectors(const QString &line)
{
    const QChar blank(QLatin1Char(' ')), comma(QLatin1Char(','));
    QString s = TrimCharRight(TrimCharLeft(line, blank), blank);
    s = TrimCharRight(TrimCharLeft(s, comma), comma);
    if (s.left(3).toUpper() == QLatin1String("AND"))
        s.remove(0, 3);
    if (s.size() >= 3 && s.right(3).toUpper() == QLatin1String("AND"))
        s.chop(3);
    if (s.left(2).toUpper() == QLatin1String("OR"))
        s.remove(0, 2);
    if (s.size() >= 2 && s.right(2).toUpper() == QLatin1String("OR"))
        s.chop(2);
    s = TrimCharRight(TrimCharLeft(s, blank), blank);
    s = TrimCharRight(TrimCharLeft(s, comma), comma);
    s = TrimCharRight(TrimCharLeft(s, blank), blank);
    return s;
}

void MergeSql(const QStringList &conditions, QStringList &sql)
{
    int k = ClauseNone;
    for (const QString &line : conditions) {
        QString cond = line;
        int kind = k;
        if (ClauseKind(cond, kind)) {
            k = kind;
            cond = StripClauseKeyword(cond, k);
        }
        // A line before any keyword names no clause: it has no place to go.
        if (k == ClauseNone)
            continue;
        cond = collapseBlanks(TrimConnectors(cond));
        if (cond.isEmpty())
            continue;

        int i = 0;
        int lineKind = ClauseNone;
        // lineKind is not reset between lines, so a line with no keyword keeps the clause of the
        // keyword line above it.
        for (; i < sql.size(); ++i) {
            ClauseKind(sql[i], lineKind);
            if (lineKind >= k)
                break;
        }
        bool isNew = false;
        // Example: SQL lines SELECT, FROM, ORDER BY and a WHERE condition. The scan stops at ORDER
        // BY (4 > 3), so WHERE is inserted before it and the condition follows with no connector.
        if (i >= sql.size() || lineKind > k) {
            sql.insert(i, QLatin1String(kKeywords[k]));
            isNew = true;
            ++i;
        } else {
            bool present = false;
            int j = i;
            for (; j < sql.size(); ++j) {
                int jk = k;
                if (ClauseKind(sql[j], jk) && jk != k)
                    break;
                if (collapseBlanks(sql[j]).contains(cond))
                    present = true;
            }
            if (present)
                continue;
            i = j;
        }
        QString connector;
        if (!isNew)
            connector = k == ClauseWhere ? QStringLiteral("AND ") : QStringLiteral(",");
        sql.insert(i, kIndent + connector + cond);
    }
}

} // namespace kqz
