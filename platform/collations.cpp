#include "collations.h"

#include "connection.h"
#include "databaseinternal.h"
#include "sqlhelpers.h"

#include <QDir>
#include <QVarLengthArray>
#include <sqlite3.h>

#include <cstring>

namespace kqz {

namespace {

TextCompare g_sl = nullptr;
TextCompare g_slCi = nullptr;
int g_orderVersion = 0;

int sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

// SQLite hands UTF-16 text as byte counts, straight from its pages, at any address: text that
// does not lie on an even address is copied before it is read as QChar. (Asking SQLite for
// aligned text instead makes it copy both texts into new memory for every comparison.)
class AlignedText {
public:
    AlignedText(const void *text, int bytes) : m_size(bytes / 2)
    {
        if ((reinterpret_cast<quintptr>(text) & 1) == 0) {
            m_text = static_cast<const QChar *>(text);
            return;
        }
        m_copy.resize(m_size);
        memcpy(m_copy.data(), text, size_t(m_size) * 2);
        m_text = m_copy.constData();
    }
    const QChar *data() const { return m_text; }
    qsizetype size() const { return m_size; }

private:
    const QChar *m_text = nullptr;
    qsizetype m_size = 0;
    QVarLengthArray<QChar, 128> m_copy;
};

int collate(TextCompare compare, int na, const void *a, int nb, const void *b)
{
    // Equal text is equal in every order: an index over a column that repeats one value (the
    // year) compares it for every row it takes.
    if (na == nb && memcmp(a, b, size_t(na)) == 0)
        return 0;
    const AlignedText ta(a, na), tb(b, nb);
    return sign(compare(ta.data(), ta.size(), tb.data(), tb.size()));
}

} // namespace

int collateSl(void *, int na, const void *a, int nb, const void *b) { return collate(g_sl, na, a, nb, b); }

int collateSlCi(void *, int na, const void *a, int nb, const void *b) { return collate(g_slCi, na, a, nb, b); }

// upper() and lower() of SQLite know only ASCII; these know Č, Š, Ž and the rest of Unicode.
template <bool Upper>
void changeCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const void *text = sqlite3_value_text16(argv[0]);
    const int bytes = sqlite3_value_bytes16(argv[0]);
    QString s(bytes / 2, Qt::Uninitialized); // copied: the engine does not promise an even address
    memcpy(s.data(), text, size_t(bytes / 2) * 2);
    const QString r = Upper ? s.toUpper() : s.toLower();
    sqlite3_result_text16(ctx, r.utf16(), int(r.size() * 2), SQLITE_TRANSIENT);
}

template void changeCase<true>(sqlite3_context *, int, sqlite3_value **);
template void changeCase<false>(sqlite3_context *, int, sqlite3_value **);

// Rebuilds the indexes over text when the file's were built with another order of the
// collations (see setTextCollations).
void reindexForOrder(QSqlDatabase &db)
{
    if (selectValue(db, QStringLiteral("PRAGMA user_version")).toInt() == g_orderVersion)
        return;
    if (sqlite3_db_readonly(sqliteHandle(db), "main") == 1)
        return;
    try {
        Transaction t(db);
        execSql(db, QStringLiteral("REINDEX SL")).finish();
        execSql(db, QStringLiteral("REINDEX SL_CI")).finish();
        execSql(db, QStringLiteral("PRAGMA user_version = %1").arg(g_orderVersion)).finish();
        t.commit();
    } catch (const DatabaseError &e) {
        throw DatabaseError(QStringLiteral("The indexes of '%1' could not be rebuilt for the text order: %2")
                                .arg(QDir::toNativeSeparators(db.databaseName()), e.message()),
                            e.code());
    }
}

void setTextCollations(TextCompare sl, TextCompare slCi, int orderVersion)
{
    g_sl = sl;
    g_slCi = slCi;
    g_orderVersion = orderVersion;
}

bool textCollationsSet() { return g_sl && g_slCi; }

} // namespace kqz
