/*
 * Tests the field and table checks, the rounding helper Zaokrozi and DeleteByKey against a SQLite
 * table Vir opened for editing. Each check writes its messages into the global error window
 * FRM022Napake, and listed() reads that text back line by line, so a test compares the exact
 * messages and their order. Fixture opens the "MORVIK" connection, creates and fills Vir and
 * DAVCNA, labels every field "L_" plus its name so messages can be matched, and clears the error
 * window. Its destructor closes and removes the connection so the next fixture can add it again.
 * The error window itself is created once for the whole class.
 */
#include "F022Napake.h"
#include "LibDB.h"
#include "UKSplosno.h"
#include "dbwidgets.h"
#include "errors.h"
#include "records.h"
#include "testenv.h"

#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace kqz;

namespace {

// Splits on newlines; an empty text gives an empty list instead of one empty string, so "no
// messages" equals QStringList().
QStringList listed()
{
    const QString t = FRM022Napake->Besedilo();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// A table with the columns the checks look at.
struct Fixture {
    // Declared first, so it is built before the database and table that live in its data directory
    // and destroyed after them.
    test::TestEnvironment env;
    QSqlDatabase db;
    DataSet table{DataSet::Kind::Table};
    Fixture()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("MORVIK"));
        db.setDatabaseName(env.dataDir() + QStringLiteral("/morvik.db"));
        db.open();
        QSqlQuery q(db);
        // Vir's one row has Znesek 0.004 and Kolicina 0; Naziv is 'a', and the dates, STORNO and
        // MESOD stay null.
        q.exec(QStringLiteral("CREATE TABLE Vir (ID_Vir REAL NOT NULL PRIMARY KEY, Naziv VARCHAR(20), Znesek REAL, Kolicina REAL, "
                              "Datum DATE, DatumB DATE, STORNO VARCHAR(1), MESOD INTEGER)"));
        q.exec(QStringLiteral("INSERT INTO Vir (ID_Vir, Naziv, Znesek, Kolicina) VALUES (1, 'a', 0.004, 0)"));
        q.exec(QStringLiteral("CREATE TABLE DAVCNA (ID_DAVCNA REAL NOT NULL PRIMARY KEY, NAZIV VARCHAR(35))"));
        // Row 1 holds the "-" placeholder and row 2 a real office; PreveriIzpostavo and
        // deleteByKey rely on both.
        q.exec(QStringLiteral("INSERT INTO DAVCNA VALUES (1, '-'), (2, 'Ljubljana')"));
        table.TableName = QStringLiteral("Vir");
        table.open();
        // Puts the row into edit mode so tests can set field values directly.
        table.edit();
        for (const auto &f : table.fields())
            f->DisplayLabel = QStringLiteral("L_") + f->FieldName;
        // The error window outlives each test, so every fixture starts it empty.
        FRM022Napake->Pocisti();
    }
    ~Fixture()
    {
        table.close();
        db.close();
        // The handle is released before removeDatabase, since Qt warns when a connection that is
        // still referenced is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("MORVIK"));
    }
    Field &f(const char *name) { return table.fieldByName(QLatin1String(name)); }
};

} // namespace

class TestChecks : public QObject {
    Q_OBJECT

private slots:
    // One error window serves all tests; each Fixture clears it.
    void initTestCase() { FRM022Napake = new TFRM022Napake(); }
    void cleanupTestCase() { delete FRM022Napake; }

    // Rows give the value, the allowed integer digits, the decimals, whether zero is refused, the
    // result, the value stored afterwards and the message. The value is rounded before the digits
    // are counted: 999999999.994 becomes 999999999.99 and passes, while 999999999.999 becomes
    // 1000000000.00, has ten integer digits, is refused and is left unrounded. 0.004 rounds to 0,
    // is stored as 0, and fails only when zero is refused.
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
        // Compares the returned result with "ok"; the stored value read next shows whether the
        // rounded value was written back.
        QTEST(CheckIntegerDigits(fx.f("Znesek"), digits, decimals, nonZero), "ok");
        QTEST(fx.f("Znesek").asFloat(), "stored");
        QFETCH(QString, message);
        QCOMPARE(listed(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // A null field passes even when zero is refused, and no message is listed.
    void nullPassesIntegerDigits()
    {
        Fixture fx;
        fx.f("Kolicina").clear();
        QVERIFY(CheckIntegerDigits(fx.f("Kolicina"), 2, 0, true));
        QVERIFY(listed().isEmpty());
    }

    // The required check lists empty required fields in column order and skips the key and STORNO;
    // Datum is null from the insert. The non-zero check lists fields tagged 1 whose value rounds
    // to zero.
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
        // 0.005 does not round to zero, and Kolicina is now 2, so nothing is listed.
        fx.f("Znesek").setValue(0.005);
        fx.f("Kolicina").setValue(2.0);
        CheckTableNonZero(fx.table);
        QVERIFY(listed().isEmpty());

        // Called on a query instead of a table, the required check throws an Error rather than
        // listing anything.
        DataSet query(DataSet::Kind::Query);
        try {
            CheckTableRequired(query);
            // Reached only if no exception was thrown.
            QFAIL("no exception");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("ELibDB: Test obvetnih polj se izvaja le nad TDBISAMTable"));
        }
    }

