/*
 * Tests how StartDatabase prepares a data directory: the first build of every table, the stored
 * schema and built-in rows against fixtures, restarts that keep, rebuild or renew tables, and
 * starts that fail, run short of memory or were killed midway. Each test makes its own
 * DataEnvironment, starts the database, changes it through plain SQL, then restarts and compares
 * what the start left with what was recorded before. The helpers in the anonymous namespace go
 * through the one connection named ImeBaze and the global DM022Osnova, and capture rows, raw pages
 * and file snapshots for those before-and-after checks. The cleanup slot deletes the global and
 * resets the build hook and the journal limit, so no test's state reaches the next.
 */
#include "D022Osnova.h"
#include "dbstart.h"
#include "U022Baze.h"
#include "U022Katalog.h"
#include "database.h"
#include "statementjournal.h"
#include "tables.h"
#include "testenv.h"
#include "besidefiles.h"
#include "durablefile.h"
#include "cataloguetables.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QApplication>
#include <QLabel>

using namespace kqz;

namespace {

// Every helper goes through this call, so queries always run on the connection named ImeBaze, the
// one StartDatabase prepares; a test that checks after a failed start still asks for that name.
QSqlDatabase db() { return openConnection(ImeBaze); }

// Returns the first value as an int, so it serves counts and also single values such as the id
// looked up by code "2500" or an ID_Zavezanec below; a null QVariant reads as 0.
int count(const QString &sql, const QVariantList &values = {}) { return selectValue(db(), sql, values).toInt(); }

// Deleting the global before StartDatabase makes each restart a fresh start on the same directory,
// as the program's next run would be; tests call it between their edits and their checks.
void restart(const QString &dir)
{
    delete DM022Osnova;
    StartDatabase(dir);
}

// Reads a tab-separated fixture from KQZ_TEST_DATA, skipping empty lines and lines that begin with
// '#'; fields are not trimmed. A missing fixture ends the whole run through qFatal rather than
// failing one test.
QList<QStringList> readTsv(const QString &name)
{
    QFile f(QStringLiteral(KQZ_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("missing fixture %s", qPrintable(name));
    QList<QStringList> out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            out << line.split(QLatin1Char('\t'));
    return out;
}

// Runs a start that is meant to fail and returns the Error's message; a start that succeeds gives
// "<no error>", so a QCOMPARE against the expected text shows the mismatch instead of passing.
// Only Error is caught; any other exception goes up to the caller.
QString startError(const QString &dir)
{
    try {
        StartDatabase(dir);
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The 17 tables with built-in rows and how many.
const QMap<QString, int> kBuiltIn{{QStringLiteral("poknacrt"), 45},   {QStringLiteral("vrstadoh"), 24},   {QStringLiteral("davcna"), 15},
                                  {QStringLiteral("vrstaopro"), 42},  {QStringLiteral("vrstadohpov"), 10}, {QStringLiteral("VrstaPon"), 10},
                                  {QStringLiteral("VrstaVdc"), 9},    {QStringLiteral("VrstaOprkm"), 5},   {QStringLiteral("vrstaifi"), 4},
                                  {QStringLiteral("VrstaAps"), 2},    {QStringLiteral("vrvira"), 2},       {QStringLiteral("vrsta5900"), 2},
                                  {QStringLiteral("VrstaObr"), 1},    {QStringLiteral("VrstaOdiv"), 1},    {QStringLiteral("Vrsta6600"), 1},
                                  {QStringLiteral("VrstaSub"), 1},    {QStringLiteral("sporocila"), 7}};

using Environment = test::DataEnvironment;
using test::snapshot;

// The program's next start on the data directory leaves every file of it as it was.
void nextStartWritesNothing(const QString &dir)
{
    delete DM022Osnova;
    // The snapshot is taken with the database closed and compared as a whole map, so a file the
    // start adds, removes or changes fails the QCOMPARE.
    const QMap<QString, QString> before = snapshot(dir, false);
    QTest::qWait(20); // so that a write would show in the times
    StartDatabase(dir);
    // Closing again before the second snapshot means anything written when the database closes
    // also counts against the start.
    delete DM022Osnova;
    QCOMPARE(snapshot(dir, false), before);
}

// The tables whose indexes or triggers are not as the program makes them now.
QStringList tablesWithOutdatedObjects(const QSqlDatabase &d)
{
    QStringList out;
    // Walks SchemaCatalogue in its own order, so names come out in that order;
    // missingObjectsAreMadeAgain expects virdoh before posebe. An object the catalogue does not
    // define is not reported, as that test's extra index shows.
    for (const CatalogueTable &c : SchemaCatalogue())
        if (!outdatedObjects(c.definition, storedObjects(d, c.definition.name)).isEmpty())
            out << c.definition.name;
    return out;
}

// Every row of the table with its rowid, as text.
QString rowsOf(const QSqlDatabase &d, const QString &table)
{
    // Builds one expression "rowid || ',' || quote(...) || ..." over the catalogue's fields and
    // joins every row with '|'; quote() keeps NULL, numbers and text apart, so a changed type
    // shows as a different string. Rows come in scan order, not sorted.
    QStringList columns{QStringLiteral("rowid")};
    for (const FieldDef &f : FindCatalogueTable(table)->definition.fields)
        columns << QStringLiteral("quote(%1)").arg(quoteIdentifier(f.name));
    return selectValue(d, QStringLiteral("SELECT group_concat(%1, '|') FROM %2").arg(columns.join(QStringLiteral(" || ',' || ")), quoteIdentifier(table))).toString();
}

// The pages of the table's own tree (not its indexes), by number, as the file holds them.
QMap<int, QByteArray> pagesOf(const QSqlDatabase &d, const QString &dir, const QString &table)
{
    QMap<int, QByteArray> out;
    // The page size turns a page number into a file offset: numbers start at 1, so with 4096-byte
    // pages page 3 is read from offset 8192.
    const int size = selectValue(d, QStringLiteral("PRAGMA page_size")).toInt();
    // dbstat lists the pages of each btree by name; matching only the table's name leaves its
    // indexes out, and NOCASE lets callers pass the name in any case.
    QSqlQuery q = execSql(d, QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? COLLATE NOCASE"), {table});
    QFile f(QDir(dir).filePath(databaseFileName()));
    // A file that cannot be opened gives an empty map; callers then fail on their check of more
    // than 3 pages.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (q.next()) {
        const int page = q.value(0).toInt();
        f.seek(qint64(page - 1) * size);
        out.insert(page, f.read(size));
    }
    return out;
}

// Income rows and persons with gaps in their rowids, as a year of work leaves them.
void fillSomeRows(const QSqlDatabase &d)
{
    // All inserts and the delete run in one transaction and are written together at the commit.
    Transaction t(d);
    // Keys are i * 3, so 600 rows with ids 3 to 1800 and gaps of two between them.
    for (int i = 1; i <= 600; ++i)
        execSql(d, QStringLiteral("INSERT INTO virdoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Datum, Rezident) "
                                  "VALUES (?, '2013', 1, ?, 1101, ?, '2013-03-04', 'R')"),
                {i * 3, i + 1, i * 1.25});
    // Among multiples of 3 this removes the multiples of 21: 85 rows, leaving 515 with wider gaps.
    execSql(d, QStringLiteral("DELETE FROM virdoh WHERE ID_VIRDOH % 7 = 0"));
    // Tax numbers are "1" followed by i padded to seven digits, e.g. i = 5 gives "10000005".
    for (int i = 1; i <= 50; ++i)
        execSql(d, QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (?, ?, 'Čuk', 'Kraj', ?, 'Z')"),
                {i, QStringLiteral("Ime %1").arg(i), QStringLiteral("1%1").arg(i, 7, 10, QLatin1Char('0'))});
    t.commit();
}


} // namespace

// Each private slot is a test QtTest runs in declaration order; a slot ending in _data feeds rows
// to the slot of the same name.
class TestSchema : public QObject {
    Q_OBJECT

    QString helperOutput(QProcess &p) { return test::helperLine(p); }

private slots:
    // Runs after every test, passed or failed: deleting the global closes a start the test left
    // open, the empty hook keeps a lambda that captured a test's locals from being called later,
    // and 0 is the limit the tests use for a normal start.
    void cleanup()
    {
        delete DM022Osnova;
        SetTableBuildHook({});
        setStatementJournalGrowthLimit(0);
    }

    // The data directory lies two levels below a directory that does not exist yet, so the first
    // start must create the path.
    void firstStartBuildsEveryTable()
    {
        Environment env;
        const QString dir = env.root() + QStringLiteral("/nova/podatki");
        StartDatabase(dir);
        // Qt permission flags: the mask 0x7077 keeps the owner, group and other bits; the
        // directory must be rwx for its owner alone (0x7000) and the database file, next line, rw
        // for its owner alone (0x6000).
        QCOMPARE(int(QFileInfo(dir).permissions() & 0x7077), 0x7000);
        QCOMPARE(int(QFileInfo(QDir(dir).filePath(databaseFileName())).permissions() & 0x7077), 0x6000);

        const QStringList tables = tableNames(db());
        // Fixed counts of a fresh database: 37 tables, 328 fields in all, 181 rows, which is the
        // sum of kBuiltIn's 17 entries, and 163 indexes outside the marker table.
        QCOMPARE(tables.size(), 37);
        int fields = 0, rows = 0;
        for (const QString &t : tables) {
            fields += count(QStringLiteral("SELECT count(*) FROM pragma_table_info(?)"), {t});
            const int n = count(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(t)));
            // A table not in kBuiltIn gives 0, so every table but the 17 code lists must start
            // empty.
            QCOMPARE(n, kBuiltIn.value(t, 0));
            rows += n;
            const std::optional<TableMarker> m = readMarker(db(), t);
            QVERIFY(m.has_value());
            // Only davcna and VirSkupKm carry version 1; all others hold 0, sporocila alone has a
            // description, and every marker carries locale 1060.
            const bool one = t == QLatin1String("davcna") || t == QLatin1String("VirSkupKm");
            QCOMPARE(m->version, one ? 1 : 0);
            QCOMPARE(m->description, t == QLatin1String("sporocila") ? QStringLiteral("Opozorila") : QString(QLatin1String("")));
            QCOMPARE(m->locale, 1060);
        }
        QCOMPARE(fields, 328);
        QCOMPARE(rows, 181);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name <> ?"), {markerTableName()}), 163);
        QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    // The stored definition of every table, field and index, against the fixture.
    void schemaMatchesTheCatalogue()
    {
        Environment env;
        StartDatabase(env.dataDir());
        QString table;
        int checked = 0;
        // A "table" line sets the current table for the lines after it, a "field" line describes
        // one column, and any other line describes an index, so fields and indexes belong to the
        // last "table" line above them.
        for (const QStringList &l : readTsv(QStringLiteral("schema.tsv"))) {
            if (l.at(0) == QLatin1String("table")) {
                const CatalogueTable *t = FindCatalogueTable(l.at(1));
                QVERIFY2(t, qPrintable(l.at(1)));
                table = t->definition.name;
                // The fixture names tables with ".dat"; the catalogue name plus ".dat" must match
                // it exactly, case included.
                QCOMPARE(table + QStringLiteral(".dat"), l.at(1));
                QCOMPARE(readMarker(db(), table)->version, l.at(2).toInt());
                continue;
            }
            if (l.at(0) == QLatin1String("field")) {
                QSqlQuery q = execSql(db(), QStringLiteral("SELECT type, \"notnull\", pk, cid FROM pragma_table_info(?) WHERE name = ?"), {table, l.at(1)});
                QVERIFY2(q.next(), qPrintable(table + QLatin1Char('.') + l.at(1)));
                const QString type = l.at(2);
                // Maps fixture types to declared SQL types: float to REAL, integer to INTEGER,
                // date to DATE, anything else to TEXT(size), e.g. a string of size 35 to TEXT(35).
                const QString sqlType = type == QLatin1String("float")     ? QStringLiteral("REAL")
                                        : type == QLatin1String("integer") ? QStringLiteral("INTEGER")
                                        : type == QLatin1String("date")    ? QStringLiteral("DATE")
                                                                           : QStringLiteral("TEXT(%1)").arg(l.at(3));
                QCOMPARE(q.value(0).toString(), sqlType);
                // A field counts as NOT NULL when the fixture marks it required ("yes") or when it
                // is part of the primary key.
                QCOMPARE(q.value(1).toInt(), (l.at(4) == QLatin1String("yes") || q.value(2).toInt() > 0) ? 1 : 0);
                if (type == QLatin1String("string")) {
                    // Each string field must be cut by the table's insert trigger, whose stored
                    // SQL must hold substr("Field", 1, size) for it.
                    const QString fit = selectValue(db(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table + QStringLiteral("_fit_insert")}).toString();
                    QVERIFY2(fit.contains(QStringLiteral("substr(\"%1\", 1, %2)").arg(l.at(1), l.at(3))), qPrintable(table + QLatin1Char('.') + l.at(1)));
                }
                ++checked;
                continue;
            }
            const QStringList fields = l.at(2).split(QLatin1Char(';'));
            // For the primary key, the pk columns in key order must equal the fixture's
            // ';'-separated list.
            if (l.at(3) == QLatin1String("primary, unique")) {
                QStringList pk;
                QSqlQuery q = execSql(db(), QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
                while (q.next())
                    pk << q.value(0).toString();
                QCOMPARE(pk, fields);
                continue;
            }
            // Other indexes are found through indexName(table, name); only key columns (key = 1)
            // in seqno order, joined to the table's columns for their declared type.
            QSqlQuery q = execSql(db(), QStringLiteral("SELECT x.name, x.coll, t.type FROM pragma_index_xinfo(?) x "
                                                       "JOIN pragma_table_info(?) t ON t.name = x.name WHERE x.key = 1 ORDER BY x.seqno"),
                                  {indexName(table, l.at(1)), table});
            QStringList names;
            while (q.next()) {
                names << q.value(0).toString();
                const bool text = q.value(2).toString().startsWith(QLatin1String("TEXT"));
                // Expected collation: SL_CI for text columns of a case-insensitive index, SL for
                // other text columns, BINARY for non-text columns whatever the index kind.
                const bool ci = l.at(3) == QLatin1String("case-insensitive") && text;
                QCOMPARE(q.value(1).toString(), ci ? QStringLiteral("SL_CI") : (text ? QStringLiteral("SL") : QStringLiteral("BINARY")));
            }
            QCOMPARE(names, fields);
        }
        // Every field line was checked: 328, the same total firstStartBuildsEveryTable counts.
        QCOMPARE(checked, 328);
    }

    // Every built-in row as stored: names padded to their list's width, then cut to the field;
    // empty values are NULL.
    void builtInRowsMatchTheFixture()
    {
        Environment env;
        StartDatabase(env.dataDir());
        // Width, per fixture file, to which Naziv is padded with blanks before being cut to the
        // field's size; e.g. VrstaPon's "Odpravnine" grows to 70 characters and is cut to 61, ten
        // letters and 51 blanks, the value storedTextsOfNote reads.
        const QMap<QString, int> pad{{QStringLiteral("vrstadoh.dat"), 61}, {QStringLiteral("vrstadohpov.dat"), 60},
                                     {QStringLiteral("VrstaAps.dat"), 65},  {QStringLiteral("VrstaPon.dat"), 70},
                                     {QStringLiteral("vrvira.dat"), 57},    {QStringLiteral("vrstaifi.dat"), 28},
                                     {QStringLiteral("vrsta5900.dat"), 47}};
        QMap<QString, int> seen;
        for (const QStringList &l : readTsv(QStringLiteral("builtin_rows.tsv"))) {
            const CatalogueTable *t = FindCatalogueTable(l.at(0));
            QVERIFY(t);
            const TableDef &def = t->definition;
            QCOMPARE(l.size() - 1, def.fields.size());
            QSqlQuery q = execSql(db(), QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(quoteIdentifier(def.name), quoteIdentifier(def.fields.at(0).name)),
                                  {l.at(1).toDouble()});
            QVERIFY2(q.next(), qPrintable(l.at(0) + QLatin1Char(' ') + l.at(1)));
            for (int i = 0; i < def.fields.size(); ++i) {
                const FieldDef &f = def.fields.at(i);
                // "(empty)" in the fixture marks a value that must be stored as NULL.
                QString want = l.at(i + 1) == QLatin1String("(empty)") ? QString() : l.at(i + 1);
                if (f.name == QLatin1String("Naziv") && pad.contains(l.at(0)) && want.size() < pad.value(l.at(0)))
                    want += QString(pad.value(l.at(0)) - want.size(), QLatin1Char(' '));
                if (f.type == FieldType::String)
                    want = want.left(f.size);
                const QVariant got = q.value(i);
                const QString where = QStringLiteral("%1 key %2 field %3").arg(l.at(0), l.at(1), f.name);
                if (want.isEmpty()) {
                    QVERIFY2(got.isNull(), qPrintable(where));
                } else if (f.type == FieldType::String) {
                    // Non-empty strings must come back typed as text, not converted to numbers,
                    // and equal the padded and cut value; other types compare as doubles.
                    QVERIFY2(got.typeId() == QMetaType::QString, qPrintable(where));
                    QCOMPARE(got.toString(), want);
                } else {
                    QCOMPARE(got.toDouble(), want.toDouble());
                }
            }
            QVERIFY(!q.next());
            ++seen[def.name];
        }
        // Counting fixture rows per table and comparing with kBuiltIn shows the fixture lists the
        // built-in rows of every code list, no more and no fewer.
        QCOMPARE(seen, kBuiltIn);
    }

    // Single stored values checked one by one: a name cut within its field, a few codes and dates,
    // and a row whose text fields are all NULL.
    void storedTextsOfNote()
    {
        Environment env;
        StartDatabase(env.dataDir());
        const QString opro = selectValue(db(), QStringLiteral("SELECT Naziv FROM vrstaopro WHERE Oznaka = '8049'")).toString();
        QCOMPARE(opro.size(), 61);
        QVERIFY(opro.endsWith(QStringLiteral("odloč")));
        QVERIFY(opro.startsWith(QStringLiteral("Zamudne obresti, izplačane")));
        // count() reads the id of code "2500" here, not a count; the upper-case table name still
        // finds vrstadoh because SQLite matches table names without regard to case.
        QCOMPARE(count(QStringLiteral("SELECT ID_VrstaDoh FROM VRSTADOH WHERE Sifra = '2500'")), 19);
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT Sifra FROM vrstadoh WHERE ID_VrstaDoh = 1")).toString(), QStringLiteral("1101"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM VrstaSub WHERE Clen IS NULL AND Tocka IS NULL AND Oznaka IS NULL AND Naziv IS NULL")), 1);
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT Izvajalec FROM poknacrt WHERE Id_PokNacrt = 10")).toString(),
                 QStringLiteral("SLOVENICA ZAVAROVALNI[KA HIŠA D.D."));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM poknacrt WHERE Velja_od > 0")), 2);
        // All 45 plans have Velja_do 9999, and two of them have a Velja_od above 0.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM poknacrt WHERE Velja_do = 9999")), 45);
        // a name given wider than its field: its first 61 characters, blanks included
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT Naziv FROM VrstaPon WHERE Sifra = '7130'")).toString(),
                 QStringLiteral("Odpravnine") + QString(51, QLatin1Char(' ')));
    }

