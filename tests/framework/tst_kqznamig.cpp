/*
 * Tests the hint button TKQZNamig. Each test gets a fresh test environment whose main connection
 * holds a small Sporocila table built in init. cleanup then removes the data module, the
 * connection and the environment, in that order. The clickHint helper puts a button on a shown
 * form and sets its row key, plus its table and database only when they are given. It clicks the
 * button and returns the one message box the click raised. click runs the data-driven cases
 * through it, and builtInHints swaps in the program's own database and compares against the texts
 * stored there.
 */
#include "D022Osnova.h"
#include "KQZNamig.h"
#include "TextCollations.h"
#include "U022Baze.h"
#include "database.h"
#include "testenv.h"

using namespace kqz;

namespace {
// Must equal ImeBaze, as design checks, because clickHint leaves DataBase unset for this
// connection and relies on the button's default.
const QString kConnection = QStringLiteral("MORVIK"); // the main connection (ImeBaze)

// Clicks a hint button for the row on a shown window; answers the one box it showed.
Message clickHint(test::TestEnvironment &env, const QString &row, const QString &table = QString(),
                  const QString &database = QString())
{
    // Cleared first so the count below sees only the boxes raised by this one click.
    env.dialogs.clear();
    // The form is the button's parent, so Qt destroys both when the helper returns.
    QWidget form;
    auto *b = new TKQZNamig(&form);
    b->setProperty("Vrstica", row);
    if (!table.isEmpty())
        b->setProperty("Tabela", table);
    if (!database.isEmpty()) // the button reads the main database unless told otherwise
        b->setProperty("DataBase", database);
    form.show();
    QTest::mouseClick(b, Qt::LeftButton);
    // Zero or several boxes become one Error message whose text gives the count, such as "0
    // boxes", so the caller's comparison shows what went wrong.
    if (env.dialogs.messages.size() != 1)
        return Message{MessageKind::Error, QString(), QStringLiteral("%1 boxes").arg(env.dialogs.messages.size()), {}, Button::None, QString()};
    return env.dialogs.messages.first();
}
} // namespace

class TestKQZNamig : public QObject {
    Q_OBJECT

    test::TestEnvironment *env = nullptr;

private slots:
    void initTestCase() { installTextCollations(); }

    // A small hints table of our own on the main connection.
    void init()
    {
        // A new environment for each test, so recorded dialogs and the data directory do not carry
        // over between tests.
        env = new test::TestEnvironment;
        const QSqlDatabase db = openDatabaseFile(kConnection, env->dataDir() + QStringLiteral("/morvik.db"));
        // Ident is REAL while keys arrive as text. The rows below hold an embedded newline,
        // doubled and trailing blanks, and quotes, which click expects back unchanged.
        execSql(db, QStringLiteral("CREATE TABLE Sporocila (Ident REAL NOT NULL PRIMARY KEY, TEXT TEXT)"));
        const QList<QPair<int, QString>> rows{
            {1, QStringLiteral("Davčna številka zavezanca mora imeti 8 mest.")},
            {2, QStringLiteral("Prva vrstica\nDruga vrstica  z dvema presledkoma ")},
            {7, QStringLiteral("Zavezanec \"00000000\" je lahko večkrat.")},
        };
        for (const auto &r : rows)
            execSql(db, QStringLiteral("INSERT INTO Sporocila (Ident, TEXT) VALUES (?, ?)"), {r.first, r.second});
        // Row 5 has a NULL text; click expects an Information box with empty text for it, not the
        // not-found warning.
        execSql(db, QStringLiteral("INSERT INTO Sporocila (Ident, TEXT) VALUES (5, NULL)"));
    }

    void cleanup()
    {
        // Deleted before the connection is closed, so the data module goes before the connection
        // it uses.
        delete DM022Osnova;
        closeDatabase(kConnection);
        delete env;
        env = nullptr;
    }

    // A freshly built button has these defaults: 24 by 24, no caption, table Sporocila, no row,
    // and the main connection.
    void design()
    {
        TKQZNamig b;
        QCOMPARE(b.size(), QSize(24, 24));
        QVERIFY(b.text().isEmpty());
        QCOMPARE(b.Tabela, QStringLiteral("Sporocila"));
        QCOMPARE(b.property("Vrstica").toString(), QString());
        QCOMPARE(b.DataBase, ImeBaze); // the main data module's connection
        // Ties the test's own connection name to the program's, which init and clickHint depend
        // on.
        QCOMPARE(kConnection, ImeBaze);
    }

