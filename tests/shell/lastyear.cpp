/*
 * Builds the previous year's database files for the tests and damages them on purpose.
 * makeLastYearDatabase creates every catalogue table with its built-in rows and marker, adds the
 * given persons and incomes, and returns the file's path. The other helpers reopen that file under
 * the same connection name to run statements or insert raw rows, or they edit its bytes directly.
 * registerLastYear points the registry at the directory.
 */
#include "lastyear.h"

#include "F022KPrp.h"
#include "TextCollations.h"
#include "U022Katalog.h"
#include "database.h"
#include "registry.h"
#include "tables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace kqz::test {

namespace {
// Every helper opens and closes this one connection name, so they must run one after another.
const QString kFixture = QStringLiteral("LastYearFixture");
}

PersonRow payer(double id, const QString &name, const QString &taxNumber, const QVariant &taxOffice)
{
    return {id, name, QVariant(), QStringLiteral("Tržaška cesta 1, Ljubljana"), taxNumber, QStringLiteral("1234567"),
            QStringLiteral("P"), taxOffice};
}

PersonRow taxpayer(double id, const QString &name, const QString &surname, const QString &taxNumber)
{
    // An empty surname is stored as null, not as an empty string.
    return {id, name, surname.isEmpty() ? QVariant() : QVariant(surname), QStringLiteral("Cankarjeva 2, Maribor"), taxNumber,
            QVariant(), QStringLiteral("Z"), QVariant()};
}

QString makeLastYearDatabase(const QString &dir, const QList<PersonRow> &persons, const QList<IncomeRow> &incomes)
{
    installTextCollations();
    QDir().mkpath(dir);
    {
        QSqlDatabase db = openDatabase(kFixture, dir);
        // Tables, built-in rows, markers and test rows commit together or not at all.
        Transaction tr(db);
        for (const CatalogueTable &t : SchemaCatalogue()) {
            createTable(db, t.definition);
            if (!t.builtInRows.isEmpty())
                insertRows(db, t.definition, t.builtInRows);
            writeMarker(db, t.definition.name, t.definition.marker);
        }
        insertRows(db, FindCatalogueTable(QStringLiteral("posebe.dat"))->definition, persons);
        insertRows(db, FindCatalogueTable(QStringLiteral("virdoh.dat"))->definition, incomes);
        tr.commit();
    }
    closeDatabase(kFixture);
    return QDir(dir).filePath(databaseFileName());
}

void runOnFile(const QString &file, const QStringList &statements)
{
    installTextCollations();
    {
        QSqlDatabase db = openDatabaseFile(kFixture, file);
        for (const QString &s : statements)
            execSql(db, s).finish();
    }
    closeDatabase(kFixture);
}

void loosenPersonsTable(const QString &file)
{
    // Rebuilds posebe without column types or constraints, so that rows the strict schema would
    // refuse can be inserted; VACUUM then rewrites the file.
    runOnFile(file, {QStringLiteral("ALTER TABLE posebe RENAME TO posebe_strogi"),
                     QStringLiteral("CREATE TABLE posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, MatSt, PF, ID_davcna)"),
                     QStringLiteral("INSERT INTO posebe SELECT ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, MatSt, PF, ID_davcna "
                                    "FROM posebe_strogi"),
                     QStringLiteral("DROP TABLE posebe_strogi"), QStringLiteral("VACUUM")});
}

void insertRaw(const QString &file, const QString &table, const QList<QVariantList> &rows)
{
    installTextCollations();
    {
        QSqlDatabase db = openDatabaseFile(kFixture, file);
        for (const QVariantList &row : rows) {
            QStringList marks;
            for (qsizetype i = 0; i < row.size(); ++i)
                marks << QStringLiteral("?");
            // One placeholder per value, with the table name quoted.
            execSql(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteIdentifier(table), marks.join(QLatin1Char(','))), row)
                .finish();
        }
    }
    closeDatabase(kFixture);
}

void registerLastYear(const QString &dir)
{
    Registry::instance().writeString(StaraVerzijaKey, QStringLiteral("Podatki"), dir);
}

void cutShort(const QString &file, qint64 bytes)
{
    QFile f(file);
    // If the file cannot be shortened, the whole test run stops.
    if (!f.resize(bytes))
        qFatal("cannot cut %s", qPrintable(file));
}

bool breakLongText(const QString &file, QChar c)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    // Assumes 4096-byte pages and text stored as UTF-16 with the low byte first.
    const int page = 4096;
    QByteArray unit(2, '\0');
    unit[0] = char(c.unicode() & 0xff);
    unit[1] = char(c.unicode() >> 8);
    // 2046 copies of the character make 4092 bytes, which fill a page after its 4-byte link.
    const QByteArray body = unit.repeated((page - 4) / 2);
    for (qsizetype at = 0; at + page <= bytes.size(); at += page) {
        // An overflow page: 4 bytes of link, then the text.
        if (bytes.mid(at + 4, body.size()) != body)
            continue;
        f.seek(at);
        // Zeroes the link of the first fully filled page, which ends the text's chain of pages
        // there.
        f.write(QByteArray(4, '\0'));
        return true;
    }
    return false;
}

QByteArray fileHash(const QString &file)
{
    QFile f(file);
    // An unreadable file gives an empty hash.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace kqz::test
