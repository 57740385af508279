/*
 * Checks a table's columns before a save and deletes rows by key. The checks never stop at the
 * first finding: each failing column adds its own message to the FRM022Napake error list, and only
 * CheckIntegerDigits also answers with a result. Both table-wide checks first require a dataset of
 * table kind and otherwise raise Error. Column names are matched against their lists of exempt
 * bookkeeping columns without regard to case.
 */
#include "LibDB.h"

#include "F022Napake.h"
#include "KQZmsg.h"
#include "database.h"
#include "errors.h"
#include "numbers.h"
#include "records.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>

namespace kqz {

namespace {

void requireTable(const DataSet &table)
{
    if (table.kind() != DataSet::Kind::Table)
        throw Error(QStringLiteral("ELibDB: Test obvetnih polj se izvaja le nad TDBISAMTable"));
}

QString tableKeyName(const DataSet &table)
{
    QString name = table.TableName;
    // Only the part before the last dot names the key, so NAME.EXT gives ID_NAME.
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    return QStringLiteral("ID_") + name;
}

bool isOneOf(const QString &name, const QStringList &names)
{
    for (const QString &n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void CheckTableRequired(DataSet &table)
{
    requireTable(table);
    const QStringList exempt{tableKeyName(table), QStringLiteral("ID_SKUPKM"), QStringLiteral("ID_UPRABNK"), QStringLiteral("DAT_SPRZAP"),
                             QStringLiteral("STORNO")};
    for (const auto &f : table.fields())
        if (f->Required && !isOneOf(f->FieldName, exempt) && f->asString().isEmpty())
            FRM022Napake->DodajNapako(QStringLiteral("Polje ") + f->displayName() + QStringLiteral(" ne sme biti prazno!"));
}

void CheckTableNonZero(DataSet &table)
{
    requireTable(table);
    // Here the key is "ID_" with the whole table name, dot included.
    const QStringList exempt{QStringLiteral("ID_") + table.TableName, QStringLiteral("ID_UPRABNK"), QStringLiteral("DAT_SPRZAP"),
                             QStringLiteral("STORNO"), QStringLiteral("MESOD"), QStringLiteral("LETOOD"), QStringLiteral("MESDO"),
                             QStringLiteral("LETODO"), QStringLiteral("DATUM")};
    for (const auto &f : table.fields())
        if (f->Tag == 1 && !isOneOf(f->FieldName, exempt) && roundDecimal(f->asFloat(), 2) == 0.0)
            FRM022Napake->DodajNapako(QStringLiteral("Polje ") + f->displayName() + QStringLiteral(" ne sme biti 0!"));
}

bool CheckIntegerDigits(Field &field, int integerDigits, int decimals, bool nonZero)
{
    if (field.isNull())
        return true;
    const QString label = field.displayName();
    try {
        // The limit is tested on the value as it will be stored, so a value that rounds up to
        // the limit is refused instead of being stored with a digit too many.
        const double rounded = roundDecimal(field.asFloat(), decimals);
        // With integerDigits 3 and decimals 2, 999.996 rounds to 1000.00 and is refused; 999.994
        // becomes 999.99 and passes.
        if (rounded >= std::pow(10.0, integerDigits)) {
            FRM022Napake->DodajNapako(QStringLiteral("V polje ") + label + QStringLiteral(" je dovoljeno vnesti največ ") +
                                      QString::number(integerDigits) + QStringLiteral(" celih mest!"));
            return false;
        }
        // Written back before the zero test, so a refused 0 still leaves the field rounded.
        field.setValue(rounded);
        if (nonZero && rounded == 0.0) {
            FRM022Napake->DodajNapako(QStringLiteral("Vrednost polja ") + label + QStringLiteral(" ne sme biti 0!"));
            return false;
        }
    } catch (const Error &) {
        FRM022Napake->DodajNapako(QStringLiteral("Nepravilna vsebina polja ") + label + QStringLiteral("!"));
        return false;
    }
    return true;
}

bool DeleteByKey(const QString &table, const QString &keyColumn, const QString &keyValue)
{
    if (ConfirmRecordDelete() != Button::Yes)
        return false;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("MORVIK")));
    // The names are quoted as identifiers and the key value is bound, so the value never becomes
    // part of the statement's text.
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteIdentifier(table), quoteIdentifier(keyColumn)));
    q.addBindValue(keyValue);
    // The database's own message is not shown, only a general one.
    if (!q.exec()) {
        ShowError(QStringLiteral("Brisanje ni možno!"));
        return false;
    }
    return true;
}

} // namespace kqz