    void click_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");

        // Kinds go into the data table as int because the column is declared int.
        const int info = int(MessageKind::Information);
        const int warning = int(MessageKind::Warning);
        QTest::newRow("row 1") << "1" << "Sporocila" << kConnection << info << "Davčna številka zavezanca mora imeti 8 mest.";
        QTest::newRow("row 2 as it stands") << "2" << "Sporocila" << kConnection << info
                                            << "Prva vrstica\nDruga vrstica  z dvema presledkoma ";
        QTest::newRow("row 7") << "7" << "Sporocila" << kConnection << info << "Zavezanec \"00000000\" je lahko večkrat.";
        QTest::newRow("row without text") << "5" << "Sporocila" << kConnection << info << "";
        QTest::newRow("missing row") << "4" << "Sporocila" << kConnection << warning << "Ne najdem sporočila v tabeli Sporocila";
        QTest::newRow("no key") << "" << "Sporocila" << kConnection << warning << "Ne najdem sporočila v tabeli Sporocila";
        // The key is bound as a value, so "1 OR 1=1" and "1'" match no row and give the not-found
        // warning rather than a row or an SQL error.
        QTest::newRow("key text is a value, not SQL") << "1 OR 1=1" << "Sporocila" << kConnection << warning
                                                      << "Ne najdem sporočila v tabeli Sporocila";
        QTest::newRow("quote in the key") << "1'" << "Sporocila" << kConnection << warning << "Ne najdem sporočila v tabeli Sporocila";
        // A missing table or an unknown connection gives a different warning from a missing row,
        // so the two failures can be told apart.
        QTest::newRow("missing table") << "1" << "Nimam" << kConnection << warning << "Nekaj je narobe s komponento namig";
        QTest::newRow("no such database") << "1" << "Sporocila" << "DRUGA" << warning << "Nekaj je narobe s komponento namig";
    }

    void click()
    {
        QFETCH(QString, row);
        QFETCH(QString, table);
        QFETCH(QString, database);
        QFETCH(int, kind);
        QFETCH(QString, text);

        // The main connection is passed as an empty string so the button keeps its default
        // DataBase.
        const Message m = clickHint(*env, row, table, database == kConnection ? QString() : database);
        QCOMPARE(int(m.kind), kind);
        QCOMPARE(m.text, text);
        // Every box, whether information or warning, offers only an OK button.
        QCOMPARE(m.buttons, QList<Button>{Button::Ok});
    }

    void aClosedDatabaseIsAFailure()
    {
        TKQZNamig b;
        b.Vrstica = QStringLiteral("1");
        // Closes the connection the button reads; the click must then report the component failure
        // rather than a missing row.
        openConnection(kConnection).close();
        b.Click();
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Nekaj je narobe s komponento namig")});
    }

    // The hints the program builds into its database, read by the keys its windows use.
    void builtInHints()
    {
        // The test's own table goes with its connection, so StartDatabase builds the program's
        // database in the same data directory.
        closeDatabase(kConnection);
        StartDatabase(env->dataDir());
        // Each key is read with SQL first, so the box is compared with whatever the database holds
        // rather than with fixed texts.
        for (const char *key : {"1", "2", "4", "5", "6", "7"}) {
            const QString stored = selectValue(openConnection(kConnection), QStringLiteral("SELECT Text FROM sporocila WHERE Ident = ?"),
                                               {QString::fromLatin1(key).toInt()})
                                       .toString();
            QVERIFY(!stored.isEmpty());
            const Message m = clickHint(*env, QLatin1String(key));
            QCOMPARE(m.kind, MessageKind::Information);
            QCOMPARE(m.text, stored);
        }
        // Key 99 is expected to be absent from the built-in table.
        const Message missing = clickHint(*env, QStringLiteral("99"));
        QCOMPARE(missing.kind, MessageKind::Warning);
        QCOMPARE(missing.text, QStringLiteral("Ne najdem sporočila v tabeli Sporocila"));
    }
};

KQZ_TEST_MAIN(TestKQZNamig)
#include "tst_kqznamig.moc"
