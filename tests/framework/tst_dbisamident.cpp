/*
 * Exercises TDBISAMIdent, the key allocator, against a fresh database for each test. init builds
 * the keyed table Vrsta and a two-row SEKVENCA table. Each test then drives allocation either
 * through Posting, which calls AssignIdent from a before-post handler, or by calling NextAbove,
 * NextBelow and NextFromSequence directly. Vrstaidenta picks the rule: 0 takes one past the
 * largest key, 1 takes one below the smallest, 2 takes whichever of the two lies further from zero
 * and returns it positive, and 3 increments a SEKVENCA column. The last two tests hold SEKVENCA
 * locked from a second connection to drive the retry question.
 */
#include "DBISAMIdent.h"
#include "TextCollations.h"
#include "database.h"
#include "records.h"
#include "tables.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace kqz;
using kqz::test::errorOf;

namespace {

// Builds a table definition named name with a float primary key "ID_" + name and a 20-character
// Naziv string; for "Vrsta" the key column is ID_Vrsta, the one the allocator fills.
TableDef keyedTable(const QString &name)
{
    TableDef t;
    t.name = name;
    t.fields = {{QStringLiteral("ID_") + name, FieldType::Float, 0, true}, {QStringLiteral("Naziv"), FieldType::String, 20, false}};
    t.indexes = {{QString(), {QStringLiteral("ID_") + name}, IndexKind::Primary}};
    return t;
}

} // namespace

class TestDBISAMIdent : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    // Data directory of the current environment, shared by the main connection and by the "other"
    // connection of the lock tests.
    QString m_dir;
    QSqlDatabase m_db;

    // A table opened for insert, with the allocator called from its before-post handler the way
    // the data modules do it: only for a key that is null or 0.
    struct Posting {
        DataSet table{DataSet::Kind::Table};
        TDBISAMIdent ident;
        double assigned = 0;
        Posting()
        {
            table.TableName = QStringLiteral("Vrsta");
            // The handler captures this, so each allocation lands in this object's assigned field;
            // assigned keeps the last allocated key and stays 0 while every row came with its own
            // key.
            table.BeforePost = [this](DataSet &d) {
                Field &key = d.fieldByName(QStringLiteral("ID_Vrsta"));
                if (key.isNull() || key.asFloat() == 0)
                    assigned = ident.AssignIdent(&d, QStringLiteral("ID_Vrsta"));
            };
            table.open();
        }
        // Appends a row, sets the key only when one is given, and posts; posting runs BeforePost,
        // so an absent key or 0 gets an allocated one.
        void add(const QVariant &key = QVariant())
        {
            table.append();
            if (key.isValid())
                table.fieldByName(QStringLiteral("ID_Vrsta")).setValue(key);
            table.fieldByName(QStringLiteral("Naziv")).setValue(QStringLiteral("x"));
            table.post();
        }
    };

    // Writes keys with plain SQL on the main connection, so they are already in the table before
    // any DataSet opens it.
    void addKeys(const QList<double> &keys)
    {
        for (double k : keys)
            execSql(m_db, QStringLiteral("INSERT INTO Vrsta (ID_Vrsta, Naziv) VALUES (?, 'k')"), {k});
    }

