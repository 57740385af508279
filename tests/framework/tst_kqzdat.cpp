/*
 * Checks SqlDateLiteral, which turns a dialect number and a QDate into SQL date text. A data table
 * pairs each dialect with its expected literal. A second test feeds the literal of
 * SqlDialectProgram to an in-memory SQLite table of stored dates, to show that equality and
 * ordering work as date comparisons.
 */
#include "KQZDat.h"
#include "testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace kqz;

class TestKQZDat : public QObject {
    Q_OBJECT

private slots:
    void literals_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("literal");

        // Day 5 and month 3 have one digit while 31 and 12 have two, so the rows show which
        // dialects pad: 0, 1 and 2 give 5.3, and 3 gives 03-05.
        const QDate march5(2013, 3, 5);
        const QDate dec31(2013, 12, 31);
        QTest::newRow("0 short date") << 0 << march5 << "'5.3.2013'";
        QTest::newRow("0 two-digit day and month") << 0 << dec31 << "'31.12.2013'";
        QTest::newRow("1 oracle") << 1 << march5 << "TO_DATE('5.3.2013','DD.MM.YYYY')";
        QTest::newRow("1 two-digit day and month") << 1 << dec31 << "TO_DATE('31.12.2013','DD.MM.YYYY')";
        QTest::newRow("2 dotted") << 2 << march5 << "'5.3.2013'";
        QTest::newRow("2 early year has four digits") << 2 << QDate(812, 1, 9) << "'9.1.0812'";
        QTest::newRow("3 the program's database") << 3 << march5 << "'2013-03-05'";
        QTest::newRow("3 leap day") << 3 << QDate(2012, 2, 29) << "'2012-02-29'";
        // Dialect 4 and dialect -1 both give an empty string rather than raising.
        QTest::newRow("other") << 4 << march5 << "";
        QTest::newRow("negative") << -1 << march5 << "";
    }

    void literals()
    {
        QFETCH(int, dialect);
        QFETCH(QDate, date);
        QFETCH(QString, literal);
        QCOMPARE(SqlDateLiteral(dialect, date), literal);
    }

    // The program's dialect compares with stored dates as dates: equal to the same day, between
    // its neighbours.
    void programDialectComparesWithStoredDates()
    {
        // A named connection, so the test can remove exactly this one at the end.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kqzdat"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (d TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES ('2013-03-04'), ('2013-03-05'), ('2013-03-06'), (NULL)")));
            const QString d = SqlDateLiteral(SqlDialectProgram, QDate(2013, 3, 5));
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t WHERE d = ") + d));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t WHERE d < ") + d));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            // The NULL row compares as unknown, so only the two other days count.
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t WHERE d <> ") + d));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 2);
        }
        db.close();
        // The handle is emptied and the query's scope is over before removeDatabase, which would
        // otherwise warn that the connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("kqzdat"));
    }
};

KQZ_TEST_MAIN(TestKQZDat)
#include "tst_kqzdat.moc"
