/*
 * Allocates keys for new rows in one of four ways chosen by Vrstaidenta. The table kinds read the
 * MAX or MIN of the key column through the table's connection and step outward from it; the
 * sequence kind raises a counter in SEKVENCA with one UPDATE ... RETURNING and retries while it is
 * refused. AssignIdent picks the kind, writes the key into the table's current row and returns it;
 * a missing table or table name, an unknown kind or a declined retry raise EDBISAMIdent.
 */
#include "DBISAMIdent.h"

#include "database.h"
#include "dialogs.h"
#include "records.h"

#include <QSqlQuery>
#include <QThread>

namespace kqz {

namespace {

// Immediate attempts per round; after a round the user is asked and, on Yes, the loop waits this
// long before the next.
constexpr int kAttemptsInARow = 3;
constexpr int kWaitBeforeRetryMs = 1000;

void requireTable(const DataSet *table)
{
    if (!table || table->TableName.isEmpty())
        throw EDBISAMIdent(QStringLiteral("EDBISAMIdent: Tabela ni kreirana"));
}

QString keyOf(const DataSet *table, const QString &keyField)
{
    // An empty key field name gives "ID_" plus the table name, e.g. table RACUN gives ID_RACUN.
    return keyField.isEmpty() ? QStringLiteral("ID_") + table->TableName : keyField;
}

// The highest (max) or lowest (min) committed key; an invalid QVariant in an empty table.
QVariant edgeKey(const DataSet *table, const QString &keyField, const char *edge)
{
    return selectValue(openConnection(table->connectionName()),
                       QStringLiteral("SELECT %1(%2) FROM %3").arg(QLatin1String(edge), quoteIdentifier(keyOf(table, keyField)), quoteIdentifier(table->TableName)));
}

} // namespace

TDBISAMIdent::TDBISAMIdent(QObject *owner) : QObject(owner) {}

double TDBISAMIdent::NextAbove(DataSet *table, const QString &keyField)
{
    requireTable(table);
    const QVariant last = edgeKey(table, keyField, "max");
    // An empty table gives NULL and so the key 1; otherwise max + 1, e.g. keys up to 41 give 42.
    return last.isNull() ? 1 : last.toDouble() + 1;
}

double TDBISAMIdent::NextBelow(DataSet *table, const QString &keyField)
{
    requireTable(table);
    const QVariant first = edgeKey(table, keyField, "min");
    // The mirror image: NULL gives -1, a lowest key of -7 gives -8.
    return first.isNull() ? -1 : first.toDouble() - 1;
}

double TDBISAMIdent::NextOutside(DataSet *table, const QString &keyField)
{
    const double above = NextAbove(table, keyField);
    const double below = NextBelow(table, keyField);
    // The result is the positive value farther out. Keys 1..5 and -3: above 6, below -4, so 6.
    // Keys -9..2: above 3, below -10, so 10. An empty table gives 1.
    return above > -below ? above : -below;
}

double TDBISAMIdent::NextFromSequence() { return nextFromSequence(DatabaseName); }

double TDBISAMIdent::sequenceAttempt(const QString &connection)
{
    // One statement: the counter of the first row goes up by one under the write lock.
    const QString column = quoteIdentifier(StolpecSekvence);
    // The counter row is the one with the lowest ID_SEKVENCA; a NULL counter counts as 0, so its
    // first value is 1.
    QSqlQuery q = execSql(openConnection(connection),
                          QStringLiteral("UPDATE \"SEKVENCA\" SET %1 = coalesce(%1, 0) + 1 WHERE rowid = "
                                         "(SELECT rowid FROM \"SEKVENCA\" ORDER BY \"ID_SEKVENCA\" LIMIT 1) RETURNING %1")
                              .arg(column));
    // With no row to update there is no result, so an empty SEKVENCA raises instead of giving a
    // key.
    if (!q.next())
        throw DatabaseError(QStringLiteral("Table 'SEKVENCA' is empty"));
    const double value = q.value(0).toDouble();
    q.finish();
    return value;
}

double TDBISAMIdent::nextFromSequence(const QString &connection)
{
    // An empty column name is refused before any database work.
    if (StolpecSekvence.isEmpty())
        throw EDBISAMIdent(QStringLiteral("Lastnost StolpecSekvence ni definirana"));
    for (;;) {
        for (int attempt = 0; attempt < kAttemptsInARow; ++attempt) {
            try {
                // Any Error counts as a refusal; the first success returns at once.
                return sequenceAttempt(connection);
            } catch (const Error &) {
                // locked or otherwise refused: at once again
            }
        }
        // After three refusals the user decides: No raises, Yes waits a second and starts another
        // three attempts, with no limit on rounds.
        if (askUser(MessageKind::Warning, QStringLiteral("Identifikacijska tabela je zaklenjena! Poskusim znova? "), {Button::Yes, Button::No})
            != Button::Yes)
            throw EDBISAMIdent(QStringLiteral("EDBISAMIdent: Ident ni bil dodeljen"));
        QThread::msleep(kWaitBeforeRetryMs);
    }
}

double TDBISAMIdent::AssignIdent(DataSet *table, const QString &keyField)
{
    double key = 0;
    switch (Vrstaidenta) {
    case 0:
        key = NextAbove(table, keyField);
        break;
    case 1:
        key = NextBelow(table, keyField);
        break;
    case 2:
        key = NextOutside(table, keyField);
        break;
    case 3:
        // The sequence kind needs the table only for its connection, so it is checked before that
        // connection is read.
        requireTable(table);
        key = nextFromSequence(table->connectionName());
        break;
    default:
        throw EDBISAMIdent(QStringLiteral("EDBISAMIdent: Lastnost Vrstaidenta ni določena"));
    }
    // Checked once more for every kind before the key is written into the current row.
    requireTable(table);
    table->fieldByName(keyOf(table, keyField)).setValue(key);
    return key;
}

} // namespace kqz
