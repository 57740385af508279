// VIRPOVP.DAT on the income-kind family: the period's order, the years each code allows, the
// comparison with the pair's VIR.DAT income, the duplicate key with the period's start, and a
// row typed into the real entry window.

#include "D022vpv.h"
#include "F022DVpv.h"
#include "F022Napake.h"
#include "U022Viri.h"
#include "database.h"
#include "dbwidgets.h"
#include "kindfixture.h"
#include "../framework/testwindows.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace kqz;

namespace {

struct VpvFixture : test::KindFixture {
    VpvFixture() : KindFixture(Start::KindWindows, QStringLiteral("VIRPOVP.DAT"), QStringLiteral("2013"))
    {
        form = FRM022DVpv;
        izp = addPerson(test::Person::Podjetje);
        zav = addPerson(test::Person::Novak);
    }
    void fill(const QString &sifra, double znesek, const QStringList &period, const QString &rezident = QStringLiteral("R"))
    {
        f("ID_POsebe").setValue(izp);
        f("ID_Zavezanec").setValue(zav);
        f("Rezident").setValue(rezident);
        f("ID_VrstaDohPov").setValue(code(sifra));
        f("Znesek").setValue(znesek);
        f("MesOd").setValue(period.value(0));
        f("LetoOd").setValue(period.value(1));
        f("MesDo").setValue(period.value(2));
        f("LetoDo").setValue(period.value(3));
    }
    // The pair's VIR.DAT income of a code.
    void addVir(const QString &sifra, double znesek, const QString &rezident = QStringLiteral("R"))
    {
        addRow(QStringLiteral("VirDoh"), {{QStringLiteral("LL"), QStringLiteral("2013")},
                                          {QStringLiteral("ID_POsebe"), izp},
                                          {QStringLiteral("ID_Zavezanec"), zav},
                                          {QStringLiteral("ID_VrstaDoh"), code(QStringLiteral("VIR.DAT"), sifra)},
                                          {QStringLiteral("Znesek"), znesek},
                                          {QStringLiteral("Rezident"), rezident}});
    }

    TFRM022DVpv *form = nullptr;
    double izp = 0, zav = 0;
};

const QString kNapaka = QStringLiteral("NAPAKA: ");
const QString kOpozorilo = QStringLiteral("OPOZORILO: ");

} // namespace

