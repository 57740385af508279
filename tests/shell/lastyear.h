#pragma once
// Last year's installation for the carry-over tests: a database in this program's own format
// (every table of the catalogue with its schema marker and built-in rows) holding the persons
// and VIR.DAT income rows a test gives, the registry key that names its directory, and the
// ways such a file arrives damaged.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kqz::test {

// One row of posebe.dat in field order: ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, MatSt, PF,
// ID_davcna.
using PersonRow = QVariantList;
// One row of virdoh.dat in field order: ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh,
// Znesek, Stroski, AkontacijaRS, AkontacijaEU, Prispevki, Datum, UpoVzd, Rezident.
using IncomeRow = QVariantList;

PersonRow payer(double id, const QString &name, const QString &taxNumber, const QVariant &taxOffice);
PersonRow taxpayer(double id, const QString &name, const QString &surname, const QString &taxNumber);

// Creates dir (when missing) and dir/morvik.db with every table of the catalogue, then the rows.
// Returns the database file.
QString makeLastYearDatabase(const QString &dir, const QList<PersonRow> &persons, const QList<IncomeRow> &incomes = {});

// Runs statements on the file as they stand.
void runOnFile(const QString &file, const QStringList &statements);
// Last year's persons table as a foreign or damaged file may hold it: the same columns without
// constraints, triggers or indexes, so that it keeps rows the program would never write. The
// file is compacted, so that rows added later take the pages at its end.
void loosenPersonsTable(const QString &file);
// Appends rows as they stand, each giving every column in order.
void insertRaw(const QString &file, const QString &table, const QList<QVariantList> &rows);

// "\Software\KQZ\Morvik2012\Direktoriji" value "Podatki" := dir.
void registerLastYear(const QString &dir);

// Breaks the chain of pages that holds a long text: the first page filled with nothing but the
// character c (as stored, UTF-16) loses its link to the next. Answers whether one was found.
bool breakLongText(const QString &file, QChar c);

// Keeps the first `bytes` bytes of the file.
void cutShort(const QString &file, qint64 bytes);

QByteArray fileHash(const QString &file);

} // namespace kqz::test