private slots:
    void initTestCase() { installTextCollations(); }

    // Each test starts from a new environment: Vrsta is empty, SEKVENCA row 1 holds SKV 41 and
    // DRUGI 7, and row 2 holds 900 in both. A sequence read from row 1 therefore gives 42 from SKV
    // or 8 from DRUGI.
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_dir = m_env->dataDir();
        m_db = openDatabase(QStringLiteral("MORVIK"), m_dir);
        createTable(m_db, keyedTable(QStringLiteral("Vrsta")));
        execSql(m_db, QStringLiteral("CREATE TABLE SEKVENCA (ID_SEKVENCA REAL PRIMARY KEY, SKV REAL, DRUGI REAL)"));
        execSql(m_db, QStringLiteral("INSERT INTO SEKVENCA VALUES (1, 41, 7), (2, 900, 900)"));
        // A short busy timeout makes a write that meets the other connection's lock fail quickly
        // instead of waiting.
        setBusyTimeout(m_db, 10);
    }

    void cleanup()
    {
        // The handle is dropped before closeDatabase so no copy of the connection is left open
        // when it is removed; "other" is closed too because the lock tests open it.
        m_db = QSqlDatabase();
        closeDatabase(QStringLiteral("MORVIK"));
        closeDatabase(QStringLiteral("other"));
        m_env.reset();
    }

    // Kind 2 compares max+1 with the mirrored min-1: for {-3, 5} that is 6 against 4, so 6; for
    // {-9, 5} it is 6 against 10, so 10. An empty table gives 1 for kinds 0 and 2 and -1 for kind
    // 1.
    void outwardKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("keys");
        QTest::addColumn<double>("expected");
        QTest::newRow("above, empty") << 0 << QList<double>{} << 1.0;
        QTest::newRow("above") << 0 << QList<double>{1, 2, 7} << 8.0;
        QTest::newRow("below, empty") << 1 << QList<double>{} << -1.0;
        QTest::newRow("below") << 1 << QList<double>{-3, 5} << -4.0;
        QTest::newRow("outside, empty") << 2 << QList<double>{} << 1.0;
        QTest::newRow("outside, above wins") << 2 << QList<double>{-3, 5} << 6.0;
        QTest::newRow("outside, below wins") << 2 << QList<double>{-9, 5} << 10.0;
    }

    // Checks the key three ways: returned by AssignIdent, written into the field, and stored
    // exactly once in the table after the post.
    void outwardKinds()
    {
        QFETCH(int, kind);
        QFETCH(QList<double>, keys);
        QFETCH(double, expected);
        addKeys(keys);
        Posting p;
        p.ident.Vrstaidenta = kind;
        p.add();
        QCOMPARE(p.assigned, expected);
        QCOMPARE(p.table.fieldByName(QStringLiteral("ID_Vrsta")).asFloat(), expected);
        QCOMPARE(selectValue(m_db, QStringLiteral("SELECT count(*) FROM Vrsta WHERE ID_Vrsta = ?"), {expected}).toInt(), 1);
        // the next row gets the next key
        p.add();
        QVERIFY(p.assigned != expected);
    }

    // 42 is supplied, so the handler skips the allocator and assigned stays 0; the next empty key
    // is one past 42 under the default rule.
    void keyAlreadySetIsKept()
    {
        Posting p;
        p.add(42.0);
        QCOMPARE(p.assigned, 0.0);
        p.add();
        QCOMPARE(p.assigned, 43.0);
    }

    // With an empty key name the column ID_ + TableName is used, here ID_Vrsta; the only key, 4,
    // gives 5.
    void emptyKeyNameMeansIdPlusTable()
    {
        addKeys({4});
        DataSet t(DataSet::Kind::Table);
        t.TableName = QStringLiteral("Vrsta");
        t.open();
        TDBISAMIdent ident;
        QCOMPARE(ident.NextAbove(&t, QString()), 5.0);
    }

    // Covers each refusal in turn. A null data set and a query both get the same message, kind 4
    // is unknown, and kind 3 with an empty StolpecSekvence is refused. An engine error on a
    // missing table passes through unchanged.
    void misuseIsRefused()
    {
        TDBISAMIdent ident;
        QCOMPARE(errorOf([&] { ident.AssignIdent(nullptr, QStringLiteral("ID_Vrsta")); }), QStringLiteral("EDBISAMIdent: Tabela ni kreirana"));
        DataSet query(DataSet::Kind::Query);
        QCOMPARE(errorOf([&] { ident.NextBelow(&query, QString()); }), QStringLiteral("EDBISAMIdent: Tabela ni kreirana"));
        DataSet t(DataSet::Kind::Table);
        t.TableName = QStringLiteral("Vrsta");
        ident.Vrstaidenta = 4;
        QCOMPARE(errorOf([&] { ident.AssignIdent(&t, QStringLiteral("ID_Vrsta")); }), QStringLiteral("EDBISAMIdent: Lastnost Vrstaidenta ni določena"));
        ident.Vrstaidenta = 3;
        ident.StolpecSekvence.clear();
        QCOMPARE(errorOf([&] { ident.AssignIdent(&t, QStringLiteral("ID_Vrsta")); }), QStringLiteral("Lastnost StolpecSekvence ni definirana"));
        // an engine error while reading keys reaches the caller
        DataSet missing(DataSet::Kind::Table);
        missing.TableName = QStringLiteral("Ni");
        ident.Vrstaidenta = 0;
        QVERIFY(errorOf([&] { ident.NextAbove(&missing, QString()); }).contains(QLatin1String("no such table")));
    }

    // SKV of row 1 goes 41 to 42 to 43 and is written back each time, while row 2 keeps 900.
    // Switching StolpecSekvence to DRUGI reads 7 and returns 8, all without a question being
    // shown.
    void sequenceCounter()
    {
        Posting p;
        p.ident.Vrstaidenta = 3;
        p.add();
        QCOMPARE(p.assigned, 42.0);
        p.add();
        QCOMPARE(p.assigned, 43.0);
        QCOMPARE(selectValue(m_db, QStringLiteral("SELECT SKV FROM SEKVENCA WHERE ID_SEKVENCA = 1")).toDouble(), 43.0);
        QCOMPARE(selectValue(m_db, QStringLiteral("SELECT SKV FROM SEKVENCA WHERE ID_SEKVENCA = 2")).toDouble(), 900.0);
        p.ident.StolpecSekvence = QStringLiteral("DRUGI");
        QCOMPARE(p.ident.NextFromSequence(), 8.0);
        QVERIFY(m_env->dialogs.messages.isEmpty());
    }

    // Locked by another program: three attempts, then the question; No leaves the row unposted.
    void lockedSequenceAsksAndGivesUp()
    {
        // A second connection opens a write transaction and touches SEKVENCA, so it holds the lock
        // until lock goes out of scope.
        QSqlDatabase other = openDatabase(QStringLiteral("other"), m_dir);
        Transaction lock(other);
        execSql(other, QStringLiteral("UPDATE SEKVENCA SET SKV = SKV"));
        int attempts = 0;
        // The trace callback counts statements that start with the UPDATE of SEKVENCA, which is
        // how the three attempts are measured.
        sqlite3_trace_v2(sqliteHandle(m_db), SQLITE_TRACE_STMT,
                         [](unsigned, void *ctx, void *, void *sql) {
                             if (QByteArray(static_cast<const char *>(sql)).startsWith("UPDATE \"SEKVENCA\""))
                                 ++*static_cast<int *>(ctx);
                             return 0;
                         },
                         &attempts);
        m_env->dialogs.answer(Button::No);
        Posting p;
        p.ident.Vrstaidenta = 3;
        QCOMPARE(errorOf([&] { p.add(); }), QStringLiteral("EDBISAMIdent: Ident ni bil dodeljen"));
        // The trace is removed before attempts is read and before it leaves scope, since the
        // callback holds its address.
        sqlite3_trace_v2(sqliteHandle(m_db), 0, nullptr, nullptr);
        QCOMPARE(attempts, 3);
        QCOMPARE(m_env->dialogs.texts(), QStringList{QStringLiteral("Identifikacijska tabela je zaklenjena! Poskusim znova? ")});
        QCOMPARE(m_env->dialogs.messages.at(0).kind, MessageKind::Warning);
        QCOMPARE(m_env->dialogs.messages.at(0).buttons, (QList<Button>{Button::Yes, Button::No}));
        // The failed allocation aborts the post: the row stays in Insert and nothing reaches
        // Vrsta.
        QVERIFY(p.table.state() == DataSetState::Insert);
        QCOMPARE(selectValue(m_db, QStringLiteral("SELECT count(*) FROM Vrsta")).toInt(), 0);
    }

    // Yes waits a second and tries again: by then the other program has let go.
    void lockedSequenceRetriedAfterYes()
    {
        // lock is held through a pointer so the dialog hook can commit it while the question is
        // showing; the other connection already set SKV of row 1 to 100, so the retry returns 101.
        QSqlDatabase other = openDatabase(QStringLiteral("other"), m_dir);
        auto lock = std::make_unique<Transaction>(other);
        execSql(other, QStringLiteral("UPDATE SEKVENCA SET SKV = 100 WHERE ID_SEKVENCA = 1"));
        m_env->dialogs.answer(Button::Yes);
        m_env->dialogs.duringAsk = [&](const Message &) { lock->commit(); };
        TDBISAMIdent ident;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(ident.NextFromSequence(), 101.0);
        // At least a second passes between the question and the successful retry.
        QVERIFY(timer.elapsed() >= 1000);
        QCOMPARE(m_env->dialogs.messages.size(), 1);
    }
};

KQZ_TEST_MAIN(TestDBISAMIdent)
#include "tst_dbisamident.moc"
