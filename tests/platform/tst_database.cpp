/*
 * Tests the database layer: opening a per-directory SQLite database through Qt SQL with the text
 * collations installed, file and directory permissions, quoting, collation order in ORDER BY and
 * in indexes, and the rebuild of indexes when the order's version changes. Further tests cover the
 * triggers that fit written values to their fields, the error texts, the row cursor, transactions,
 * table rebuilds that keep rows, and the directory lock file. Each test makes its own
 * TestEnvironment and opens connections named "T" or "T2", which cleanup closes after every test.
 * initTestCase installs the collations once, so a test that replaces them with setTextCollations
 * installs them again before it ends. sampleTable gives the common schema, column and rowText turn
 * query results into strings, and errorOf yields the text of what a callable raises, empty when it
 * raises nothing.
 */
#include "KQZStr.h"
#include "TextCollations.h"
#include "database.h"
#include "tables.h"
#include "testenv.h"
#include "UOrodja.h"
#include "datadirectory.h"
#include "../delivery/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <algorithm>

using namespace kqz;
using kqz::test::errorOf;

namespace {

// A small table with every kind of field the catalogue uses.
TableDef sampleTable()
{
    TableDef t;
    t.name = QStringLiteral("Vzorec");
    // Each field is name, type, size and whether a value is required. Ime is required and keeps
    // five characters, Opis is optional and keeps three, and the key is a required Float. Later
    // tests lean on these sizes: 'abcdefgh' written to Ime reads back as 'abcde'.
    t.fields = {{QStringLiteral("ID_Vzorec"), FieldType::Float, 0, true},
                {QStringLiteral("Ime"), FieldType::String, 5, true},
                {QStringLiteral("Opis"), FieldType::String, 3, false},
                {QStringLiteral("Datum"), FieldType::Date, 0, false},
                {QStringLiteral("Leto"), FieldType::Integer, 0, false},
                {QStringLiteral("Znesek"), FieldType::Float, 0, false}};
    // The primary index has no name of its own. The named ones are stored with the table name in
    // front (Vzorec_INaziv, Vzorec_I_1), which is how the queries below address them with INDEXED
    // BY. INaziv is the one made with the case-insensitive collation SL_CI.
    t.indexes = {{QString(), {QStringLiteral("ID_Vzorec")}, IndexKind::Primary},
                 {QStringLiteral("INaziv"), {QStringLiteral("Ime")}, IndexKind::CaseInsensitive},
                 {QStringLiteral("I_1"), {QStringLiteral("Leto"), QStringLiteral("Ime")}, IndexKind::Plain}};
    // The marker's members are version, description and locale, as readMarker's result shows in
    // definitionIsStoredAsDeclared, which writes the same locale number.
    t.marker = {0, QString(), 1060};
    return t;
}

// A row of the sample table as text, NULL shown as <null>.
const QString rowText = QStringLiteral("SELECT coalesce(ID_Vzorec, '<null>') || '|' || coalesce(Ime, '<null>') || '|' || coalesce(Opis, '<null>') || '|' || "
                                       "coalesce(Datum, '<null>') || '|' || coalesce(Leto, '<null>') || '|' || coalesce(Znesek, '<null>')");

// Runs sql and returns the first column of every row as text, with NULL shown as <null>, so that a
// NULL and an empty string compare differently. Other columns are ignored, so the queries
// concatenate what they want to see into one column.
QStringList column(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q = execSql(db, sql);
    QStringList out;
    while (q.next())
        out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    return out;
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT

    QSqlDatabase open(const test::TestEnvironment &env, const QString &name = QStringLiteral("T"))
    {
        // Opens a connection under name on the environment's data directory; cleanup closes the
        // default "T" after each test.
        return openDatabase(name, env.dataDir());
    }

private slots:
    // openDatabase refuses to open without the text collations (see
    // refusesToOpenWithoutCollations), so they are installed once for the whole run.
    void initTestCase() { installTextCollations(); }
    // Both connection names the tests use are closed after every test, also after one that stopped
    // halfway, so the next test can open them again.
    void cleanup()
    {
        closeDatabase(QStringLiteral("T"));
        closeDatabase(QStringLiteral("T2"));
    }

    void refusesToOpenWithoutCollations()
    {
        test::TestEnvironment env;
        // Null comparers and version 0 take the collations away, so the open below must fail.
        setTextCollations(nullptr, nullptr, 0);
        const QString msg = errorOf([&] { open(env); });
        // Reinstalled before the checks, so a failing QVERIFY2 does not leave the remaining tests
        // without collations.
        installTextCollations();
        QVERIFY2(msg.contains(QLatin1String("collations")), qPrintable(msg));
        // With the collations back, the same environment opens normally.
        QVERIFY(open(env).isOpen());
    }

    void connectionSettings()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        createTable(db, sampleTable());
        // Text is stored as UTF-16 little endian, and the rollback journal is deleted after each
        // transaction. Synchronous 2 is SQLite's FULL, and foreign key enforcement is off.
        QCOMPARE(selectValue(db, QStringLiteral("PRAGMA encoding")).toString(), QStringLiteral("UTF-16le"));
        QCOMPARE(selectValue(db, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        QCOMPARE(selectValue(db, QStringLiteral("PRAGMA synchronous")).toInt(), 2);
        QCOMPARE(selectValue(db, QStringLiteral("PRAGMA foreign_keys")).toInt(), 0);
    }

    // The data directory is the owner's alone, and so is the database file.
    void privateDirectoryAndFile()
    {
        test::TestEnvironment env;
        const QString dir = env.root() + QStringLiteral("/a/b/podatki");
        // makePrivateDirectory creates every missing level, and each level is checked. The mask
        // 0x7077 keeps Qt's owner, group and other bits and drops the 0x0700 bits Qt reports for
        // the current user. 0x7000 then means read, write and execute for the owner and nothing
        // for anyone else.
        QVERIFY(makePrivateDirectory(dir));
        // owner bits 0x7000, group 0x0070, others 0x0007
        for (const QString &d : {env.root() + QStringLiteral("/a"), env.root() + QStringLiteral("/a/b"), dir})
            QCOMPARE(int(QFileInfo(d).permissions() & 0x7077), 0x7000);
        QVERIFY(makePrivateDirectory(dir)); // an existing one is fine
        // An empty path and a path where a plain file already stands both give false.
        QVERIFY(!makePrivateDirectory(QString()));
        QFile file(env.root() + QStringLiteral("/datoteka"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!makePrivateDirectory(file.fileName()));

        // Opened on the directory just made, so the file mode checked below comes from
        // openDatabase itself.
        QSqlDatabase db = openDatabase(QStringLiteral("T"), dir);
        createTable(db, sampleTable());
        const QFileInfo f(QDir(dir).filePath(databaseFileName()));
        QVERIFY(f.exists());
        // 0x6000 is read and write for the owner alone: no execute bit, nothing for group or
        // others.
        QCOMPARE(int(f.permissions() & 0x7077), 0x6000);
    }

    // Names and strings that SQL text must carry read back as they were, quotes and all.
    void quotedNamesAndStrings()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        // The texts cover a single quote, two of them, a double quote and letters beyond ASCII.
        // Each serves as a literal, a column alias, a table name, a column name and a stored
        // value, so a quote left unescaped would break the SQL or change the text read back.
        for (const QString &text : {QStringLiteral("O'Brien"), QStringLiteral("''"), QStringLiteral("a\"b"), QStringLiteral("Čebašek")}) {
            QCOMPARE(selectValue(db, QStringLiteral("SELECT ") + quoteLiteral(text)).toString(), text);
            QCOMPARE(selectValue(db, QStringLiteral("SELECT 1 AS ") + quoteIdentifier(text)).toInt(), 1);
            // Each pass makes a table named after its own text; the four texts differ, so no
            // CREATE meets an existing table.
            execSql(db, QStringLiteral("CREATE TABLE %1 (%1 TEXT)").arg(quoteIdentifier(text)));
            execSql(db, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteIdentifier(text), quoteLiteral(text)));
            QCOMPARE(selectValue(db, QStringLiteral("SELECT %1 FROM %1").arg(quoteIdentifier(text))).toString(), text);
        }
    }

    void missingDirectoryIsAnError()
    {
        test::TestEnvironment env;
        // The subdirectory 'ni' is never made, so openDatabase has to report it rather than create
        // it.
        const QString msg = errorOf([&] { openDatabase(QStringLiteral("T"), env.root() + QStringLiteral("/ni")); });
        QVERIFY2(msg.contains(QLatin1String("does not exist")), qPrintable(msg));
    }

    // Another installation's database is read, never created or written.
    void readOnlyOpenNeverWrites()
    {
        test::TestEnvironment env;
        const QString dir = env.dataDir();
        const QString file = QDir(dir).filePath(databaseFileName());
        // Before the file exists a read-only open fails, and the next line checks it did not
        // create the file either.
        const QString missing = errorOf([&] { openDatabaseFileReadOnly(QStringLiteral("T2"), file); });
        QVERIFY2(missing.contains(QLatin1String("does not exist")), qPrintable(missing));
        QVERIFY(!QFileInfo::exists(file));
        {
            // This is in its own block so the handle is gone before closeDatabase; Qt warns when a
            // connection is removed while a QSqlDatabase still refers to it.
            QSqlDatabase db = openDatabase(QStringLiteral("T"), dir);
            createTable(db, sampleTable());
            insertRows(db, sampleTable(), {{1.0, QStringLiteral("Žan"), QVariant(), QVariant(), QVariant(), QVariant()},
                                           {2.0, QStringLiteral("Črt"), QVariant(), QVariant(), QVariant(), QVariant()}});
        }
        closeDatabase(QStringLiteral("T"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The exact bytes of the file are kept, to show at the end that the read-only connection
        // wrote nothing.
        const QByteArray before = f.readAll();
        f.close();

        // Opened under the second name on the file path itself rather than on the directory.
        QSqlDatabase db = openDatabaseFileReadOnly(QStringLiteral("T2"), file);
        // the collations of the schema are there
        QCOMPARE(column(db, QStringLiteral("SELECT Ime FROM Vzorec ORDER BY Ime")), (QStringList{"Črt", "Žan"}));
        const QString write = errorOf([&] { execSql(db, QStringLiteral("DELETE FROM Vzorec")); });
        QVERIFY(!write.isEmpty());
        QVERIFY(!errorOf([&] { execSql(db, QStringLiteral("PRAGMA user_version = 7")); }).isEmpty());
        QCOMPARE(column(db, QStringLiteral("SELECT ID_Vzorec FROM Vzorec")).size(), 2);
        // The handle is dropped before closeDatabase, as with the first connection.
        db = QSqlDatabase();
        closeDatabase(QStringLiteral("T2"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Byte for byte as before the read-only connection opened.
        QCOMPARE(f.readAll(), before);
    }

    // SL and the list order are one piece of code: C < Ć < Č, S < Š, Z < Ž, case breaks ties.
    void sqlOrderAgreesWithCollation()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        createTable(db, sampleTable());
        // Every name has at most five characters, Ime's size, so the fitting trigger leaves them
        // whole and only the order is compared. The list mixes case pairs, letters with carons and
        // acutes, digits and punctuation.
        const QStringList names{QStringLiteral("Žan"), QStringLiteral("zala"), QStringLiteral("Zala"), QStringLiteral("Šime"),
                                QStringLiteral("sonja"), QStringLiteral("Sonja"), QStringLiteral("Čeb"), QStringLiteral("Ćiro"),
                                QStringLiteral("cvet"), QStringLiteral("Cveta"), QStringLiteral("Đuro"), QStringLiteral("Dušan"),
                                QStringLiteral("9a"), QStringLiteral("-a"), QStringLiteral("*b"), QStringLiteral("Ana"),
                                QStringLiteral("Ana M"), QStringLiteral("ana"), QStringLiteral("č"), QStringLiteral("Č")};
        for (int i = 0; i < names.size(); ++i)
            execSql(db, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime) VALUES (?, ?)"), {i + 1, names.at(i)});

        // The expected order comes from sorting with the C++ comparer, so ORDER BY Ime, which uses
        // the column's own collation, must agree with it name by name.
        QStringList expected = names;
        std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
            return CompareNotationCaseTieBreak(a.constData(), a.size(), b.constData(), b.size()) < 0;
        });
        QCOMPARE(column(db, QStringLiteral("SELECT Ime FROM Vzorec ORDER BY Ime")), expected);
        // the case-insensitive index orders by the collation alone: its neighbours differ only by case
        const QStringList ci = column(db, QStringLiteral("SELECT Ime FROM Vzorec ORDER BY Ime COLLATE SL_CI"));
        // SL_CI treats case pairs as equal and may put them either way round, so only a
        // non-decreasing order under CompareNotation is checked, not a fixed list.
        for (int i = 1; i < ci.size(); ++i)
            QVERIFY2(CompareNotation(ci.at(i - 1), ci.at(i)) <= 0, qPrintable(ci.at(i - 1) + QLatin1String(" / ") + ci.at(i)));
        // spot checks of the letters that ASCII order gets wrong
        const auto before = [&](const QString &a, const QString &b) { return expected.indexOf(a) < expected.indexOf(b); };
        QVERIFY(before(QStringLiteral("Cveta"), QStringLiteral("Ćiro")));
        QVERIFY(before(QStringLiteral("Ćiro"), QStringLiteral("Čeb")));
        QVERIFY(before(QStringLiteral("sonja"), QStringLiteral("Šime")));
        QVERIFY(before(QStringLiteral("zala"), QStringLiteral("Žan")));
        // When the letters are otherwise equal, the case tie-break puts the capital first.
        QVERIFY(before(QStringLiteral("Zala"), QStringLiteral("zala")));
        // Digits sort before letters.
        QVERIFY(before(QStringLiteral("9a"), QStringLiteral("Ana")));
        // SL equality is exact; SL_CI ignores case
        QCOMPARE(selectValue(db, QStringLiteral("SELECT count(*) FROM Vzorec WHERE Ime = 'ana'")).toInt(), 1);
        // Under SL only the exact 'ana' matches. Under SL_CI 'Ana' matches too, but 'Ana M' does
        // not, which gives counts of 1 and 2.
        QCOMPARE(selectValue(db, QStringLiteral("SELECT count(*) FROM Vzorec WHERE Ime = 'ana' COLLATE SL_CI")).toInt(), 2);
        // integrity_check also compares every index with the table, so 'ok' means the indexes were
        // built in the collation's order.
        QCOMPARE(selectValue(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // Letters that Unicode does not decompose take their Slovene places: Ł with L, ß as SS.
    void lettersOutsideTheOrderInSql()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        TableDef def = sampleTable();
        // Ime is widened to twenty characters so that the six-letter name beginning with Ł is not
        // cut to five.
        def.fields[1].size = 20;
        createTable(db, def);
        const QStringList names{QStringLiteral("Žan"), QStringLiteral("Weiz"), QStringLiteral("Łukasz"), QStringLiteral("Weiß"),
                                QStringLiteral("Marko"), QStringLiteral("Lana")};
        for (int i = 0; i < names.size(); ++i)
            execSql(db, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime, Leto) VALUES (?, ?, 2013)"), {i + 1, names.at(i)});
        // Ł sorts with L, after 'Lana', and ß sorts as SS, so 'Weiß' comes before 'Weiz'. SL and
        // SL_CI agree here because no two names differ only by case.
        const QStringList expected{QStringLiteral("Lana"), QStringLiteral("Łukasz"), QStringLiteral("Marko"), QStringLiteral("Weiß"),
                                   QStringLiteral("Weiz"), QStringLiteral("Žan")};
        QCOMPARE(column(db, QStringLiteral("SELECT Ime FROM Vzorec ORDER BY Ime")), expected);
        QCOMPARE(column(db, QStringLiteral("SELECT Ime FROM Vzorec ORDER BY Ime COLLATE SL_CI")), expected);
        // through the indexes as well
        QCOMPARE(column(db, QStringLiteral("SELECT Ime FROM Vzorec INDEXED BY Vzorec_I_1 WHERE Leto = 2013 ORDER BY Leto, Ime")), expected);
        // Under SL_CI the range 'l' to 'm' holds 'Lana' and 'Łukasz'. 'Marko' is greater than 'm',
        // so the count is 2.
        QCOMPARE(column(db, QStringLiteral("SELECT Ime FROM Vzorec WHERE Ime COLLATE SL_CI BETWEEN 'l' AND 'm'")).size(), 2);
    }

    // Indexes built with another order are rebuilt once, when the file is opened.
    void indexesFollowAChangedOrder()
    {
        test::TestEnvironment env;
        const QString dir = env.dataDir();
        // These comparers negate the real ones, so indexes built while they are installed order
        // every key backwards.
        const auto reversed = [](const QChar *a, qsizetype na, const QChar *b, qsizetype nb) {
            return -CompareNotationCaseTieBreak(a, na, b, nb);
        };
        const auto reversedCi = [](const QChar *a, qsizetype na, const QChar *b, qsizetype nb) { return -CompareNotation(a, na, b, nb); };
        // a file whose indexes were built with an earlier order (here: the reverse), version 7
        setTextCollations(reversed, reversedCi, 7);
        {
            QSqlDatabase db = openDatabase(QStringLiteral("T"), dir);
            createTable(db, sampleTable());
            const QStringList names{QStringLiteral("Ana"), QStringLiteral("Łuka"), QStringLiteral("Weiß"), QStringLiteral("Žan"),
                                    QStringLiteral("Cvet"), QStringLiteral("Čop"), QStringLiteral("ana")};
            for (int i = 0; i < names.size(); ++i)
                execSql(db, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime, Leto) VALUES (?, ?, 2013)"), {i + 1, names.at(i)});
            // The file records the version passed to setTextCollations, here 7, in user_version.
            QCOMPARE(selectValue(db, QStringLiteral("PRAGMA user_version")).toInt(), 7);
            // Integrity is ok at this point because the indexes match the order that was in force
            // when they were built.
            QCOMPARE(selectValue(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        closeDatabase(QStringLiteral("T"));
        // the order changes, the version not: the indexes no longer agree with it
        installTextCollations();
        // Read after installTextCollations, so this is the version the real order carries.
        // setTextCollations then keeps the real comparers but labels them 7.
        const int current = NotationOrderVersion();
        // The case-insensitive comparer is wrapped in a lambda because CompareNotation is also
        // called with two QStrings; the lambda picks the form taking pointers and lengths.
        setTextCollations(&CompareNotationCaseTieBreak, [](const QChar *a, qsizetype na, const QChar *b, qsizetype nb) {
            return CompareNotation(a, na, b, nb);
        }, 7);
        {
            QSqlDatabase db = openDatabase(QStringLiteral("T"), dir);
            // The version still reads 7, so the opening rebuilds nothing and the backward indexes
            // disagree with the comparers, which integrity_check reports.
            QVERIFY(selectValue(db, QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"));
        }
        closeDatabase(QStringLiteral("T"));
        // with the version of the order: rebuilt at the opening
        installTextCollations();
        {
            // Now installed with the real order's own version, the opening rebuilds the indexes:
            // integrity is ok again and user_version holds the current version.
            QSqlDatabase db = openDatabase(QStringLiteral("T"), dir);
            QCOMPARE(selectValue(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(selectValue(db, QStringLiteral("PRAGMA user_version")).toInt(), current);
            // Both queries are forced through a rebuilt index. 'ANA' under SL_CI finds the two
            // spellings that differ only by case, and the (Leto, Ime) index finds the Ł name once.
            QCOMPARE(selectValue(db, QStringLiteral("SELECT count(*) FROM Vzorec INDEXED BY Vzorec_INaziv WHERE Ime = 'ANA' COLLATE SL_CI")).toInt(), 2);
            QCOMPARE(selectValue(db, QStringLiteral("SELECT count(*) FROM Vzorec INDEXED BY Vzorec_I_1 WHERE Leto = 2013 AND Ime = 'Łuka'")).toInt(), 1);
        }
        closeDatabase(QStringLiteral("T"));
        // a new file takes the current version at once
        test::TestEnvironment other;
        // A fresh file in another environment is written with the current version from the start.
        QSqlDatabase db = openDatabase(QStringLiteral("T2"), other.dataDir());
        QCOMPARE(selectValue(db, QStringLiteral("PRAGMA user_version")).toInt(), current);
    }

    void unicodeUpperAndLower()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        // SQLite's own upper and lower change only ASCII letters, so the Slovene letters show that
        // the connection's replacements are in use. The second call binds its argument.
        QCOMPARE(selectValue(db, QStringLiteral("SELECT upper('čšž ćđ abc')")).toString(), QStringLiteral("ČŠŽ ĆĐ ABC"));
        QCOMPARE(selectValue(db, QStringLiteral("SELECT lower(?)"), {QStringLiteral("ŽIVČNI ŠOK")}).toString(), QStringLiteral("živčni šok"));
        // NULL stays NULL rather than becoming empty text.
        QVERIFY(selectValue(db, QStringLiteral("SELECT upper(NULL)")).isNull());
    }

    void definitionIsStoredAsDeclared()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        const TableDef def = sampleTable();
        createTable(db, def);
        // Looking up a table ignores case, while tableNames gives the name as declared.
        QVERIFY(tableExists(db, QStringLiteral("VZOREC")));
        QCOMPARE(tableNames(db), QStringList{QStringLiteral("Vzorec")});
        // The primary key's automatic index has no SQL text and is left out, so only the two named
        // indexes are listed, each prefixed with the table name.
        QCOMPARE(column(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")),
                 (QStringList{QStringLiteral("Vzorec_INaziv"), QStringLiteral("Vzorec_I_1")}));
        // Declared types follow the field kind: Float as REAL, String as TEXT with its size, Date
        // as DATE and Integer as INTEGER. Required fields are NOT NULL and the key is the primary
        // key.
        QCOMPARE(column(db, QStringLiteral("SELECT name || ':' || type || ':' || \"notnull\" || ':' || pk FROM pragma_table_info('Vzorec')")),
                 (QStringList{QStringLiteral("ID_Vzorec:REAL:1:1"), QStringLiteral("Ime:TEXT(5):1:0"), QStringLiteral("Opis:TEXT(3):0:0"),
                              QStringLiteral("Datum:DATE:0:0"), QStringLiteral("Leto:INTEGER:0:0"), QStringLiteral("Znesek:REAL:0:0")}));
        QCOMPARE(column(db, QStringLiteral("SELECT coll FROM pragma_index_xinfo('Vzorec_INaziv') WHERE key = 1")), QStringList{QStringLiteral("SL_CI")});

        // A new table has no marker until writeMarker stores one.
        QVERIFY(!readMarker(db, def.name).has_value());
        writeMarker(db, def.name, {3, QStringLiteral("Opis tabele"), 1060});
        // Read back under a lower-case name, so looking up a marker ignores the case of the table
        // name, as tableExists does.
        const auto m = readMarker(db, QStringLiteral("vzorec"));
        QVERIFY(m.has_value());
        QCOMPARE(m->version, 3);
        QCOMPARE(m->description, QStringLiteral("Opis tabele"));
        QCOMPARE(m->locale, 1060);
        // Dropping the table removes its marker too.
        dropTable(db, def.name);
        QVERIFY(!tableExists(db, def.name));
        QVERIFY(!readMarker(db, def.name).has_value());
    }

    // Strings are cut to their size in characters and '' becomes NULL on every write path.
    void writesAreFittedToTheField_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("ime");
        QTest::addColumn<QString>("opis");
        // Ime keeps five characters and Opis three, so the literals are cut to 'abcde' and 'xyz'.
        QTest::newRow("insert literal") << "INSERT INTO Vzorec (ID_Vzorec, Ime, Opis) VALUES (1, 'abcdefgh', 'xyzw')" << QVariantList{}
                                        << "abcde" << "xyz";
        // Cutting counts characters, not bytes, so seven accented letters become five. The empty
        // bound string becomes NULL.
        QTest::newRow("insert bound") << "INSERT INTO Vzorec (ID_Vzorec, Ime, Opis) VALUES (?, ?, ?)"
                                      << QVariantList{1, QStringLiteral("čćžšđČĆ"), QString(QLatin1String(""))} << "čćžšđ" << "<null>";
        QTest::newRow("update") << "UPDATE Vzorec SET Ime = 'ŠŠŠŠŠŠŠŠ', Opis = 'ab' WHERE ID_Vzorec = 7" << QVariantList{} << "ŠŠŠŠŠ"
                                << "ab";
        // Only Opis is set, and Ime keeps the seeded 'prej'.
        QTest::newRow("update to empty") << "UPDATE Vzorec SET Opis = '' WHERE ID_Vzorec = 7" << QVariantList{} << "prej" << "<null>";
        QTest::newRow("update cuts both") << "UPDATE Vzorec SET Opis = 'abcdef', Ime = 'ŠŠŠŠŠŠŠŠ' WHERE ID_Vzorec = 7" << QVariantList{} << "ŠŠŠŠŠ"
                                          << "abc";
        QTest::newRow("update cuts one, empties one") << "UPDATE Vzorec SET Ime = ?, Opis = ?, Leto = 2013 WHERE ID_Vzorec = 7"
                                                      << QVariantList{QStringLiteral("abcdefgh"), QString(QLatin1String(""))} << "abcde" << "<null>";
        // Only Leto and Datum change, so both seeded strings are untouched.
        QTest::newRow("update of another field") << "UPDATE Vzorec SET Leto = 2013, Datum = '' WHERE ID_Vzorec = 7" << QVariantList{} << "prej"
                                                 << "dol";
        // The doubled seed values 'prejprej' and 'doldol' are cut to 'prejp' and 'dol' on their
        // way into the new row with key 1.
        QTest::newRow("insert select") << "INSERT INTO Vzorec (ID_Vzorec, Ime, Opis) SELECT 1, Ime || Ime, Opis || Opis FROM Vzorec"
                                       << QVariantList{} << "prejp" << "dol";
        // Values that already fit keep their spaces, so nothing is trimmed.
        QTest::newRow("fits already") << "INSERT INTO Vzorec (ID_Vzorec, Ime, Opis) VALUES (1, '  a  ', ' b ')" << QVariantList{} << "  a  "
                                      << " b ";
    }

    void writesAreFittedToTheField()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, ime);
        QFETCH(QString, opis);
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        createTable(db, sampleTable());
        // The updates and the insert with SELECT need the row with key 7 to change or to read
        // from.
        const bool seed = sql.startsWith(QLatin1String("UPDATE")) || sql.contains(QLatin1String("SELECT"));
        if (seed)
            execSql(db, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime, Opis) VALUES (7, 'prej', 'dol')"));
        execSql(db, sql, values);
        // Update cases check the seeded row; insert cases check the row with key 1 that every one
        // of them writes.
        const int key = sql.startsWith(QLatin1String("UPDATE")) ? 7 : 1;
        QCOMPARE(column(db, QStringLiteral("SELECT Ime FROM Vzorec WHERE ID_Vzorec = %1").arg(key)), QStringList{ime});
        QCOMPARE(column(db, QStringLiteral("SELECT Opis FROM Vzorec WHERE ID_Vzorec = %1").arg(key)), QStringList{opis});
    }

    // Engine failures carry the texts that the application-wide handler recognises.
    void failuresCarryTheHandlersTexts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("message");
        // The texts are compared whole, so their wording has to stay as the handler recognises it.
        QTest::newRow("required missing") << "INSERT INTO Vzorec (ID_Vzorec) VALUES (1)" << QVariantList{} << "Field 'Ime' must have a value";
        // An empty string counts as missing in a required field, since '' is stored as NULL.
        QTest::newRow("required empty") << "INSERT INTO Vzorec (ID_Vzorec, Ime) VALUES (?, ?)" << QVariantList{1, QString(QLatin1String(""))}
                                        << "Field 'Ime' must have a value";
        QTest::newRow("required emptied") << "UPDATE Vzorec SET Ime = '' WHERE ID_Vzorec = 7" << QVariantList{}
                                          << "Field 'Ime' must have a value";
        QTest::newRow("key missing") << "INSERT INTO Vzorec (Ime) VALUES ('a')" << QVariantList{} << "Field 'ID_Vzorec' must have a value";
        // A decimal comma does not make the text a number.
        QTest::newRow("text into float") << "INSERT INTO Vzorec (ID_Vzorec, Ime, Znesek) VALUES (?, ?, ?)"
                                         << QVariantList{1, QStringLiteral("a"), QStringLiteral("12,5x")}
                                         << "'12,5x' is not a valid floating point value for field 'Znesek'";
        QTest::newRow("text into float by update") << "UPDATE Vzorec SET Znesek = ? WHERE ID_Vzorec = 7" << QVariantList{QStringLiteral("12a")}
                                                   << "'12a' is not a valid floating point value for field 'Znesek'";
        QTest::newRow("text into integer") << "INSERT INTO Vzorec (ID_Vzorec, Ime, Leto) VALUES (?, ?, ?)"
                                           << QVariantList{1, QStringLiteral("a"), QStringLiteral("dve")}
                                           << "'dve' is not a valid integer value for field 'Leto'";
    }

    void failuresCarryTheHandlersTexts()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, message);
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        createTable(db, sampleTable());
        // The seeded row gives the updates a target and lets the check after the failure see that
        // it is unchanged.
        execSql(db, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime) VALUES (7, 'prej')"));
        QCOMPARE(errorOf([&] { execSql(db, sql, values); }), message);
        // nothing of the refused statement stayed
        QCOMPARE(column(db, QStringLiteral("SELECT Ime FROM Vzorec")), QStringList{QStringLiteral("prej")});
    }

    // A statement that changes megabytes inside a transaction (a table copied at start, a
    // carry-over, a repair) keeps its statement journal in a temporary file the engine can write:
    // it succeeds, and its savepoint still undoes it alone.
    void largeStatementInTransaction()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        // The unique index on c makes every change of c touch index pages as well, and gives the
        // failing statement below a way to fail.
        execSql(db, QStringLiteral("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT, c TEXT)"));
        execSql(db, QStringLiteral("CREATE UNIQUE INDEX t_c ON t (c)"));
        // 100000 rows are inserted; the next line checks the file has passed 4 MiB (4 << 20
        // bytes), so the statements below change far more than a few pages.
        execSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                   "INSERT INTO t SELECT i, 'vrstica ' || i, printf('%08d', i) FROM n"));
        QVERIFY(selectValue(db, QStringLiteral("PRAGMA page_count")).toLongLong() * selectValue(db, QStringLiteral("PRAGMA page_size")).toLongLong() > 4 << 20);
        // The outer transaction holds everything; the nested Transaction below works as a
        // savepoint inside it.
        Transaction all(db);
        execSql(db, QStringLiteral("UPDATE t SET c = c || 'a'"));
        {
            Transaction inner(db); // a savepoint: every page the update changes goes to the statement journal
            // Changes both columns of every row. Leaving the block without commit rolls back to
            // the savepoint.
            execSql(db, QStringLiteral("UPDATE t SET c = c || 'x', b = b || 'y'"));
        } // undone alone
        // All 100000 rows still end in the outer 'a' and none in the inner 'y'.
        QCOMPARE(selectValue(db, QStringLiteral("SELECT count(*) FROM t WHERE c LIKE '%a' AND b NOT LIKE '%y'")).toInt(), 100000);
        // a statement that fails at its last row is undone whole from its journal, the rows it
        // wrote before included, and the transaction goes on
        QVERIFY(!errorOf([&] {
                     // The last row, a = 100000, is given the c of row 2, and the unique index t_c
                     // refuses the duplicate.
                     execSql(db, QStringLiteral("UPDATE t SET c = CASE WHEN a = 100000 THEN (SELECT c FROM t WHERE a = 2) ELSE c || 'z' END"));
                 }).isEmpty());
        // No row kept a 'z', so the whole statement was undone, not just the failing row, and the
        // outer transaction is still usable.
        QCOMPARE(selectValue(db, QStringLiteral("SELECT count(*) FROM t WHERE c LIKE '%z'")).toInt(), 0);
        // The same update as in the savepoint, this time kept.
        execSql(db, QStringLiteral("UPDATE t SET c = c || 'x', b = b || 'y'"));
        all.commit();
        // After commit every row has 'a' then 'x' at the end of c, and 'y' at the end of b.
        QCOMPARE(selectValue(db, QStringLiteral("SELECT count(*) FROM t WHERE c LIKE '%ax' AND b LIKE '%y'")).toInt(), 100000);
        QCOMPARE(selectValue(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // The fitting triggers as earlier versions made them and as they are made now take, cut,
    // empty and refuse every kind of value in every kind of field alike, by insert and by update,
    // with the same message.
    void earlierAndNewTriggersFitAlike()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        TableDef def = sampleTable();
        // A Boolean field is added so that the field kinds compared include a Boolean as well as
        // the sample table's text, date, integer and float fields.
        def.fields.append({QStringLiteral("Znak"), FieldType::Boolean, 0, false});
        const QStringList fields{QStringLiteral("ID_Vzorec"), QStringLiteral("Ime"), QStringLiteral("Opis"), QStringLiteral("Datum"),
                                 QStringLiteral("Leto"), QStringLiteral("Znesek"), QStringLiteral("Znak")};
        // The 27 literals include NULL, integers and reals at and past the 64-bit limits,
        // exponents too large for a double, numbers as text with spaces, commas or a hex prefix,
        // empty and blank text, blobs, a date and a seven-letter string that Ime must cut.
        const QStringList literals{QStringLiteral("NULL"),    QStringLiteral("0"),      QStringLiteral("-7"),       QStringLiteral("2.5"),
                                   QStringLiteral("2013.0"),  QStringLiteral("1e300"),  QStringLiteral("'12.5'"),  QStringLiteral("'7'"),
                                   QStringLiteral("' 8 '"),   QStringLiteral("'abc'"),  QStringLiteral("''"),      QStringLiteral("'   '"),
                                   QStringLiteral("'ČŠŽčšžx'"), QStringLiteral("x'00ff'"), QStringLiteral("x''"), QStringLiteral("'2013-01-02'"),
                                   QStringLiteral("9e999"),   QStringLiteral("'-1e999'"), QStringLiteral("1e20"),    QStringLiteral("9223372036854775807"),
                                   QStringLiteral("'0x10'"),  QStringLiteral("x'31'"),   QStringLiteral("-0.0"),    QStringLiteral("'1,5'"),
                                   QStringLiteral("-9223372036854775808.0"), QStringLiteral("-9223372036854775808"), QStringLiteral("9223372036854775808.0")};
        // Runs the given schema statements, then writes each literal into each of the 7 fields, by
        // insert and by update, into a table holding one seeded row. For each write it records the
        // statement, its error, every row's key and name, and the type and quoted value of the
        // field in the last row. That gives 7 × 27 × 2 = 378 lines, compared line by line.
        const auto outcomes = [&](const QStringList &statements) {
            for (const QString &sql : statements)
                execSql(db, sql);
            QStringList out;
            for (const QString &field : fields) {
                // the row written last (an update leaves one row)
                const QString shown = QStringLiteral("SELECT typeof(%1) || ':' || quote(%1) FROM Vzorec ORDER BY rowid DESC LIMIT 1").arg(field);
                for (const QString &literal : literals) {
                    for (const bool update : {false, true}) {
                        // Every case starts from the same single row with key 2, so an update
                        // always has its target and a refused insert leaves exactly that row.
                        execSql(db, QStringLiteral("DELETE FROM Vzorec"));
                        execSql(db, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime) VALUES (2, 'prej')"));
                        QString sql;
                        if (update)
                            sql = QStringLiteral("UPDATE Vzorec SET %1 = %2 WHERE ID_Vzorec = 2").arg(field, literal);
                        else if (field == fields.at(0))
                            sql = QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime) VALUES (%1, 'a')").arg(literal);
                        else if (field == fields.at(1))
                            sql = QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime) VALUES (1, %1)").arg(literal);
                        else
                            sql = QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime, %1) VALUES (1, 'a', %2)").arg(field, literal);
                        // The error is recorded rather than raised, so a refusal becomes part of
                        // the outcome that is compared between trigger sets.
                        const QString error = errorOf([&] { execSql(db, sql); });
                        const QString row = selectValue(db, QStringLiteral("SELECT group_concat(ID_Vzorec || '|' || quote(Ime), ';') FROM Vzorec")).toString();
                        out << sql + QStringLiteral(" -> ") + error + QStringLiteral(" / ") + row + QStringLiteral(" / ") +
                                   selectValue(db, shown).toString();
                    }
                }
            }
            // The table is dropped so the next call can create it again with other triggers.
            execSql(db, QStringLiteral("DROP TABLE Vzorec"));
            return out;
        };
        const QStringList now = outcomes(createStatements(def));
        // formerFitTriggers gives one list of trigger statements per version; index 0 is skipped,
        // as the note below says.
        const QList<QStringList> former = formerFitTriggers(def);
        // the first version fitted text alone; the comparisons before -2^63 took that REAL
        for (qsizetype v = 1; v < former.size(); ++v) {
            const QStringList &version = former.at(v);
            QStringList earlier = createStatements(def);
            // Keeps the current table and index statements and swaps the current triggers for that
            // version's.
            earlier.removeIf([](const QString &s) { return s.startsWith(QLatin1String("CREATE TRIGGER")); });
            earlier << version;
            // The last of the current statements must not be among the version's, so each
            // comparison runs against trigger text that differs.
            QVERIFY(!version.contains(createStatements(def).last()));
            const QStringList before = outcomes(earlier);
            QCOMPARE(now.size(), before.size());
            // For version 3 the lines with -9223372036854775808.0 are skipped, as the note above
            // the loop says; every other line must match exactly.
            for (qsizetype i = 0; i < now.size(); ++i)
                if (v != 3 || !now.at(i).contains(QLatin1String("-9223372036854775808.0")))
                    QCOMPARE(now.at(i), before.at(i));
        }
        // both refuse and fit, so the cases really tell them apart from no trigger at all
        QVERIFY(now.filter(QLatin1String("is not a valid floating point value")).size() > 4);
        // Both kinds of refusal occur more than four times, so the comparisons cover refusals as
        // well as stored values.
        QVERIFY(now.filter(QLatin1String("is not a valid integer value")).size() > 4);
        // The seven-letter literal is cut to five characters in Ime, once by insert and once by
        // update. Opis would cut it to three, so exactly 2 lines match.
        QCOMPARE(now.filter(QStringLiteral("text:'ČŠŽčš'")).size(), 2);
    }