    // The record layer reads each field's type and size from the stored definition.
    void recordLayerSeesTheDefinitions()
    {
        Environment env;
        StartDatabase(env.dataDir());
        // A DataSet of kind Table opens by TableName; the name is given upper-case while the
        // stored table is lower-case.
        DataSet virdoh(DataSet::Kind::Table);
        virdoh.TableName = QStringLiteral("VIRDOH");
        virdoh.open();
        QCOMPARE(virdoh.fieldCount(), 13);
        QVERIFY(virdoh.fieldByName(QStringLiteral("LL")).DataType == FieldType::String);
        QCOMPARE(virdoh.fieldByName(QStringLiteral("LL")).Size, 4);
        QVERIFY(virdoh.fieldByName(QStringLiteral("Datum")).DataType == FieldType::Date);
        QVERIFY(virdoh.fieldByName(QStringLiteral("Znesek")).DataType == FieldType::Float);
        DataSet plans(DataSet::Kind::Table);
        plans.TableName = QStringLiteral("poknacrt");
        plans.open();
        QVERIFY(plans.fieldByName(QStringLiteral("Velja_od")).DataType == FieldType::Integer);
        QCOMPARE(plans.fieldByName(QStringLiteral("Izvajalec")).Size, 50);
        QCOMPARE(plans.recordCount(), 45);
    }