class TestVpv : public QObject {
    Q_OBJECT

private slots:
    // The period's order and the year rules of the codes; the pair has a VIR.DAT income large
    // enough, so only these findings show.
    void periodAndYears_data()
    {
        QTest::addColumn<QString>("sifra");
        QTest::addColumn<QStringList>("period");
        QTest::addColumn<QStringList>("lines");
        const QString order = kNapaka + QStringLiteral("Od mesec in od leto ne smeta biti večja od Do mesec in Do leto");
        const QString ruleA = kNapaka + QStringLiteral("Leto od mora biti manjše od 2013 pri vrsti dohodka različni od 4100 ");
        const QString ruleB = kNapaka + QStringLiteral("Leto do mora biti manjše od 2013 pri vrsti dohodka različni od 4100 ali 6300 ");
        const QString ruleC = kNapaka + QStringLiteral("Leto od in leto do ne smeta biti 2013 pri vrsti dohodka 4100 ");
        const QString ruleD = kNapaka + QStringLiteral("Leto do mora biti manjše ali enako 2013 pri vrsti dohodka 6300 ");
        QTest::newRow("06/2010-05/2010") << "1101" << QStringList{"06", "2010", "05", "2010"} << QStringList{order};
        QTest::newRow("06/2010-06/2010") << "1101" << QStringList{"06", "2010", "06", "2010"} << QStringList();
        QTest::newRow("12/2009-01/2010") << "1101" << QStringList{"12", "2009", "01", "2010"} << QStringList();
        QTest::newRow("1101 to 2013") << "1101" << QStringList{"01", "2009", "01", "2013"} << QStringList{ruleB};
        QTest::newRow("6300 to 2013") << "6300" << QStringList{"01", "2009", "01", "2013"} << QStringList();
        QTest::newRow("6300 to 2014") << "6300" << QStringList{"01", "2009", "01", "2014"} << QStringList{ruleD};
        QTest::newRow("1101 from 2013") << "1101" << QStringList{"01", "2013", "02", "2013"} << QStringList{ruleA, ruleB};
        QTest::newRow("4100 2013-2013") << "4100" << QStringList{"01", "2013", "02", "2013"} << QStringList{ruleC};
        QTest::newRow("4100 2012-2014") << "4100" << QStringList{"01", "2012", "02", "2014"} << QStringList();
        QTest::newRow("empty period") << "1101" << QStringList{"", "", "", ""}
                                      << QStringList{kNapaka + QStringLiteral("Polje Mesec od ne sme biti prazno!"),
                                                     kNapaka + QStringLiteral("Polje Leto od ne sme biti prazno!"),
                                                     kNapaka + QStringLiteral("Polje Mesec do ne sme biti prazno!"),
                                                     kNapaka + QStringLiteral("Polje Leto do ne sme biti prazno!")};
    }
    void periodAndYears()
    {
        QFETCH(QString, sifra);
        QFETCH(QStringList, period);
        QFETCH(QStringList, lines);
        VpvFixture x;
        x.addVir(sifra, 5000);
        x.open();
        x.fill(sifra, 1000, period);
        if (!lines.isEmpty())
            x.expectErrorList(2);
        x.save();
        QCOMPARE(x.lists.size(), lines.isEmpty() ? 0 : 1);
        if (!lines.isEmpty())
            QCOMPARE(x.lists.first().split(QLatin1Char('\n')), lines);
        QCOMPARE(x.rows(), lines.isEmpty() ? 1 : 0);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // The comparison with VIR.DAT: warnings only, for the pair, code and residence.
    void comparedWithVir_data()
    {
        QTest::addColumn<double>("vir");      // 0: no VIR.DAT row
        QTest::addColumn<QString>("virRezident");
        QTest::addColumn<QString>("rezident");
        QTest::addColumn<double>("znesek");
        QTest::addColumn<QString>("warning");
        const QString ni = QStringLiteral(" ni podatka za vrsto dohodka s to oznako!");
        const QString manjsi = QStringLiteral(" je znesek pri tej vrsti dohodka  manjši kot pri isti vrsti, ki se povpreči!");
        const QString med = QStringLiteral("Med podatki VIR.DAT - o izplačanih dohodkih za tega ");
        QTest::newRow("1000 against 1200") << 1000.0 << "R" << "R" << 1200.0 << med + QStringLiteral("rezidenta") + manjsi;
        QTest::newRow("1000 against 1000") << 1000.0 << "R" << "R" << 1000.0 << QString();
        QTest::newRow("1000 against 999") << 1000.0 << "R" << "R" << 999.0 << QString();
        QTest::newRow("none") << 0.0 << "R" << "R" << 1000.0 << med + QStringLiteral("rezidenta") + ni;
        QTest::newRow("other residence") << 5000.0 << "R" << "N" << 1000.0 << med + QStringLiteral("nerezidenta") + ni;
    }
    void comparedWithVir()
    {
        QFETCH(double, vir);
        QFETCH(QString, virRezident);
        QFETCH(QString, rezident);
        QFETCH(double, znesek);
        QFETCH(QString, warning);
        VpvFixture x;
        if (vir != 0)
            x.addVir(QStringLiteral("1101"), vir, virRezident);
        x.open();
        x.fill(QStringLiteral("1101"), znesek, {"01", "2010", "12", "2011"}, rezident);
        if (!warning.isEmpty())
            x.expectErrorList(1); // "&Da": the user goes on
        x.save();
        QCOMPARE(x.lists, warning.isEmpty() ? QStringList() : QStringList{kOpozorilo + warning});
        QCOMPARE(x.rows(), 1);
    }

    // Duplicates: the same code, pair, residence and period start; the period's end does not count.
    void duplicates()
    {
        VpvFixture x;
        x.addVir(QStringLiteral("1101"), 5000);
        x.open();
        x.fill(QStringLiteral("1101"), 100, {"01", "2010", "06", "2010"});
        x.save();
        QCOMPARE(x.rows(), 1);
        // another start: no question
        QTest::mouseClick(x.form->BBNov, Qt::LeftButton);
        x.fill(QStringLiteral("1101"), 200, {"02", "2010", "06", "2010"});
        x.save();
        QCOMPARE(x.env.dialogs.texts(), QStringList());
        QCOMPARE(x.rows(), 2);
        // only the end differs: the question, Yes replaces the older row
        QTest::mouseClick(x.form->BBNov, Qt::LeftButton);
        x.fill(QStringLiteral("1101"), 300, {"01", "2010", "12", "2010"});
        x.env.dialogs.answer(Button::Yes);
        x.save();
        QCOMPARE(x.env.dialogs.texts(), QStringList{QStringLiteral("Za zavezanca že obstaja ta oznaka vrste dohodka. Ali želite te podatke potrditi!")});
        QSqlQuery q = execSql(x.db(), QStringLiteral("SELECT CAST(Znesek AS INTEGER) || '/' || MesOd || '/' || LetoOd || '/' || MesDo "
                                                     "FROM VirPovp ORDER BY ID_VIRPOVP"));
        QStringList table;
        while (q.next())
            table << q.value(0).toString();
        QCOMPARE(table, (QStringList{QStringLiteral("200/02/2010/06"), QStringLiteral("300/01/2010/12")}));
    }

    // The boxes by the code: the income always asked for, contributions by Z9, costs by Z10;
    // a negative cost is no error.
    void boxesByCode()
    {
        VpvFixture x;
        x.addVir(QStringLiteral("4100"), 5000);
        x.open();
        x.fill(QStringLiteral("4100"), 1000, {"01", "2010", "12", "2011"});
        x.form->NastaviPoljaVrste(x.f("ID_VrstaDohPov").value().toString());
        auto *prispevki = x.form->Zneski.value(QStringLiteral("Prispevki"));
        auto *stroski = x.form->Zneski.value(QStringLiteral("Stroski"));
        QVERIFY(x.form->Zneski.value(QStringLiteral("Znesek"))->isVisibleTo(x.form));
        QVERIFY(!prispevki->isVisibleTo(x.form));
        QVERIFY(stroski->isVisibleTo(x.form));
        QVERIFY(x.f("Znesek").Required);
        QCOMPARE(x.f("Znesek").Tag, 1);
        QVERIFY(x.f("MesOd").Required);
        x.f("Stroski").setValue(-5.0);
        x.save();
        QCOMPARE(x.lists, QStringList());
        QCOMPARE(x.rows(), 1);
    }

    // A row typed into the real entry window: tax numbers, the code from its lookup, the income,
    // and the period from the lists.
    void typedRow()
    {
        VpvFixture x;
        x.addVir(QStringLiteral("1101"), 5000);
        x.form->show();
        x.form->ShowRecord(false, 0, 0);
        QVERIFY(test::activate(x.form));
        test::typeAndLeave(x.form->EditIzpDs, QStringLiteral("12345679"));
        test::typeAndLeave(x.form->EditZavDS, QStringLiteral("76543218"));
        auto choose = [](QComboBox *combo, const QString &begins) {
            combo->setFocus();
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i).startsWith(begins)) {
                    combo->setCurrentIndex(i);
                    emit combo->activated(i);
                    return true;
                }
            return false;
        };
        QVERIFY(choose(x.form->DBComboVirDoh, QStringLiteral("1101")));
        test::typeAndLeave(x.form->Zneski.value(QStringLiteral("Znesek")), QStringLiteral("1234,56"));
        QVERIFY(choose(x.form->DBCBMesecOd, QStringLiteral("03")));
        QVERIFY(choose(x.form->DBCBLetoOd, QStringLiteral("2009")));
        QVERIFY(choose(x.form->DBCBMesecDo, QStringLiteral("02")));
        QVERIFY(choose(x.form->DBCBLetoDo, QStringLiteral("2011")));
        if (!qEnvironmentVariable("KQZ_SCREENSHOTS").isEmpty())
            x.form->grab().save(qEnvironmentVariable("KQZ_SCREENSHOTS") + QStringLiteral("/virpovp-vnos.png"));
        QTest::mouseClick(x.form->BBShrani, Qt::LeftButton);
        QCOMPARE(x.lists, QStringList());
        QCOMPARE(x.rows(), 1);
        QSqlQuery q = execSql(x.db(), QStringLiteral("SELECT Znesek, MesOd, LetoOd, MesDo, LetoDo, ID_POsebe, ID_Zavezanec FROM VirPovp"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 1234.56);
        QCOMPARE(QStringList({q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString()}),
                 (QStringList{"03", "2009", "02", "2011"}));
        QCOMPARE(q.value(5).toDouble(), x.izp);
        QCOMPARE(q.value(6).toDouble(), x.zav);
        QVERIFY(x.form->DBGrid1->isVisible());
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }
};

QTEST_MAIN(TestVpv)
#include "tst_vpv.moc"