    void numbersInTextAreTaken()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        createTable(db, sampleTable());
        execSql(db, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime, Znesek, Leto) VALUES (?, ?, ?, ?)"),
                {1, QStringLiteral("a"), QStringLiteral("12.5"), 2013});
        // The text '12.5' bound to the Float field is stored as the real 12.5, not as text.
        QCOMPARE(selectValue(db, QStringLiteral("SELECT typeof(Znesek) || Znesek FROM Vzorec")).toString(), QStringLiteral("real12.5"));
    }

    void lockedDatabaseIsReportedAsLockedRecord()
    {
        test::TestEnvironment env;
        const QString dir = env.dataDir();
        QSqlDatabase a = openDatabase(QStringLiteral("T"), dir);
        createTable(a, sampleTable());
        QSqlDatabase b = openDatabase(QStringLiteral("T2"), dir);
        // A busy timeout of 20 ms makes a's attempts give up quickly instead of waiting for b.
        setBusyTimeout(a, 20);
        {
            // b holds an open write transaction with an insert not yet committed.
            Transaction other(b);
            execSql(b, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime) VALUES (1, 'b')"));
            QCOMPARE(errorOf([&] { execSql(a, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime) VALUES (2, 'a')")); }),
                     QStringLiteral("Record locked by another user"));
            // Beginning a Transaction on a already fails with the same text, so the conflict shows
            // at the begin, before any write.
            QCOMPARE(errorOf([&] { Transaction t(a); }), QStringLiteral("Record locked by another user"));
        } // rolled back
        // b's Transaction left scope without commit, so its row is gone and a's insert goes
        // through; only a's row remains.
        execSql(a, QStringLiteral("INSERT INTO Vzorec (ID_Vzorec, Ime) VALUES (2, 'a')"));
        QCOMPARE(column(a, QStringLiteral("SELECT Ime FROM Vzorec")), QStringList{QStringLiteral("a")});
    }

    // The engine's cursor gives every value as the query gives it, also on a statement that a
    // query began: integers, reals, NULLs, text beyond the BMP and binary data.
    void cursorReadsAsTheQueryDoes()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        // The twelve columns cover an integer, the smallest 64-bit integer, a real, NULL, empty
        // text, letters beyond ASCII, a character outside the BMP, a blob, a comparison, and two
        // table columns, one of them declared DATE.
        const QString sql = QStringLiteral("SELECT 42, -9223372036854775807 - 1, 0.125, -1e300, NULL, '', 'Čebašek', "
                                           "char(128512) || 'ž', x'00ff10', 1 = 1, ID_Vzorec, Datum FROM Vzorec ORDER BY ID_Vzorec");
        createTable(db, sampleTable());
        // The three rows have a date, a NULL and an empty string in Datum.
        execSql(db, "INSERT INTO Vzorec (ID_Vzorec, Ime, Datum) VALUES (1, 'a', '2013-03-05'), (2, 'b', NULL), (3, 'c', '')");
        QSqlQuery byQt = execSql(db, sql);
        // The same statement runs twice: one query is read only through Qt, and the other is
        // handed to the cursor.
        QSqlQuery byCursor = execSql(db, sql);
        QVERIFY(byCursor.next());   // the cursor goes on from the row the query stands on
        // statementOf takes the statement underneath the query, which already stands on row 1, so
        // the cursor's first next() gives row 2.
        RowCursor cursor(RowCursor::statementOf(byCursor));
        QCOMPARE(cursor.columnCount(), 12);
        QCOMPARE(cursor.columnName(10), QStringLiteral("ID_Vzorec"));
        QCOMPARE(cursor.declaredType(11), QStringLiteral("DATE"));
        // An expression column has no declared type and yields a null QString.
        QCOMPARE(cursor.declaredType(0), QString());
        // byQt is moved to row 1 so that both advance in step inside the loop.
        QVERIFY(byQt.next());
        int rows = 1;
        while (cursor.next()) {
            QVERIFY(byQt.next());
            ++rows;
            for (int c = 0; c < cursor.columnCount(); ++c) {
                const QVariant want = byQt.value(c);
                const QVariant got = cursor.value(c);
                // Type, value and nullness must all agree with what Qt reads.
                QVERIFY2(got.metaType() == want.metaType() && got == want && got.isNull() == want.isNull(),
                         qPrintable(QStringLiteral("column %1: %2").arg(c).arg(got.toString())));
            }
            QCOMPARE(cursor.type(0), RowCursor::Type::Integer);
            // The smallest qint64 comes back exactly.
            QCOMPARE(cursor.integer(1), std::numeric_limits<qint64>::min());
            QCOMPARE(cursor.type(2), RowCursor::Type::Real);
            QCOMPARE(cursor.real(2), 0.125);
            QCOMPARE(cursor.type(4), RowCursor::Type::Null);
            QCOMPARE(cursor.type(5), RowCursor::Type::Text);
            QCOMPARE(cursor.utf8(6), QByteArrayView("Čebašek"));
            // utf16 gives the text back as UTF-16, surrogate pair included.
            QCOMPARE(cursor.utf16(7), QStringView(u"\U0001F600ž"));
            QCOMPARE(cursor.type(8), RowCursor::Type::Blob);
        }
        // The query read row 1 and the cursor rows 2 and 3, which makes 3 in all.
        QCOMPARE(rows, 3);
        QVERIFY(!byQt.next());
        QVERIFY(!cursor.next());   // and stays at the end: the engine would start the statement again
    }

    // A step that fails raises the message a failed fetch gives.
    void cursorRaisesAFailedStep()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        // Row 3 takes abs of the smallest 64-bit integer, which SQLite reports as an integer
        // overflow, so the failure comes at the third step.
        QSqlQuery q = execSql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
                                  "SELECT CASE WHEN i = 3 THEN abs(-9223372036854775807 - 1) ELSE i END FROM n");
        QVERIFY(q.next());
        RowCursor cursor(RowCursor::statementOf(q));
        // The query read row 1; the cursor reads row 2 without trouble.
        QVERIFY(cursor.next());
        QCOMPARE(cursor.integer(0), 2);
        // Stepping to row 3 raises the failure.
        const QString msg = errorOf([&] { cursor.next(); });
        QVERIFY2(msg.contains(QLatin1String("integer overflow")), qPrintable(msg));
    }

    void transactionRollsBackUnlessCommitted()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        {
            // Leaving this block without commit rolls back even the CREATE statements.
            Transaction t(db);
            createTable(db, sampleTable());
        }
        QVERIFY(!tableExists(db, QStringLiteral("Vzorec")));
        {
            Transaction t(db);
            createTable(db, sampleTable());
            t.commit();
        }
        QVERIFY(tableExists(db, QStringLiteral("Vzorec")));
    }

    // A rebuild keeps every row the new definition takes and hands back the ones it refuses.
    void rebuildKeepsRows()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        // Old shape: IME in another case, no Opis, Datum or Znesek, an extra Staro column, and an
        // index under the new name but without its collation.
        execSql(db, QStringLiteral("CREATE TABLE Vzorec (ID_Vzorec REAL, IME TEXT, Staro TEXT, Leto INTEGER)"));
        execSql(db, QStringLiteral("CREATE INDEX Vzorec_INaziv ON Vzorec (IME)"));
        execSql(db, QStringLiteral("INSERT INTO Vzorec VALUES (1, 'Ana Marija', 'x', 2012), (2, 'Bor', 'y', 2013)"));
        // Columns are matched by name regardless of case, and Staro, which the definition lacks,
        // is dropped.
        const QList<RefusedRow> refused = rebuildKeepingRows(db, sampleTable());
        QVERIFY(refused.isEmpty());
        // The ten-character name is cut to Ime's five characters, and the key reads as a real.
        QCOMPARE(column(db, QStringLiteral("SELECT ID_Vzorec || ':' || Ime || ':' || Leto FROM Vzorec ORDER BY ID_Vzorec")),
                 (QStringList{QStringLiteral("1.0:Ana M:2012"), QStringLiteral("2.0:Bor:2013")}));
        // The temporary copy is gone once the rebuild ends.
        QVERIFY(!tableExists(db, QStringLiteral("Vzorec__old")));
        // The index is made again from the definition, now with SL_CI.
        QCOMPARE(column(db, QStringLiteral("SELECT coll FROM pragma_index_xinfo('Vzorec_INaziv') WHERE key = 1")), QStringList{QStringLiteral("SL_CI")});
        // the fitting triggers came along
        execSql(db, QStringLiteral("UPDATE Vzorec SET Opis = 'predolgo' WHERE ID_Vzorec = 1"));
        // The trigger cut 'predolgo' to Opis's three characters.
        QCOMPARE(selectValue(db, QStringLiteral("SELECT Opis FROM Vzorec WHERE ID_Vzorec = 1")).toString(), QStringLiteral("pre"));
    }

    void rebuildReportsRefusedRows()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        // Only ID_Vzorec, Ime and Znesek are shared with the definition. The rows are a good one,
        // one with no name, and one with text in Znesek.
        execSql(db, QStringLiteral("CREATE TABLE Vzorec (ID_Vzorec REAL, Ime TEXT, Znesek TEXT)"));
        execSql(db, QStringLiteral("INSERT INTO Vzorec VALUES (1, 'Ana', '5'), (2, NULL, '6'), (3, 'Bor', 'veliko')"));
        const QList<RefusedRow> refused = rebuildKeepingRows(db, sampleTable());
        QCOMPARE(refused.size(), 2);
        // fields names only the columns the old and new table share; values gives each of them as
        // text, with NULL as a null QString.
        QCOMPARE(refused.at(0).fields, (QStringList{QStringLiteral("ID_Vzorec"), QStringLiteral("Ime"), QStringLiteral("Znesek")}));
        QCOMPARE(refused.at(0).values, (QStringList{QStringLiteral("2"), QString(), QStringLiteral("6")}));
        QCOMPARE(refused.at(0).reason, QStringLiteral("Field 'Ime' must have a value"));
        // Refused rows come in the old table's order, and the second is the one with key 3.
        QCOMPARE(refused.at(1).values.at(0), QStringLiteral("3"));
        QVERIFY2(refused.at(1).reason.contains(QLatin1String("is not a valid floating point value")), qPrintable(refused.at(1).reason));
        // The kept row's text '5' is now the real 5.0.
        QCOMPARE(column(db, QStringLiteral("SELECT Ime || Znesek FROM Vzorec")), QStringList{QStringLiteral("Ana5.0")});
    }

    // Every row comes over as the fitting trigger stores it (strings cut to their size, '' as
    // NULL, a number field refusing text), or is named with the reason the engine gives, whether
    // the old table held its key unique or not.
    void rebuildFitsEveryRow_data()
    {
        QTest::addColumn<bool>("uniqueKey");
        QTest::addColumn<QVariantList>("row");      // ID_Vzorec, Ime, Opis, Datum, Leto, Znesek
        QTest::addColumn<QString>("stored");        // as rowText gives it, or empty when refused
        QTest::addColumn<QString>("reason");
        // An invalid QVariant binds as SQL NULL.
        const QVariant null;
        struct Case {
            const char *name;
            QVariantList row;
            QString stored, reason;
        };
        // Each case holds the six values in definition order, what rowText should show when the
        // row is kept, and the exact reason when it is refused. For example, 1234567 in Ime
        // becomes '12345' and 12.25 in Opis becomes '12.', since numbers are turned to text before
        // the cut. 2013.0 in Leto is kept as 2013 while 2013.5 is refused, and an empty string in
        // Znesek is refused rather than stored as NULL.
        const QList<Case> cases{
            {"fits as it is", {1, "Ana", "abc", "2013-01-02", 2013, 5.5}, "1.0|Ana|abc|2013-01-02|2013|5.5", {}},
            {"strings cut by characters", {2, "ČŠŽčšžx", "predolgo", null, null, null}, "2.0|ČŠŽčš|pre|<null>|<null>|<null>", {}},
            {"empty strings and date stored as NULL", {3, "Bor", "", "", null, 0}, "3.0|Bor|<null>|<null>|<null>|0.0", {}},
            {"number in a string field", {4, 1234567, 12.25, null, null, null}, "4.0|12345|12.|<null>|<null>|<null>", {}},
            {"number as text in number fields", {"5", "Cene", null, null, "2013", "12.5"}, "5.0|Cene|<null>|<null>|2013|12.5", {}},
            {"whole real in an integer field", {6, "Dana", null, null, 2013.0, 7}, "6.0|Dana|<null>|<null>|2013|7.0", {}},
            {"empty required string", {7, "", "x", null, null, null}, {}, "Field 'Ime' must have a value"},
            {"missing required string", {8, null, "x", null, null, null}, {}, "Field 'Ime' must have a value"},
            {"missing key", {null, "Eva", null, null, null, null}, {}, "Field 'ID_Vzorec' must have a value"},
            {"text in a float field", {10, "Franc", null, null, null, "veliko"}, {}, "'veliko' is not a valid floating point value for field 'Znesek'"},
            {"text in an integer field", {11, "Gal", null, null, "dve", null}, {}, "'dve' is not a valid integer value for field 'Leto'"},
            {"fraction in an integer field", {12, "Hana", null, null, 2013.5, null}, {}, "'2013.5' is not a valid integer value for field 'Leto'"},
            {"empty text in a float field", {13, "Iva", null, null, null, ""}, {}, "'' is not a valid floating point value for field 'Znesek'"},
        };
        // Every case runs twice, once with the old key as a REAL PRIMARY KEY and once with no key
        // index at all: 13 cases give 26 rows.
        for (bool unique : {true, false})
            for (const Case &c : cases)
                QTest::addRow("%s, %s", c.name, unique ? "unique key" : "no key index") << unique << c.row << c.stored << c.reason;
    }

    void rebuildFitsEveryRow()
    {
        QFETCH(bool, uniqueKey);
        QFETCH(QVariantList, row);
        QFETCH(QString, stored);
        QFETCH(QString, reason);
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        // The old columns have no declared types, so each value keeps the type it was bound with
        // until the rebuild fits it.
        execSql(db, uniqueKey ? QStringLiteral("CREATE TABLE Vzorec (ID_Vzorec REAL PRIMARY KEY, Ime, Opis, Datum, Leto, Znesek)")
                              : QStringLiteral("CREATE TABLE Vzorec (ID_Vzorec, Ime, Opis, Datum, Leto, Znesek)"));
        // rows that fit on both sides of the one under test
        execSql(db, QStringLiteral("INSERT INTO Vzorec VALUES (100, 'Prvi', NULL, NULL, 1, 1)"));
        execSql(db, QStringLiteral("INSERT INTO Vzorec VALUES (?, ?, ?, ?, ?, ?)"), row);
        execSql(db, QStringLiteral("INSERT INTO Vzorec VALUES (101, 'Konec', NULL, NULL, 2, 2)"));
        const QList<RefusedRow> refused = rebuildKeepingRows(db, sampleTable());
        // Read in rowid order, so a kept row must sit between the two surrounding rows, and a
        // refused one must not stop the row after it from being kept.
        const QStringList rows = column(db, rowText + QStringLiteral(" FROM Vzorec ORDER BY rowid"));
        QStringList want{QStringLiteral("100.0|Prvi|<null>|<null>|1|1.0")};
        if (!stored.isEmpty())
            want << stored;
        want << QStringLiteral("101.0|Konec|<null>|<null>|2|2.0");
        QCOMPARE(rows, want);
        if (reason.isEmpty()) {
            QVERIFY(refused.isEmpty());
        } else {
            QCOMPARE(refused.size(), 1);
            QCOMPARE(refused.at(0).reason, reason);
            // The old table has all six columns, so all six are named.
            QCOMPARE(refused.at(0).fields, (QStringList{"ID_Vzorec", "Ime", "Opis", "Datum", "Leto", "Znesek"}));
            // The name is handed back as the old row held it.
            QCOMPARE(refused.at(0).values.at(1), row.at(1).toString());
        }
        // the values are stored with the types a save through the trigger gives them
        QCOMPARE(column(db, QStringLiteral("SELECT DISTINCT typeof(ID_Vzorec) || typeof(Znesek) FROM Vzorec WHERE Znesek IS NOT NULL")),
                 QStringList{QStringLiteral("realreal")});
        // Every index and trigger of the definition is in place after the rebuild, whichever shape
        // the old table had; objects without SQL text, such as the automatic primary key index,
        // are not counted.
        QCOMPARE(column(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'Vzorec' AND type IN ('index', 'trigger') "
                                           "AND sql IS NOT NULL")),
                 QStringList{QString::number(schemaObjects(sampleTable()).size() - 1)});
    }

    // A key that two rows share keeps the first row that the new table takes, in the old order.
    void rebuildKeepsTheFirstOfTwoKeys()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        execSql(db, QStringLiteral("CREATE TABLE Vzorec (ID_Vzorec, Ime, Leto)"));
        // Keys 1, 2 and 3 each appear twice: 2 also as 2.0, and 3 also as the text '3'. The second
        // row has no name and is refused first, so key 2 goes to the row with 2.0. The text '3'
        // becomes 3.0, so the later 3 is refused as a duplicate.
        execSql(db, QStringLiteral("INSERT INTO Vzorec VALUES (1, 'Ana', 1), (2, NULL, 2), (1, 'Bor', 3), (2.0, 'Cene', 4), ('3', 'Dana', 5), "
                                   "(3, 'Eva', 6), (4, 'Franc', 7)"));
        const QList<RefusedRow> refused = rebuildKeepingRows(db, sampleTable());
        QCOMPARE(column(db, QStringLiteral("SELECT ID_Vzorec || ':' || Ime FROM Vzorec ORDER BY rowid")),
                 (QStringList{"1.0:Ana", "2.0:Cene", "3.0:Dana", "4.0:Franc"}));
        // There are three refusals in the old order: the unnamed row, the second key 1 and the
        // second key 3. The duplicates' reasons carry the engine's UNIQUE text.
        QCOMPARE(refused.size(), 3);
        QCOMPARE(refused.at(0).reason, QStringLiteral("Field 'Ime' must have a value"));
        QCOMPARE(refused.at(1).values.at(1), QStringLiteral("Bor"));
        QVERIFY2(refused.at(1).reason.contains(QLatin1String("UNIQUE")), qPrintable(refused.at(1).reason));
        QCOMPARE(refused.at(2).values.at(1), QStringLiteral("Eva"));
    }

    // A rebuild says how far it is, from none to all of the rows, never going back.
    void rebuildReportsHowFar()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        execSql(db, QStringLiteral("CREATE TABLE Vzorec (ID_Vzorec REAL PRIMARY KEY, Ime TEXT)"));
        // 45000 rows are inserted, every thousandth with an empty name, which Ime refuses: 45
        // refused and 44955 kept.
        execSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45000) "
                                   "INSERT INTO Vzorec SELECT i, CASE WHEN i % 1000 = 0 THEN '' ELSE 'Ime' || i END FROM n"));
        QList<QPair<qint64, qint64>> steps;
        // The callback receives the rows done so far and the total.
        const QList<RefusedRow> refused = rebuildKeepingRows(db, sampleTable(), [&](qint64 done, qint64 total) { steps.append({done, total}); });
        QCOMPARE(refused.size(), 45);
        // At least three calls means at least one report falls between the start and the end.
        QVERIFY(steps.size() >= 3);
        QCOMPARE(steps.first(), (QPair<qint64, qint64>(0, 45000)));
        QCOMPARE(steps.last(), (QPair<qint64, qint64>(45000, 45000)));
        // The count of rows done never goes back, and the total stays 45000.
        for (qsizetype i = 1; i < steps.size(); ++i)
            QVERIFY(steps.at(i).first >= steps.at(i - 1).first && steps.at(i).second == 45000);
        QCOMPARE(selectValue(db, QStringLiteral("SELECT count(*) FROM Vzorec")).toInt(), 44955);
    }

    void rebuildWithoutCommonFieldsRefusesEveryRow()
    {
        test::TestEnvironment env;
        QSqlDatabase db = open(env);
        execSql(db, QStringLiteral("CREATE TABLE Vzorec (Drugo TEXT)"));
        execSql(db, QStringLiteral("INSERT INTO Vzorec VALUES ('a'), ('b')"));
        // With no shared column nothing can be carried over, so both rows come back refused and
        // the new table is empty.
        QCOMPARE(rebuildKeepingRows(db, sampleTable()).size(), 2);
        QCOMPARE(selectValue(db, QStringLiteral("SELECT count(*) FROM Vzorec")).toInt(), 0);
    }

    void directoryLock()
    {
        test::TestEnvironment env;
        const QString dir = env.dataDir();
        // No lock is there before the first tryLock.
        QVERIFY(!DataDirectoryLock::isHeldElsewhere(dir));
        DataDirectoryLock first(dir);
        QVERIFY(first.tryLock());
        QVERIFY(first.tryLock()); // taking it again is harmless
        // The lock is a file in the directory, at filePath().
        QVERIFY(QFileInfo::exists(first.filePath()));
        DataDirectoryLock second(dir);
        // A second lock object on the same directory fails while the first holds it, even in the
        // same process.
        QVERIFY(!second.tryLock());
        // isHeldElsewhere also reports the lock as held while the first object has it.
        QVERIFY(DataDirectoryLock::isHeldElsewhere(dir));
        first.unlock();
        // unlock deletes the file, after which the second object can take the lock.
        QVERIFY(!QFileInfo::exists(first.filePath()));
        QVERIFY(second.tryLock());
    }

    // A lock file whose program no longer runs is taken over, however young it is.
    void staleLockIsTakenOver()
    {
        test::TestEnvironment env;
        const QString dir = env.dataDir();
        QFile f(QDir(dir).filePath(DataDirectoryLock::lockFileName()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // pid, application name, host name: a pid that cannot run
        f.write("2147483646\nmorvik2013\n\n");
        f.close();
        DataDirectoryLock lock(dir);
        // The file was written a moment ago, so tryLock succeeds because of what the file records,
        // not because of its age.
        QVERIFY(lock.tryLock());
    }

    // The lock is the program's own file: a link at its name (to a file of the user, or to a
    // name that is not there) is taken away and the lock made as a plain file, the file it led
    // to untouched and nothing made where it pointed. A FIFO or a folder there is refused at
    // once, naming the file, in the start and in the utilities' lock of their directories alike.
    void aLinkOrFifoAtTheLock_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("link to a file of the user") << QStringLiteral("link");
        QTest::newRow("link to nowhere") << QStringLiteral("dangling");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    void aLinkOrFifoAtTheLock()
    {
        QFETCH(QString, planted);
        test::TestEnvironment env;
        const QString dir = env.dataDir();
        const QString name = QDir(dir).filePath(DataDirectoryLock::lockFileName());
        // The link target lives in a separate temporary directory, so the test can see whether
        // locking created or changed anything there.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("zapiski.txt"));
        const QByteArray before("zapiski uporabnika\n");
        if (planted == QLatin1String("fifo")) {
            QVERIFY(test::makeFifo(name));
        } else if (planted == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(name));
        } else {
            if (planted == QLatin1String("link")) {
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(before);
                f.close();
                // Given the known mode 0644, so the check after locking shows that the user's file
                // kept it.
                QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
            }
            // For 'dangling' the target was never written, so the link leads to a name that does
            // not exist.
            QVERIFY(QFile::link(target, name));
        }
        // Whatever stands at the lock's name, it does not count as a lock held elsewhere.
        QVERIFY(!DataDirectoryLock::isHeldElsewhere(dir));
        DataDirectoryLock lock(dir);
        if (planted == QLatin1String("fifo") || planted == QLatin1String("folder")) {
            // The expected message names the lock file with native separators, and its wording
            // differs between a FIFO and a folder.
            const QString why = planted == QLatin1String("fifo") ? QStringLiteral("datoteka %1 ni navadna datoteka; odstranite jo")
                                                                 : QStringLiteral("na mestu datoteke %1 je mapa; odstranite jo");
            // tryLock refuses at once, with the kind DirectoryFailure::Other and an errorString
            // that names the file.
            QVERIFY(!lock.tryLock());
            QCOMPARE(lock.failure(), DirectoryFailure::Other);
            QCOMPARE(lock.errorString(), why.arg(QDir::toNativeSeparators(name)));
            // LockDataDirectories fails in the same way and shows exactly one dialog, which names
            // the directory and carries the lock's message.
            std::vector<std::unique_ptr<DataDirectoryLock>> locks;
            QVERIFY(!LockDataDirectories({dir}, locks));
            QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Podatkov v mapi\n%1\nni mogoče zakleniti (%2).")
                                                           .arg(QDir::toNativeSeparators(dir), why.arg(QDir::toNativeSeparators(name)))});
            return;
        }
        // For a link the lock succeeds, and the name now holds a plain file of its own.
        QVERIFY(lock.tryLock());
        QVERIFY(!QFileInfo(name).isSymLink());
        QVERIFY(QFileInfo(name).isFile());
        QVERIFY(DataDirectoryLock::isHeldElsewhere(dir));
        // The target's directory holds only the user's file for 'link' and nothing for 'dangling',
        // so locking wrote nothing through the link.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 planted == QLatin1String("link") ? QStringList{QStringLiteral("zapiski.txt")} : QStringList());
        if (planted == QLatin1String("link")) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
            // The user's file kept both its content and its mode.
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
            // 07777 keeps the permission bits and drops the file type bits.
            QCOMPARE(int(st.st_mode & 07777), 0644);
        }
        lock.unlock();
        // unlock leaves neither a file nor a link behind.
        QVERIFY(!QFileInfo::exists(name) && !QFileInfo(name).isSymLink());
        // The utilities' lock of the same directory, with a link planted again.
        QVERIFY(QFile::link(target, name));
        std::vector<std::unique_ptr<DataDirectoryLock>> locks;
        // LockDataDirectories also replaces the link with its own file, and shows no dialog.
        QVERIFY(LockDataDirectories({dir}, locks));
        QVERIFY(env.dialogs.texts().isEmpty());
        QVERIFY(!QFileInfo(name).isSymLink());
    }
};

KQZ_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