    // Plain SQL is cut too: a 40-character first name keeps its first 35.
    void plainSqlIsCutToTheField()
    {
        Environment env;
        StartDatabase(env.dataDir());
        // Five letters outside ASCII then 35 'x': 40 characters of one UTF-16 unit each; only the
        // first 35, five letters and 30 'x', must remain, counted in characters rather than bytes.
        const QString forty = QStringLiteral("Ščćžđ") + QString(35, QLatin1Char('x'));
        QCOMPARE(forty.size(), 40);
        execSql(db(), QStringLiteral("INSERT INTO POSEBE (ID_POsebe, P_Oseba, Sedez, DavSt, PF) VALUES (1, '%1', 'Kraj', '12345678', 'Z')").arg(forty));
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT P_Oseba FROM posebe")).toString(), forty.left(35));
        try {
            // Sedez is given as '' and PF is left out: the insert must throw a DatabaseError
            // naming Sedez, so an empty string counts as no value.
            execSql(db(), QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Sedez, DavSt) VALUES (2, 'Ime', '', '1')"));
            QFAIL("an empty required field was stored");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(), QStringLiteral("Field 'Sedez' must have a value"));
        }
    }

    // A restart leaves every table as it is, except the hints, which come back as built.
    void restartKeepsEditsAndRenewsHints()
    {
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        // Edits to two code lists, to sporocila and to user data, all before a single restart.
        execSql(db(), QStringLiteral("UPDATE vrstadoh SET Naziv = 'Popravljeno' WHERE ID_VrstaDoh = 2"));
        execSql(db(), QStringLiteral("DELETE FROM davcna WHERE ID_Davcna = 15"));
        execSql(db(), QStringLiteral("UPDATE sporocila SET Text = 'spremenjeno'"));
        execSql(db(), QStringLiteral("DELETE FROM sporocila WHERE Ident = 7"));
        execSql(db(), QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Sedez, DavSt, PF) VALUES (1, 'Ana', 'Kraj', '12345678', 'Z')"));
        restart(dir);
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT Naziv FROM vrstadoh WHERE ID_VrstaDoh = 2")).toString(), QStringLiteral("Popravljeno"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM davcna")), 14);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM posebe")), 1);
        // sporocila comes back with its 7 built-in rows and built texts, while davcna keeps 14 of
        // its 15 rows and vrstadoh keeps the edited name.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM sporocila")), 7);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM sporocila WHERE Text = 'spremenjeno'")), 0);
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT Text FROM sporocila WHERE Ident = 7")).toString(),
                 QStringLiteral("Za NEREZIDENTE, ki nimajo davčne številke je možen sledeč vnos: 00000000"));
    }

    // A marker that differs rebuilds a code list with its built-in rows only.
    void changedMarkerRebuildsCodeList_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("rows");
        // Each row: the table, the marker version written into it, the version the start must
        // write back, and the table's built-in row count.
        QTest::newRow("kind list stored as 1") << "vrstadoh" << 1 << 0 << 24;
        QTest::newRow("tax offices stored as 0") << "davcna" << 0 << 1 << 15;
        QTest::newRow("pension plans stored as 3") << "poknacrt" << 3 << 0 << 45;
    }

    void changedMarkerRebuildsCodeList()
    {
        QFETCH(QString, table);
        QFETCH(int, stored);
        QFETCH(int, expected);
        QFETCH(int, rows);
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        const TableDef &def = FindCatalogueTable(table)->definition;
        const QString key = quoteIdentifier(def.fields.at(0).name);
        // Keeps keys 1 to 3, then moves key 1 to 100, leaving 2, 3 and 100; a rebuild from
        // built-in rows gives keys 1 to rows again, e.g. 1 to 15 for davcna.
        execSql(db(), QStringLiteral("DELETE FROM %1 WHERE %2 > 3").arg(quoteIdentifier(table), key));
        execSql(db(), QStringLiteral("UPDATE %1 SET %2 = 100 WHERE %2 = 1").arg(quoteIdentifier(table), key));
        // A change in another code list, to show the rebuild stays within the one table.
        execSql(db(), QStringLiteral("UPDATE vrstaopro SET Oznaka = '9999' WHERE ID_VrstaOpro = 1"));
        // The marker gets the row's stored version, an empty description and locale 1060; a
        // version unlike the expected one makes the start rebuild the table.
        writeMarker(db(), table, {stored, QString(), 1060});
        restart(dir);
        QCOMPARE(readMarker(db(), table)->version, expected);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table))), rows);
        QCOMPARE(count(QStringLiteral("SELECT min(%1) FROM %2").arg(key, quoteIdentifier(table))), 1);
        QCOMPARE(count(QStringLiteral("SELECT max(%1) FROM %2").arg(key, quoteIdentifier(table))), rows);
        // the other lists were not touched
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT Oznaka FROM vrstaopro WHERE ID_VrstaOpro = 1")).toString(), QStringLiteral("9999"));
    }

    // A table that is missing is built alone; the others keep what they hold.
    void droppedTableIsRebuiltAlone()
    {
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        execSql(db(), QStringLiteral("UPDATE davcna SET Naziv = 'X' WHERE ID_Davcna = 1"));
        // A row of user data, to show the rebuild leaves other tables' contents alone.
        execSql(db(), QStringLiteral("INSERT INTO virdoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh) VALUES (1, '2013', 1, 2, 3)"));
        execSql(db(), QStringLiteral("DROP TABLE vrstadoh"));
        // Name and SQL of every stored object outside vrstadoh and sporocila; the same string
        // after the restart shows no other table, index or trigger was made again.
        const QString schemaBefore = selectValue(db(), QStringLiteral("SELECT group_concat(name || sql, '|') FROM sqlite_master WHERE tbl_name NOT IN ('vrstadoh', 'sporocila')")).toString();
        restart(dir);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vrstadoh")), 24);
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT Naziv FROM davcna WHERE ID_Davcna = 1")).toString(), QStringLiteral("X"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM virdoh")), 1);
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT group_concat(name || sql, '|') FROM sqlite_master WHERE tbl_name NOT IN ('vrstadoh', 'sporocila')")).toString(),
                 schemaBefore);
        QCOMPARE(tableNames(db()).size(), 37);
    }

    // A repair of the database killed while it wrote its new file leaves that file behind: the
    // next start removes it, so that it is never taken for the user's data.
    void unfinishedRepairIsRemovedAtStart()
    {
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        delete DM022Osnova;
        // The file holds 4096 zero bytes, no valid database; the start must delete it and still
        // open the real database.
        QFile fresh(QDir(dir).filePath(QStringLiteral("morvik.db.obnova")));
        QVERIFY(fresh.open(QIODevice::WriteOnly));
        fresh.write(QByteArray(4096, '\0'));
        fresh.close();
        StartDatabase(dir);
        QVERIFY(!fresh.exists());
        QCOMPARE(tableNames(db()).size(), 37);
    }

    // A table of the user's data whose marker differs is rebuilt with every row it held.
    void dataTableKeepsItsRows()
    {
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        for (int i = 1; i <= 3; ++i)
            execSql(db(), QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF, ID_davcna) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {i, QStringLiteral("Ime %1").arg(i), QStringLiteral("Čuk"), QStringLiteral("Kraj"), QStringLiteral("1234567%1").arg(i), QStringLiteral("Z"), 6});
        const QString before = selectValue(db(), QStringLiteral("SELECT group_concat(ID_POsebe || P_Oseba || Priimek || Sedez || DavSt || PF || ID_davcna, '|') FROM posebe")).toString();
        // Version 7 is unlike the 0 the catalogue expects, so the start rebuilds posebe; the
        // values must match the string taken before, its five indexes exist again, and no dialog
        // is shown.
        writeMarker(db(), QStringLiteral("posebe"), {7, QString(), 1060});
        restart(dir);
        QCOMPARE(readMarker(db(), QStringLiteral("posebe"))->version, 0);
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT group_concat(ID_POsebe || P_Oseba || Priimek || Sedez || DavSt || PF || ID_davcna, '|') FROM posebe")).toString(), before);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'posebe' AND type = 'index'")), 5);
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    // A start that rebuilds tables of the user's data (markers gone, as after a repair) says
    // which table and how far in a window of its own, gone once the start goes on; every row
    // comes over.
    void rebuildShowsWhichTableAndHowFar()
    {
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        for (int i = 1; i <= 3; ++i)
            execSql(db(), QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (?, ?, 'Čuk', 'Kraj', ?, 'Z')"),
                    {i, QStringLiteral("Ime %1").arg(i), QStringLiteral("1234567%1").arg(i)});
        const QString before = selectValue(db(), QStringLiteral("SELECT group_concat(ID_POsebe || P_Oseba || Priimek || Sedez || DavSt || PF, '|') FROM posebe")).toString();
        // Removing the markers of posebe and virdoh makes both unmarked for the next start.
        execSql(db(), QStringLiteral("DELETE FROM kqz_tables WHERE lower(table_name) IN ('posebe', 'virdoh')"));
        QStringList seen;
        // The hook runs once per table built and records the table with the label of the visible
        // progress window; a table built while that window is hidden or absent adds nothing.
        SetTableBuildHook([&](const QString &table) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("FRM022Obnova") && w->isVisible())
                    seen << table + QLatin1Char(':') + w->findChild<QLabel *>(QStringLiteral("lblTabela"))->text();
        });
        restart(dir);
        // virdoh is built first (1 of 2, no rows), then posebe (2 of 2, its 3 rows).
        QCOMPARE(seen, (QStringList{QStringLiteral("virdoh:Tabela virdoh.dat se prenaša v novo obliko (1. od 2).\nTabela nima zapisov."),
                                    QStringLiteral("posebe:Tabela posebe.dat se prenaša v novo obliko (2. od 2).\nVsi zapisi (3) so preneseni, tabela se ureja.")}));
        // After the start no top-level widget of that name is left.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("FRM022Obnova"));
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT group_concat(ID_POsebe || P_Oseba || Priimek || Sedez || DavSt || PF, '|') FROM posebe")).toString(), before);
        QCOMPARE(readMarker(db(), QStringLiteral("posebe"))->version, 0);
        // the next start rebuilds nothing and shows no window
        seen.clear();
        restart(dir);
        QVERIFY(seen.isEmpty());
    }

    // A register of tens of thousands of rows that lost every table marker (as a repair leaves
    // it) is copied table by table with its rows at start, each step changing megabytes: the start
    // reaches its end, every row keeps its values and rowid, and the next start writes nothing.
    // Amounts that an earlier structure held as text are left by the copy to the row-by-row road
    // through the trigger, and kept as numbers.
    void largeRegisterWithoutMarkersStarts()
    {
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        const TableDef &income = FindCatalogueTable(QStringLiteral("virdoh"))->definition;
        {
            // Every change runs in one transaction, so the start sees all of them or none.
            Transaction t(db());
            // the income table as an earlier structure had it: an amount of no declared type
            for (const SchemaObject &o : storedObjects(db(), income.name))
                execSql(db(), QStringLiteral("DROP %1 %2").arg(o.type.toUpper(), quoteIdentifier(o.name)));
            execSql(db(), QStringLiteral("DROP TABLE virdoh"));
            // createStatements yields the CREATE TABLE first; it is rewritten with Znesek given no
            // type, so that column keeps text as text.
            const QStringList statements = createStatements(income);
            QString table = statements.first();
            QVERIFY(table.contains(QLatin1String("\"Znesek\" REAL")));
            execSql(db(), table.replace(QLatin1String("\"Znesek\" REAL"), QLatin1String("\"Znesek\"")));
            // Only CREATE INDEX statements are run again: without fitting triggers, the inserts
            // below store their values unchanged.
            for (const QString &sql : statements)
                if (sql.startsWith(QLatin1String("CREATE INDEX")))
                    execSql(db(), sql);
            // 60000 rows with ids i * 3; when i is a multiple of 250 the amount is stored as
            // two-decimal text, 240 rows.
            execSql(db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                                         "INSERT INTO virdoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Stroski, Datum, UpoVzd, Rezident) "
                                         "SELECT i * 3, '2013', i % 20000 + 1, i % 40 + 2, 1101 + i % 9, "
                                         "CASE WHEN i % 250 = 0 THEN printf('%.2f', i * 1.25) ELSE i * 1.25 END, i % 13 * 0.5, "
                                         "date('2013-01-01', '+' || (i % 365) || ' days'), 'D', CASE i % 2 WHEN 0 THEN 'R' ELSE 'N' END FROM n"));
            execSql(db(), QStringLiteral("DELETE FROM virdoh WHERE ID_VIRDOH % 7 = 0"));
            // 20000 persons with long names; removing multiples of 11 takes 1818, leaving 18182.
            execSql(db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                         "INSERT INTO posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, MatSt, PF) "
                                         "SELECT i, 'Oseba številka ' || i || ' s polnim imenom', 'Čuk', 'Kraj ' || (i % 300), "
                                         "printf('%08d', 10000000 + i), printf('%07d', i), 'F' FROM n"));
            execSql(db(), QStringLiteral("DELETE FROM posebe WHERE ID_POsebe % 11 = 0"));
            // Empties the marker table, so every table, not only these two, is unmarked at the
            // next start.
            execSql(db(), QStringLiteral("DELETE FROM kqz_tables"));
            t.commit();
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM virdoh WHERE typeof(Znesek) = 'text'")), 206);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM virdoh")) > 50000);
        // 8 << 20 is 8 MiB; the shift binds tighter than '>', so the sum is compared with 8388608
        // bytes.
        QVERIFY(selectValue(db(), QStringLiteral("SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'virdoh%'")).toLongLong() > 8 << 20);
        // every row with its rowid, amounts as numbers
        const auto rows = [](const QString &table) {
            QStringList columns{QStringLiteral("rowid")};
            // Float fields are cast to REAL before quote(), so the text "312.50" and the number
            // 312.5 hash alike; ordering by rowid makes the hash depend on rowids, not scan order.
            for (const FieldDef &f : FindCatalogueTable(table)->definition.fields)
                columns << (f.type == FieldType::Float ? QStringLiteral("quote(CAST(%1 AS REAL))") : QStringLiteral("quote(%1)")).arg(quoteIdentifier(f.name));
            return QCryptographicHash::hash(selectValue(db(), QStringLiteral("SELECT group_concat(%1, '|') FROM (SELECT * FROM %2 ORDER BY rowid)")
                                                                  .arg(columns.join(QStringLiteral(" || ',' || ")), quoteIdentifier(table)))
                                                .toString()
                                                .toUtf8(),
                                            QCryptographicHash::Sha256);
        };
        const QByteArray incomes = rows(QStringLiteral("virdoh")), persons = rows(QStringLiteral("posebe"));
        const int incomeRows = count(QStringLiteral("SELECT count(*) FROM virdoh")), personRows = count(QStringLiteral("SELECT count(*) FROM posebe"));

        restart(dir);
        QVERIFY2(env.dialogs.messages.isEmpty(), qPrintable(env.dialogs.messages.value(0).text));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM virdoh")), incomeRows);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM posebe")), personRows);
        QCOMPARE(rows(QStringLiteral("virdoh")), incomes);
        QCOMPARE(rows(QStringLiteral("posebe")), persons);
        // After the copy no amount is left as text or any other type than real.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM virdoh WHERE typeof(Znesek) <> 'real'")), 0);
        // All 37 tables carry a marker again.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kqz_tables")), 37);
        QCOMPARE(tablesWithOutdatedObjects(db()), QStringList());
        QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // No refused-rows file: every row was taken.
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("virdoh_zavrnjeni.txt"))));

        // the next start copies nothing
        nextStartWritesNothing(dir);
    }

    // A communities-income table left by a build that stored version 0: brought to version 1;
    // a row the new definition refuses (no residence mark) is reported and saved, not lost.
    void oldCommunityIncomeTableIsUpgraded()
    {
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        // VirSkupKm is replaced by a structure that lets Rezident be NULL; row 1 has 'R' there and
        // row 2 NULL.
        execSql(db(), QStringLiteral("DROP TABLE VirSkupKm"));
        execSql(db(), QStringLiteral("CREATE TABLE VirSkupKm (ID_SkupKm REAL NOT NULL PRIMARY KEY, LL TEXT, ID_POsebe REAL, ID_Skupnosti REAL, "
                                     "ID_Zavezanec REAL, Delez REAL, Znesek REAL, Rezident TEXT)"));
        execSql(db(), QStringLiteral("INSERT INTO VirSkupKm VALUES (1, '2013', 1, 1, 2, 0.5, 100, 'R'), (2, '2013', 1, 1, 3, 0.5, 100, NULL)"));
        writeMarker(db(), QStringLiteral("VirSkupKm"), {0, QString(), 1060});
        // Ok is queued as the answer to a dialog, so the report the start shows does not wait.
        env.dialogs.answer(Button::Ok);
        restart(dir);
        QCOMPARE(readMarker(db(), QStringLiteral("VirSkupKm"))->version, 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM VirSkupKm")), 1);
        // count() reads ID_Zavezanec of the one row left: 2, the row with Rezident 'R'.
        QCOMPARE(count(QStringLiteral("SELECT ID_Zavezanec FROM VirSkupKm")), 2);
        QCOMPARE(env.dialogs.messages.size(), 1);
        QVERIFY2(env.dialogs.messages.at(0).text.contains(QLatin1String("VirSkupKm.dat")), qPrintable(env.dialogs.messages.at(0).text));
        QFile report(QDir(dir).filePath(QStringLiteral("VirSkupKm_zavrnjeni.txt")));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("ID_SkupKm\tLL\tID_POsebe\tID_Skupnosti\tID_Zavezanec\tDelez\tZnesek\tRezident\tRazlog"));
        // The NULL Rezident is written as an empty field between two tabs, followed by the reason.
        QCOMPARE(lines.at(1), QStringLiteral("2\t2013\t1\t1\t3\t0.5\t100\t\tField 'Rezident' must have a value"));
    }

    // The file of a rebuild's refused rows is the program's own: a FIFO or a link put at its
    // name stops the start at once, naming the file and why in words; the table keeps its rows
    // and its old structure, nothing is written through the link, and with the name free again
    // the next start rebuilds it and reports the row.
    void refusedRowsOnlyIntoARegularFile_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("FIFO") << true;
        QTest::newRow("link") << false;
    }
    void refusedRowsOnlyIntoARegularFile()
    {
        QFETCH(bool, pipe);
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        execSql(db(), QStringLiteral("DROP TABLE VirSkupKm"));
        execSql(db(), QStringLiteral("CREATE TABLE VirSkupKm (ID_SkupKm REAL NOT NULL PRIMARY KEY, LL TEXT, ID_POsebe REAL, ID_Skupnosti REAL, "
                                     "ID_Zavezanec REAL, Delez REAL, Znesek REAL, Rezident TEXT)"));
        execSql(db(), QStringLiteral("INSERT INTO VirSkupKm VALUES (1, '2013', 1, 1, 2, 0.5, 100, 'R'), (2, '2013', 1, 1, 3, 0.5, 100, NULL)"));
        writeMarker(db(), QStringLiteral("VirSkupKm"), {0, QString(), 1060});
        const QString refused = QDir(dir).filePath(QStringLiteral("VirSkupKm_zavrnjeni.txt"));
        // A file outside the data directory for the link to point at; its bytes must be the same
        // after the failed start.
        const QString elsewhere = env.root() + QStringLiteral("/drugje.txt");
        const QByteArray elsewhereBytes("export PATH=/usr/bin\n");
        if (pipe) {
            QVERIFY(test::makePipe(refused));
        } else {
            QFile f(elsewhere);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(elsewhereBytes) == elsewhereBytes.size());
            f.close();
            QVERIFY(QFile::link(elsewhere, refused));
        }

        delete DM022Osnova;
        // Watches the FIFO for 30 seconds; stop() returning true is taken to mean the start
        // blocked on it.
        test::PipeWatchdog watch({refused}, std::chrono::seconds(30));
        const QString message = startError(dir);
        QVERIFY2(!watch.stop(), "the start waited on a pipe");
        // The exact message: a general line, then the table, the native path of the file, and a
        // reason that differs for a FIFO and for a link.
        QCOMPARE(message, QStringLiteral("Podatkovne baze ni bilo mogoče pripraviti.\nTabela VirSkupKm.dat: Zavrnjenih zapisov tabele VirSkupKm.dat ni mogoče zapisati v ") + QDir::toNativeSeparators(refused)
                              + QStringLiteral(": ")
                              + (pipe ? QStringLiteral("Na mestu datoteke ni navadna datoteka, ampak cev ali naprava; program je ne odpre.")
                                      : QStringLiteral("Na mestu datoteke je povezava na drugo mesto; program skozi njo ne piše.")));
        if (pipe) {
            QVERIFY(isSpecialFile(refused));
        } else {
            QVERIFY(isLink(refused));
            QFile f(elsewhere);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), elsewhereBytes);
        }

        // With the name free the next start rebuilds the table: both rows were kept for it.
        QVERIFY(QFile::remove(refused));
        delete DM022Osnova;
        // Ok is queued for the report the next start shows.
        env.dialogs.answer(Button::Ok);
        restart(dir);
        QCOMPARE(readMarker(db(), QStringLiteral("VirSkupKm"))->version, 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM VirSkupKm")), 1);
        QFile report(refused);
        QVERIFY(report.open(QIODevice::ReadOnly));
        // The report holds a header and the one refused row.
        QCOMPARE(QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    }

    // A start whose statement journal cannot grow in memory while it copies a large table into
    // its new structure moves the journal into a temporary file and copies every row. When that
    // file cannot be had either, the start says it ran out of memory, leaves every file as it
    // was, and the next start with memory to spare copies the table with all its rows.
    void startShortOfMemoryKeepsTheRegister_data()
    {
        QTest::addColumn<bool>("temporaryFile");
        QTest::newRow("the journal moves into a temporary file") << true;
        QTest::newRow("no temporary file either") << false;
    }
    void startShortOfMemoryKeepsTheRegister()
    {
        QFETCH(bool, temporaryFile);
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        // 40000 income rows; removing virdoh's marker below makes the next start copy this table.
        execSql(db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                                     "INSERT INTO virdoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Datum, Rezident) "
                                     "SELECT i, '2013', i % 500 + 1, i % 40 + 2, 1101 + i % 9, i * 1.25, "
                                     "date('2013-01-01', '+' || (i % 365) || ' days'), 'R' FROM n"));
        execSql(db(), QStringLiteral("DELETE FROM kqz_tables WHERE lower(table_name) = 'virdoh'"));
        const QString rows = rowsOf(db(), QStringLiteral("virdoh"));
        delete DM022Osnova;
        // the files' contents, whatever their times
        const auto contents = [&dir] {
            // Keeps each snapshot entry only up to its first space, so entries that differ only
            // after it do not count as changes.
            QMap<QString, QString> out = test::snapshot(dir, false);
            for (QString &v : out)
                v = v.section(QLatin1Char(' '), 0, 0);
            return out;
        };
        const QMap<QString, QString> before = contents();

        if (temporaryFile) {
            // The 256 KiB limit holds only for this restart and is put back to 0 at once, so later
            // starts run without it.
            setStatementJournalGrowthLimit(256 * 1024);
            restart(dir);
            setStatementJournalGrowthLimit(0);
            QVERIFY2(env.dialogs.messages.isEmpty(), qPrintable(env.dialogs.messages.value(0).text));
            // readMarker returning a value means virdoh was marked again after its copy.
            QVERIFY(readMarker(db(), QStringLiteral("virdoh")));
            QCOMPARE(rowsOf(db(), QStringLiteral("virdoh")), rows);
            QCOMPARE(tablesWithOutdatedObjects(db()), QStringList());
            QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            return;
        }
        // With the second argument set, this start is expected to fail with the out-of-memory
        // message below.
        setStatementJournalGrowthLimit(256 * 1024, true);
        const QString msg = startError(dir);
        QCOMPARE(msg, QStringLiteral("Podatkovne baze ni bilo mogoče pripraviti.\nProgramu je zmanjkalo pomnilnika. Podatki so ohranjeni.\n"
                                     "Zaprite druge programe in Morvik2013 znova zaženite."));
        delete DM022Osnova;
        // Same file contents as before the failed start: nothing was written.
        QCOMPARE(contents(), before);

        setStatementJournalGrowthLimit(0);
        // With the limit back at 0 the next start copies the table with every row.
        restart(dir);
        QVERIFY2(env.dialogs.messages.isEmpty(), qPrintable(env.dialogs.messages.value(0).text));
        QVERIFY(readMarker(db(), QStringLiteral("virdoh")));
        QCOMPARE(rowsOf(db(), QStringLiteral("virdoh")), rows);
        QCOMPARE(tablesWithOutdatedObjects(db()), QStringList());
        QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void errorStopsTheStart()
    {
        Environment env;
        // a file where the directory should be
        const QString file = env.root() + QStringLiteral("/datoteka");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // A plain file where the directory should be: the start must fail with a message holding
        // that text and leave DM022Osnova null.
        QVERIFY(startError(file).contains(QStringLiteral("ni mogoče ustvariti")));
        QVERIFY(!DM022Osnova);

        // an engine failure at one table: the tables before it stay, the later ones wait
        const QString dir = env.dataDir();
        StartDatabase(dir);
        delete DM022Osnova;
        {
            // A separate connection named "raw" edits the file while no start holds it.
            QSqlDatabase raw = openDatabase(QStringLiteral("raw"), dir);
            execSql(raw, QStringLiteral("DROP TABLE vrstadoh"));
            execSql(raw, QStringLiteral("DROP TABLE virdoh"));
            // A view takes vrstadoh's name, so building that table fails in the engine.
            execSql(raw, QStringLiteral("CREATE VIEW vrstadoh AS SELECT 1"));
            // The last QSqlDatabase handle is dropped before closeDatabase, since Qt warns when a
            // connection still in use is removed.
            raw = QSqlDatabase();
            closeDatabase(QStringLiteral("raw"));
        }
        const QString msg = startError(dir);
        QVERIFY2(msg.startsWith(QStringLiteral("Podatkovne baze ni bilo mogoče pripraviti.\nTabela vrstadoh.dat: ")), qPrintable(msg));
        // virdoh, dropped too, is not built after the failure, while virpn2, never touched, is
        // still there.
        QVERIFY(!tableExists(db(), QStringLiteral("virdoh")));
        QVERIFY(tableExists(db(), QStringLiteral("virpn2")));

        // PripraviBaze with an empty path must throw an Error whose what() is this English text;
        // the lambda returns a QByteArray for both outcomes so they compare the same way.
        QCOMPARE(QString::fromUtf8([] {
                     try {
                         PripraviBaze(QString());
                     } catch (const Error &e) {
                         return QByteArray(e.what());
                     }
                     return QByteArray();
                 }()),
                 QStringLiteral("Unable to create directory"));
    }

    // While Morvik2013 runs on a directory, a second start there is refused and writes nothing.
    void secondProgramIsRefused()
    {
        Environment env;
        const QString dir = env.dataDir();
        QProcess first;
        // The helper process starts the database on dir and holds it; its line "ready" is awaited
        // before the second start is tried.
        first.start(QStringLiteral(DBSTART_HELPER), {QStringLiteral("hold"), dir});
        QCOMPARE(helperOutput(first), QStringLiteral("ready"));
        // The snapshot here uses the default second argument, unlike nextStartWritesNothing.
        const QMap<QString, QString> before = snapshot(dir);
        QVERIFY(before.contains(databaseFileName()));
        QTest::qWait(20); // so that a write would show in the times

        const QString msg = startError(dir);
        // The refusal must name the directory in native form; no global, no connection named
        // ImeBaze and no changed file may follow.
        QVERIFY2(msg.contains(QStringLiteral("že uporablja drug zagnan program Morvik2013")), qPrintable(msg));
        QVERIFY(msg.contains(QDir::toNativeSeparators(dir)));
        QVERIFY(!DM022Osnova);
        QVERIFY(!QSqlDatabase::contains(ImeBaze));
        QCOMPARE(snapshot(dir), before);

        // Closing the helper's input is how the test ends it; it must exit with code 0 within 30
        // seconds, after which the directory starts normally.
        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        StartDatabase(dir); // free again
        QCOMPARE(tableNames(db()).size(), 37);
    }

    // A data directory whose fitting triggers an earlier version made opens with the new ones:
    // every row keeps its values and rowid, the tables' own pages are not written (nothing is
    // copied), the markers stay and nothing is said; the next start writes nothing at all.
    void earlierTriggersAreRenewedInPlace_data()
    {
        // Rows come from test::addEarlierFitTriggerRows and supply the "version" column fetched
        // below.
        test::addEarlierFitTriggerRows();
    }

    void earlierTriggersAreRenewedInPlace()
    {
        QFETCH(int, version);
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        fillSomeRows(db());
        // Replaces the fitting triggers with those of the given earlier version, which leaves all
        // 37 tables outdated.
        test::installEarlierFitTriggers(db(), version);
        QCOMPARE(tablesWithOutdatedObjects(db()).size(), 37);
        const QString incomes = rowsOf(db(), QStringLiteral("virdoh")), persons = rowsOf(db(), QStringLiteral("posebe"));
        // Raw bytes of each table's own pages; equal maps after the restart show these pages were
        // not rewritten, and more than 3 pages means a tree of several pages is covered.
        const QMap<int, QByteArray> incomePages = pagesOf(db(), dir, QStringLiteral("virdoh")), personPages = pagesOf(db(), dir, QStringLiteral("posebe"));
        QVERIFY(incomePages.size() > 3);
        // Every marker as one string, in table-name order.
        const QString markers = selectValue(db(), QStringLiteral("SELECT group_concat(m) FROM (SELECT table_name || version || description || locale AS m FROM kqz_tables ORDER BY table_name)")).toString();

        restart(dir);
        QCOMPARE(tablesWithOutdatedObjects(db()), QStringList());
        // the earlier update triggers are gone, not kept beside the new ones
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '%\\_fit\\_update' ESCAPE '\\'")), 0);
        QCOMPARE(rowsOf(db(), QStringLiteral("virdoh")), incomes);
        QCOMPARE(rowsOf(db(), QStringLiteral("posebe")), persons);
        QCOMPARE(pagesOf(db(), dir, QStringLiteral("virdoh")), incomePages);
        QCOMPARE(pagesOf(db(), dir, QStringLiteral("posebe")), personPages);
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT group_concat(m) FROM (SELECT table_name || version || description || locale AS m FROM kqz_tables ORDER BY table_name)")).toString(), markers);
        QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QVERIFY(env.dialogs.messages.isEmpty());
        // the new triggers fit and refuse as the old ones did
        QCOMPARE(test::errorOf([] { execSql(db(), QStringLiteral("UPDATE virdoh SET Znesek = ? WHERE ID_VIRDOH = 3"), {QStringLiteral("veliko")}); }),
                 QStringLiteral("'veliko' is not a valid floating point value for field 'Znesek'"));
        // Rezident 'RN' is cut to its first character and Datum '' becomes NULL, giving "R<null>".
        execSql(db(), QStringLiteral("UPDATE virdoh SET Rezident = 'RN', Datum = '' WHERE ID_VIRDOH = 3"));
        QCOMPARE(selectValue(db(), QStringLiteral("SELECT Rezident || coalesce(Datum, '<null>') FROM virdoh WHERE ID_VIRDOH = 3")).toString(),
                 QStringLiteral("R<null>"));

        nextStartWritesNothing(dir);
    }

    // An index or trigger that went missing is made again at the next start; one the program does
    // not know is left as it is.
    void missingObjectsAreMadeAgain()
    {
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        // Drops one index of posebe and one trigger of virdoh, and adds an index the catalogue
        // does not define.
        execSql(db(), QStringLiteral("DROP INDEX posebe_Idavst"));
        execSql(db(), QStringLiteral("DROP TRIGGER virdoh_fit_update_Rezident"));
        execSql(db(), QStringLiteral("CREATE INDEX posebe_lastni ON posebe (Sedez)"));
        // Both tables are outdated, in catalogue order; the extra index is not counted.
        QCOMPARE(tablesWithOutdatedObjects(db()), (QStringList{QStringLiteral("virdoh"), QStringLiteral("posebe")}));
        restart(dir);
        QCOMPARE(tablesWithOutdatedObjects(db()), QStringList());
        // The extra index survives the restart.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'posebe_lastni'")), 1);
    }

    // Killed while it makes the triggers anew: the next start opens the database whole and
    // finishes the work, with every row.
    void killedWhileRenewingTriggersIsCompletedNextTime()
    {
        Environment env;
        const QString dir = env.dataDir();
        StartDatabase(dir);
        fillSomeRows(db());
        test::installEarlierFitTriggers(db(), 1);   // the type list
        const QString incomes = rowsOf(db(), QStringLiteral("virdoh"));
        delete DM022Osnova;
        QProcess child;
        // The helper is told to stop during its work on virdoh and prints "building"; killing it
        // then cuts the renewal of that table's triggers short.
        child.start(QStringLiteral(DBSTART_HELPER), {QStringLiteral("stop-in"), QStringLiteral("virdoh"), dir});
        QCOMPARE(helperOutput(child), QStringLiteral("building"));
        child.kill();
        QVERIFY(child.waitForFinished(30000));

        StartDatabase(dir);
        QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(tablesWithOutdatedObjects(db()), QStringList());
        // The rows, with their rowids, are the ones recorded before the kill.
        QCOMPARE(rowsOf(db(), QStringLiteral("virdoh")), incomes);
        QCOMPARE(tableNames(db()).size(), 37);
    }

    // Killed in the middle of a table's build: the next start completes the database.
    void killedWhileBuildingIsCompletedNextTime()
    {
        Environment env;
        const QString dir = env.dataDir();
        QProcess child;
        // A fresh directory: the helper stops while building vrstaopro and is killed, cutting off
        // the first build.
        child.start(QStringLiteral(DBSTART_HELPER), {QStringLiteral("stop-in"), QStringLiteral("vrstaopro"), dir});
        QCOMPARE(helperOutput(child), QStringLiteral("building"));
        child.kill();
        QVERIFY(child.waitForFinished(30000));
        // The kill leaves the lock file behind; the next start must succeed all the same.
        QVERIFY(QFileInfo::exists(QDir(dir).filePath(DataDirectoryLock::lockFileName())));

        StartDatabase(dir);
        QCOMPARE(selectValue(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(tableNames(db()).size(), 37);
        int rows = 0;
        for (const QString &t : tableNames(db()))
            rows += count(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(t)));
        // 181 rows in all and vrstaopro's 42, as after an uninterrupted first start.
        QCOMPARE(rows, 181);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vrstaopro")), 42);
        QCOMPARE(readMarker(db(), QStringLiteral("vrstaopro"))->version, 0);
    }
};

KQZ_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
