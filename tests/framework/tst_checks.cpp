#include "F022Napake.h"
#include "LibDB.h"
#include "dbwidgets.h"
#include "errors.h"
#include "records.h"
#include "testenv.h"

#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace kqz;

namespace {

QStringList listed()
{
    const QString t = FRM022Napake->MNapake->toPlainText();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// A table with the columns the checks look at.
struct Fixture {
    test::TestEnvironment env;
    QSqlDatabase db;
    DataSet table{DataSet::Kind::Table};
    Fixture()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("MORVIK"));
        db.setDatabaseName(env.dataDir() + QStringLiteral("/morvik.db"));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE Vir (ID_Vir REAL NOT NULL PRIMARY KEY, Naziv VARCHAR(20), Znesek REAL, Kolicina REAL, "
                              "Datum DATE, DatumB DATE, STORNO VARCHAR(1), MESOD INTEGER)"));
        q.exec(QStringLiteral("INSERT INTO Vir (ID_Vir, Naziv, Znesek, Kolicina) VALUES (1, 'a', 0.004, 0)"));
        q.exec(QStringLiteral("CREATE TABLE DAVCNA (ID_DAVCNA REAL NOT NULL PRIMARY KEY, NAZIV VARCHAR(35))"));
        q.exec(QStringLiteral("INSERT INTO DAVCNA VALUES (1, '-'), (2, 'Ljubljana')"));
        table.TableName = QStringLiteral("Vir");
        table.open();
        table.edit();
        for (const auto &f : table.fields())
            f->DisplayLabel = QStringLiteral("L_") + f->FieldName;
        FRM022Napake->Pocisti();
    }
    ~Fixture()
    {
        table.close();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("MORVIK"));
    }
    Field &f(const char *name) { return table.fieldByName(QLatin1String(name)); }
};

} // namespace

class TestChecks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FRM022Napake = new TFRM022Napake(); }
    void cleanupTestCase() { delete FRM022Napake; }

    void integerDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("nonZero");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("999999999,994 kept to cents") << 999999999.994 << 9 << 2 << false << true << 999999999.99 << "";
        QTest::newRow("1000000000 refused") << 1000000000.0 << 9 << 2 << false << false << 1000000000.0
                                            << "NAPAKA: V polje L_Znesek je dovoljeno vnesti največ 9 celih mest!";
        QTest::newRow("999999999,999 rounds up and is refused") << 999999999.999 << 9 << 2 << false << false << 999999999.999
                                                                << "NAPAKA: V polje L_Znesek je dovoljeno vnesti največ 9 celih mest!";
        QTest::newRow("negative not limited") << -12345678901.0 << 9 << 2 << false << true << -12345678901.0 << "";
        QTest::newRow("rounds half away") << 1.005 << 9 << 2 << false << true << 1.01 << "";
        QTest::newRow("zero refused when asked") << 0.004 << 9 << 2 << true << false << 0.0 << "NAPAKA: Vrednost polja L_Znesek ne sme biti 0!";
        QTest::newRow("zero allowed otherwise") << 0.004 << 9 << 2 << false << true << 0.0 << "";
    }

    void integerDigits()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(int, decimals);
        QFETCH(bool, nonZero);
        Fixture fx;
        fx.f("Znesek").setValue(value);
        QTEST(CheckIntegerDigits(fx.f("Znesek"), digits, decimals, nonZero), "ok");
        QTEST(fx.f("Znesek").asFloat(), "stored");
        QFETCH(QString, message);
        QCOMPARE(listed(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void nullPassesIntegerDigits()
    {
        Fixture fx;
        fx.f("Kolicina").clear();
        QVERIFY(CheckIntegerDigits(fx.f("Kolicina"), 2, 0, true));
        QVERIFY(listed().isEmpty());
    }

    void tableChecks()
    {
        Fixture fx;
        fx.f("ID_Vir").Required = true; // the key is exempt
        fx.f("Naziv").Required = true;
        fx.f("STORNO").Required = true; // exempt
        fx.f("Datum").Required = true;
        fx.f("Naziv").clear();
        CheckTableRequired(fx.table);
        QCOMPARE(listed(), (QStringList{"NAPAKA: Polje L_Naziv ne sme biti prazno!", "NAPAKA: Polje L_Datum ne sme biti prazno!"}));
        FRM022Napake->Pocisti();
        fx.f("Znesek").Tag = 1;   // 0,004 rounds to 0
        fx.f("Kolicina").Tag = 1; // 0
        fx.f("MESOD").Tag = 1;    // exempt
        CheckTableNonZero(fx.table);
        QCOMPARE(listed(), (QStringList{"NAPAKA: Polje L_Znesek ne sme biti 0!", "NAPAKA: Polje L_Kolicina ne sme biti 0!"}));
        FRM022Napake->Pocisti();
        fx.f("Znesek").setValue(0.005);
        fx.f("Kolicina").setValue(2.0);
        CheckTableNonZero(fx.table);
        QVERIFY(listed().isEmpty());

        DataSet query(DataSet::Kind::Query);
        try {
            CheckTableRequired(query);
            QFAIL("no exception");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("ELibDB: Test obvetnih polj se izvaja le nad TDBISAMTable"));
        }
    }

    void deleteByKey()
    {
        Fixture fx;
        fx.table.cancel();
        fx.env.dialogs.answer(Button::No);
        QVERIFY(!DeleteByKey(QStringLiteral("DAVCNA"), QStringLiteral("ID_DAVCNA"), QStringLiteral("2")));
        fx.env.dialogs.answer(Button::Yes);
        QVERIFY(DeleteByKey(QStringLiteral("DAVCNA"), QStringLiteral("ID_DAVCNA"), QStringLiteral("2")));
        QSqlQuery q(fx.db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM DAVCNA"));
        q.next();
        QCOMPARE(q.value(0).toInt(), 1);
        // a value is a value, never SQL
        fx.env.dialogs.answer(Button::Yes);
        QVERIFY(DeleteByKey(QStringLiteral("DAVCNA"), QStringLiteral("ID_DAVCNA"), QStringLiteral("1 OR 1=1")));
        q.exec(QStringLiteral("SELECT COUNT(*) FROM DAVCNA"));
        q.next();
        QCOMPARE(q.value(0).toInt(), 1);
        fx.env.dialogs.answer(Button::Yes);
        QVERIFY(!DeleteByKey(QStringLiteral("NI_TABELE"), QStringLiteral("ID"), QStringLiteral("1")));
        QCOMPARE(fx.env.dialogs.texts().last(), QStringLiteral("Brisanje ni možno! "));
        QCOMPARE(fx.env.dialogs.messages.first().text, QStringLiteral("Želite zbrisati zapis oziroma podatke? "));
    }
};

KQZ_TEST_MAIN(TestChecks)
#include "tst_checks.moc"