    // Rows name the check, the values of Znesek, Kolicina, Datum and DatumB (none stays null), and
    // the exact messages in order. For example, acquisition quantity 0.00009 is below the 0.0001
    // minimum, so one error is listed. The disposal rows show the accepted dates run from
    // 01.01.2013 to 31.12.2013.
    void generalChecks_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QVariantList>("values"); // Znesek, Kolicina, Datum, DatumB
        QTest::addColumn<QStringList>("expected");
        const QVariant none;
        auto d = [](int y, int m, int dd) { return QVariant(QDate(y, m, dd)); };
        // 1500000 exactly passes; 1500000.01 lists a warning, and since expected is then not empty
        // the check must also return false.
        QTest::newRow("amount limit at 1500000") << "DoMeje" << QVariantList{1500000.0, none, none, none} << QStringList();
        QTest::newRow("amount limit above") << "DoMeje" << QVariantList{1500000.01, none, none, none}
                                            << QStringList{"OPOZORILO: Vrednost polja L_Znesek presega vrednost 1.500.000 EUR"};
        QTest::newRow("amount negative") << "DoMeje" << QVariantList{-1.0, none, none, none}
                                         << QStringList{"NAPAKA: Vrednost polja L_Znesek mora biti večja od 0"};
        QTest::newRow("disposal date empty") << "Odsvojitev" << QVariantList{none, 0.0, none, none} << QStringList();
        QTest::newRow("disposal date after the year")
            << "Odsvojitev" << QVariantList{none, 0.0, d(2014, 1, 1), none}
            << QStringList{"NAPAKA: Največji L_Datum je lahko 31.12.2013",
                           "NAPAKA: Če je vpisan L_Datum, potem mora biti količina odsvojitve >= 0,0001"};
        QTest::newRow("disposal date before the year") << "Odsvojitev" << QVariantList{none, 1.0, d(2012, 12, 31), none}
                                                       << QStringList{"NAPAKA: Najmanši L_Datum je lahko 01.01.2013"};
        QTest::newRow("acquisition quantity") << "Pridobitev" << QVariantList{none, 0.00009, d(2013, 1, 1), none}
                                              << QStringList{"NAPAKA: Če je vpisan L_Datum, potem mora biti količina pridobitve >= 0,0001"};
        QTest::newRow("dates in order") << "Zaporedje" << QVariantList{none, none, d(2013, 5, 1), d(2013, 5, 1)} << QStringList();
        QTest::newRow("dates reversed") << "Zaporedje" << QVariantList{none, none, d(2013, 5, 2), d(2013, 5, 1)}
                                        << QStringList{"NAPAKA: Vrednost polja L_Datum ne sme biti večja od vrednosti polja L_DatumB."};
        QTest::newRow("values and quantities: quantity 0, value 5")
            << "Vrednosti" << QVariantList{5.0, 0.0, none, none}
            << QStringList{"NAPAKA: Če je količina pridobitve enaka 0, potem mora biti nabavna vrednost enaka 0 EUR",
                           "NAPAKA: Če je nabavna vrednost večja od 0 EUR, potem mora biti količina pridobitve večja ali enaka 0,0001"};
        // A value above 10000 adds a warning ahead of the two errors, and the messages keep that
        // order.
        QTest::newRow("values and quantities: value above 10000, no quantity")
            << "Vrednosti" << QVariantList{10000.5, 0.0, none, none}
            << QStringList{"OPOZORILO: Vrednost polja L_Znesek je večja od 10.000 EUR",
                           "NAPAKA: Če je količina pridobitve enaka 0, potem mora biti nabavna vrednost enaka 0 EUR",
                           "NAPAKA: Če je nabavna vrednost večja od 0 EUR, potem mora biti količina pridobitve večja ali enaka 0,0001"};
        QTest::newRow("values and quantities: quantity without value")
            << "Vrednosti" << QVariantList{0.0, 2.0, none, none}
            << QStringList{"OPOZORILO: Za vneseno količino pridobitve, je nabavna vrednost enaka 0 EUR"};
        QTest::newRow("derivatives: quantity 0, value 5")
            << "VrednostiIFI" << QVariantList{5.0, 0.0, none, none}
            << QStringList{"NAPAKA: Če je količina pridobitve enaka 0, potem mora biti nabavna vrednost enaka 0.0000 EUR",
                           "NAPAKA: Če je nabavna vrednost večja od 0 EUR, potem mora biti količina pridobitve večja ali enaka 1"};
        // For derivatives the minimum acquisition quantity is 1, yet 0.5 with a zero value lists
        // nothing.
        QTest::newRow("derivatives: quantity below 1 without value") << "VrednostiIFI" << QVariantList{0.0, 0.5, none, none} << QStringList();
        // Datum 14.07.2008 is a day before the earliest allowed, DatumB in 2012 is before 2013,
        // and quantity 0 fails both quantity conditions.
        QTest::newRow("derivative dates") << "IFI" << QVariantList{none, 0.0, d(2008, 7, 14), d(2012, 1, 1)}
                                          << QStringList{"NAPAKA: L_Datum mora biti enak ali večji 15.07.2008",
                                                         "NAPAKA: Če je vpisan L_Datum, potem mora biti količina pridobitve > 0",
                                                         "NAPAKA: L_DatumB mora biti enak ali večji 01.01.2013",
                                                         "NAPAKA: Če je vpisan L_DatumB, potem mora biti količina odsvojitve > 0"};
        QTest::newRow("non-negative and positive") << "NenegInPoz" << QVariantList{-1.0, none, none, none}
                                                   << QStringList{"NAPAKA: L_Znesek ne sme biti manjše od nič.",
                                                                  "NAPAKA: Polje L_Kolicina ne sme biti prazno."};
        // A null Znesek passes the non-negative check, while a zero Kolicina fails the positive
        // one.
        QTest::newRow("positive zero") << "NenegInPoz" << QVariantList{none, 0.0, none, none}
                                       << QStringList{"NAPAKA: L_Kolicina ne sme biti manjše ali enako nič."};
        QTest::newRow("amount may not exceed") << "NePresega" << QVariantList{1.0, 2.0, none, none}
                                               << QStringList{"NAPAKA: Znesek v polju L_Kolicina ne sme presegati zneska v polju L_Znesek"};
    }

    void generalChecks()
    {
        QFETCH(QString, check);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, expected);
        Fixture fx;
        const char *names[] = {"Znesek", "Kolicina", "Datum", "DatumB"};
        // Sets the fields in the same order as the row's value list.
        for (int i = 0; i < 4; ++i)
            fx.f(names[i]).setValue(values[i]);
        Field &z = fx.f("Znesek"), &k = fx.f("Kolicina"), &a = fx.f("Datum"), &b = fx.f("DatumB");
        bool ok = true;
        if (check == QLatin1String("DoMeje"))
            ok = PreveriZnesekDoMeje(z);
        else if (check == QLatin1String("Odsvojitev"))
            ok = PreveriDatumOdsvojitve(a, k);
        else if (check == QLatin1String("Pridobitev"))
            ok = PreveriKolicinoPridobitve(a, k);
        else if (check == QLatin1String("Zaporedje"))
            ok = PreveriZaporedjeDatumov(a, b);
        else if (check == QLatin1String("Vrednosti"))
            ok = PreveriVrednostiInKolicine(z, fx.f("MESOD"), k, fx.f("MESOD"));
        else if (check == QLatin1String("VrednostiIFI"))
            ok = PreveriVrednostiInKolicineIFI(z, fx.f("MESOD"), k, fx.f("MESOD"));
        else if (check == QLatin1String("IFI"))
            ok = PreveriDatumeIFI(a, b, k, k);
        else if (check == QLatin1String("NenegInPoz"))
            ok = PreveriNenegativnoInPozitivno(z, k);
        else if (check == QLatin1String("NePresega"))
            ok = PreveriZnesekNePresega(z, k, fx.f("MESOD"), fx.f("MESOD"));
        // Checks that take more fields also receive MESOD, which the fixture leaves null.
        QCOMPARE(listed(), expected);
        // Warnings count too: a check returns true only when it listed nothing.
        QCOMPARE(ok, expected.isEmpty());
    }

    // A date outside the picker's range fails with a message naming the bound, and a null date
    // passes. These messages end with a period and print the minimum without leading zeros, unlike
    // the disposal rows above.
    void dateWithinThePicker()
    {
        Fixture fx;
        DBDateEdit picker;
        picker.setRange(QDate(2013, 1, 1), QDate(2013, 12, 31));
        fx.f("Datum").setValue(QDate(2014, 1, 1));
        QVERIFY(!PreveriDatumVMejah(fx.f("Datum"), picker));
        fx.f("Datum").setValue(QDate(2012, 1, 1));
        QVERIFY(!PreveriDatumVMejah(fx.f("Datum"), picker));
        fx.f("Datum").clear();
        QVERIFY(PreveriDatumVMejah(fx.f("Datum"), picker));
        QCOMPARE(listed(), (QStringList{"NAPAKA: Največji L_Datum je lahko 31.12.2013.", "NAPAKA: Najmanši L_Datum je lahko 1.1.2013."}));
    }

    void smallChecks()
    {
        Fixture fx;
        // Income 2500 passes for resident mark "N" or an empty mark; any mark passes for other
        // amounts, so only "R" with 2500 fails.
        QVERIFY(PreveriDohodek2500(QStringLiteral("N"), 2500));
        QVERIFY(PreveriDohodek2500(QString(), 2500));
        QVERIFY(PreveriDohodek2500(QStringLiteral("R"), 2501));
        QVERIFY(!PreveriDohodek2500(QStringLiteral("R"), 2500));
        // Looks up DAVCNA: row 2 passes and an unknown id 99 passes, while the placeholder row 1
        // fails.
        QVERIFY(PreveriIzpostavo(2));
        QVERIFY(PreveriIzpostavo(99)); // no row passes
        QVERIFY(!PreveriIzpostavo(1)); // the placeholder "-"
        // A quantity below 1 lists a warning and returns false.
        QVERIFY(!PreveriKolicini(0.5, 1));
        QVERIFY(PreveriKolicini(1, 1));
        fx.f("Znesek").setValue(-0.01);
        QVERIFY(!PreveriNenegativno(fx.f("Znesek")));
        QCOMPARE(listed(), (QStringList{
                               "NAPAKA: Dohodek 2500 se lahko oddaja samo za zavezanca, ki ima v polju za rezidentstvo oznako \"N\"",
                               "NAPAKA: Davčna izpostava mora biti izbrana",
                               "OPOZORILO: Vrednost polja Količina nabave je manjša od 1.",
                               "NAPAKA: Vrednost polja L_Znesek mora biti večja od 0",
                           }));
    }

    // Zaokrozi rounds halves away from zero even when the double lies just below the half: 1.005
    // gives 1.01, -2.5 gives -3 and 0.125 gives 0.13, while 2.4999 to 0 decimals gives 2.
    void zaokrozi_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        QTest::newRow("1,005") << 1.005 << 2 << 1.01;
        QTest::newRow("-2,5") << -2.5 << 0 << -3.0;
        QTest::newRow("0,125") << 0.125 << 2 << 0.13;
        QTest::newRow("2,4999") << 2.4999 << 0 << 2.0;
    }

    void zaokrozi()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QTEST(Zaokrozi(value, decimals), "rounded");
    }

    void deleteByKey()
    {
        Fixture fx;
        // Cancels the fixture's pending edit of Vir before the deletes run.
        fx.table.cancel();
        // Each DeleteByKey asks for confirmation through the scripted dialogs; No returns false
        // and deletes nothing, while Yes deletes row 2.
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
        // The call returns true, yet the count stays 1, so the text matched no key.
        QVERIFY(DeleteByKey(QStringLiteral("DAVCNA"), QStringLiteral("ID_DAVCNA"), QStringLiteral("1 OR 1=1")));
        q.exec(QStringLiteral("SELECT COUNT(*) FROM DAVCNA"));
        q.next();
        QCOMPARE(q.value(0).toInt(), 1);
        fx.env.dialogs.answer(Button::Yes);
        // A missing table lists a failure message after the confirmation; the first message
        // recorded is still the confirmation question.
        QVERIFY(!DeleteByKey(QStringLiteral("NI_TABELE"), QStringLiteral("ID"), QStringLiteral("1")));
        QCOMPARE(fx.env.dialogs.texts().last(), QStringLiteral("Brisanje ni možno! "));
        QCOMPARE(fx.env.dialogs.messages.first().text, QStringLiteral("Želite zbrisati zapis oziroma podatke? "));
    }
};

KQZ_TEST_MAIN(TestChecks)
#include "tst_checks.moc"
