// VIRPN2.DAT: the plans of the working year, the save's checks and its one row per key, the
// group's values carried to every row of the group after a save, the data-change handler that
// copies the group's values or switches to an existing row, the criterion that names VirPN2,
// del and zav, the year rule of the main window, and a row typed into the real entry window.

#include "D022KVirPN2.h"
#include "D022VirPN2.h"
#include "F022DVirPN2.h"
#include "F022KVirPN2.h"
#include "F022Napake.h"
#include "F022SVirPn2.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "U022Viri.h"
#include "U022Vrste.h"
#include "R022SPdz1.h"
#include "U022Dostava.h"
#include "U022Pisec.h"
#include "Uzlijsql.h"
#include "database.h"
#include "dbwidgets.h"
#include "kindfixture.h"
#include "../framework/testwindows.h"

#include <QAction>
#include <QComboBox>
#include <QSqlRecord>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kqz;

namespace {

const QString kTwice = QStringLiteral("Zapis za to leto že obstaja. Za zavezanca je dovoljen samo en vnos letno.");

// Two employers with rows (A, B), one without (C), three insured persons, and plans of
// several validity spans besides the built-in ones.
struct Pn2Fixture : test::KindFixture {
    Pn2Fixture() : KindFixture(Start::MainWindow, QStringLiteral("VIRPN2.DAT"))
    {
        FRM022XLeto->Leto = QStringLiteral("2013");
        NastaviDelovnoLeto([] { return FRM022XLeto->Leto; });
        form = FRM022DVirPn2;
        a = addPerson(QStringLiteral("P"), QStringLiteral("Alfa d.o.o."), QString(), QStringLiteral("12345679"));
        b = addPerson(QStringLiteral("P"), QStringLiteral("Beta d.d."), QString(), QStringLiteral("22334459"));
        c = addPerson(QStringLiteral("P"), QStringLiteral("Cvet s.p."), QString(), QStringLiteral("55667783"));
        z1 = addPerson(QStringLiteral("Z"), QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("76543218"));
        z2 = addPerson(QStringLiteral("Z"), QStringLiteral("Marija"), QStringLiteral("Kranjc"), QStringLiteral("33445567"));
        z3 = addPerson(QStringLiteral("Z"), QStringLiteral("Peter"), QStringLiteral("Zupan"), QStringLiteral("44556675"));
        const struct {
            const char *mark;
            int from, to;
        } plans[] = {{"PLAN-2013-2020", 2013, 2020}, {"PLAN-2005-2013", 2005, 2013}, {"PLAN-2014-2020", 2014, 2020}, {"PLAN-2005-2012", 2005, 2012}};
        for (const auto &p : plans)
            execSql(db(),
                    QStringLiteral("INSERT INTO POKNACRT (Id_PokNacrt, Oznaka_PN, Dav_Urad_Sifra, Izvajalec, Velja_od, Velja_do) "
                                   "VALUES ((SELECT MAX(Id_PokNacrt) + 1 FROM POKNACRT), ?, 'LJ', 'Izvajalec', ?, ?)"),
                    {QString::fromLatin1(p.mark), p.from, p.to});
    }
    // The window's table, opened as the window opens it when it is first shown.
    DataSet &t()
    {
        form->OdpriPodatke();
        return DM022VirPN2->TVirPN2;
    }
    Field &f(const char *name) { return t().fieldByName(QLatin1String(name)); }
    // A row of the table; every column not given is empty.
    double row(double employer, double insured, const QString &plan, const QVariantMap &more = {}, const QString &year = QStringLiteral("2013"))
    {
        QVariantMap v{{QStringLiteral("LLLL"), year},
                      {QStringLiteral("ID_Delodajalec"), employer},
                      {QStringLiteral("ID_Zavarovanec"), insured},
                      {QStringLiteral("OznakaPN"), plan},
                      {QStringLiteral("DatVplacila"), year + QStringLiteral("-12-31")},
                      {QStringLiteral("ZnesekPremije"), 100.0},
                      {QStringLiteral("StevPDR"), QStringLiteral("PDR")}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        addRow(QStringLiteral("VIRPN2"), v);
        return selectValue(db(), QStringLiteral("SELECT MAX(ID_VIRPN2) FROM VIRPN2")).toDouble();
    }
    QVariant stored(double id, const char *column)
    {
        return selectValue(db(), QStringLiteral("SELECT %1 FROM VIRPN2 WHERE ID_VIRPN2 = ?").arg(QLatin1String(column)), {id});
    }
    // Every row as text, to see that nothing was written.
    QString table()
    {
        QSqlQuery q = execSql(db(), QStringLiteral("SELECT * FROM VIRPN2 ORDER BY ID_VIRPN2"));
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
    void newRow() { form->ShowRecord(false, 0, 0); }
    // A new row of employer A, insured Z1 and the plan of 2013-2020 that passes the save.
    void newRowFilled()
    {
        newRow();
        set("ID_Delodajalec", a);
        set("OznakaPN", QStringLiteral("PLAN-2013-2020"));
        set("ID_Zavarovanec", z1);
        set("StevPDR", QStringLiteral("SI56"));
        set("DatVstopaZav", QDate(2013, 2, 1));
        set("ZnesekObvPri", 1234.56);
        set("ZnesekPremije", 100.5);
    }
    void openRow(double id) { form->ShowRecord(false, 1, id); }
    // Sets a field as a control does: a browsing row is put into edit first.
    void set(const char *name, const QVariant &value)
    {
        if (t().state() == DataSetState::Browse)
            t().edit();
        f(name).setValue(value);
    }
    // The save; the error list it shows, answered with "Zapri".
    QString save()
    {
        QString shown;
        env.dialogs.onDialog([&shown](QDialog *d) {
            shown = d == FRM022Napake ? FRM022Napake->Besedilo() : QStringLiteral("(another window)");
            return 2;
        });
        guarded(form, [this] { form->AShraniExecute(); });
        return shown;
    }

    TFRM022DVirPn2 *form = nullptr;
    double a = 0, b = 0, c = 0, z1 = 0, z2 = 0, z3 = 0;
};

QStringList offered(DataSet &plans)
{
    QStringList marks;
    for (plans.first(); !plans.eof(); plans.next())
        marks << plans.fieldByName(QStringLiteral("Oznaka_PN")).value().toString();
    return marks;
}

} // namespace

class TestPn2 : public QObject {
    Q_OBJECT

private slots:
    // The plan combo offers the plans valid in the working year: from and to years included.
    void plansOfTheYear()
    {
        Pn2Fixture x;
        x.newRow();
        const QStringList marks = offered(DM022VirPN2->QPokNacrt);
        QVERIFY(marks.contains(QStringLiteral("PLAN-2013-2020")));
        QVERIFY(marks.contains(QStringLiteral("PLAN-2005-2013")));
        QVERIFY(!marks.contains(QStringLiteral("PLAN-2014-2020")));
        QVERIFY(!marks.contains(QStringLiteral("PLAN-2005-2012")));
        QVERIFY(marks.contains(QStringLiteral("PN-SK-03")));
        test::choose(x.form->DBLCBoxPokNacrt, QStringLiteral("PLAN-2013-2020"));
        QCOMPARE(x.f("OznakaPN").value().toString(), QStringLiteral("PLAN-2013-2020"));
        x.t().cancel();
        x.form->hide();
        // Another year, other plans.
        FRM022XLeto->Leto = QStringLiteral("2012");
        x.newRow();
        const QStringList in2012 = offered(DM022VirPN2->QPokNacrt);
        QVERIFY(in2012.contains(QStringLiteral("PLAN-2005-2012")));
        QVERIFY(!in2012.contains(QStringLiteral("PLAN-2013-2020")));
        QCOMPARE(x.f("LLLL").value().toString(), QStringLiteral("2012"));
        QCOMPARE(x.f("DatVplacila").asDate(), QDate(2012, 12, 31));
    }

    // The save's checks, in the texts of the error list; a row that passes them is stored.
    void saveChecks_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("lines");
        const QString napaka = QStringLiteral("NAPAKA: ");
        QTest::newRow("contributions 0") << QVariantMap{{QStringLiteral("ZnesekObvPri"), 0.0}}
                                         << QStringList{napaka + QStringLiteral("Letni znesek obveznih prispevkov ne sme biti manjše ali enako nič.")};
        QTest::newRow("contributions empty") << QVariantMap{{QStringLiteral("ZnesekObvPri"), QVariant()}}
                                             << QStringList{napaka + QStringLiteral("Polje Letni znesek obveznih prispevkov ne sme biti prazno.")};
        QTest::newRow("premium below 0") << QVariantMap{{QStringLiteral("ZnesekPremije"), -1.0}}
                                         << QStringList{napaka + QStringLiteral("Znesek premije ne sme biti manjše od nič.")};
        QTest::newRow("premium 0 passes") << QVariantMap{{QStringLiteral("ZnesekPremije"), 0.0}} << QStringList();
        QTest::newRow("premium of 9 digits") << QVariantMap{{QStringLiteral("ZnesekPremije"), 100000000.0}}
                                             << QStringList{napaka + QStringLiteral("V polje Znesek premije je dovoljeno vnesti največ 8 celih mest!")};
        QTest::newRow("exit before entry") << QVariantMap{{QStringLiteral("DatIzstopaZav"), QDate(2013, 1, 5)}}
                                           << QStringList{napaka + QStringLiteral("Vrednost polja Datum vstopa zavezanca ne sme biti večja od vrednosti polja "
                                                                                  "Datum izstopa zavezanca.")};
        QTest::newRow("exit after the year") << QVariantMap{{QStringLiteral("DatIzstopaZav"), QDate(2014, 1, 5)}}
                                             << QStringList{napaka + QStringLiteral("Največji Datum izstopa zavezanca je lahko 31.12.2013.")};
        QTest::newRow("employer's exit before the year")
            << QVariantMap{{QStringLiteral("DatIzstopa"), QDate(2012, 12, 31)}} << QStringList{napaka + QStringLiteral("Najmanši Datum izstopa je lahko 1.1.2013.")};
        QTest::newRow("no special account") << QVariantMap{{QStringLiteral("StevPDR"), QVariant()}}
                                            << QStringList{napaka + QStringLiteral("Polje Številka posebnega davčnega računa ne sme biti prazno!")};
        QTest::newRow("no entry date") << QVariantMap{{QStringLiteral("DatVstopaZav"), QVariant()}}
                                       << QStringList{napaka + QStringLiteral("Polje Datum vstopa zavezanca ne sme biti prazno!")};
    }
    void saveChecks()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, lines);
        Pn2Fixture x;
        x.newRowFilled();
        for (auto it = values.begin(); it != values.end(); ++it)
            x.set(qPrintable(it.key()), it.value());
        const QString shown = x.save();
        QCOMPARE(shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
        QCOMPARE(x.count(QStringLiteral("VIRPN2")), lines.isEmpty() ? 1 : 0);
    }

    // The one row per year, employer, insured person and plan: a row that another user stored
    // meanwhile refuses the save, in close-only mode, and nothing is stored.
    void secondRowRefused()
    {
        Pn2Fixture x;
        x.newRowFilled();
        QCOMPARE(x.t().state(), DataSetState::Insert);
        x.row(x.a, x.z1, QStringLiteral("PLAN-2013-2020"));
        const QString before = x.table();
        QCOMPARE(x.save(), QStringLiteral("OPOZORILO: ") + kTwice);
        QCOMPARE(FRM022Napake->Nacin(), 0);
        QCOMPARE(x.table(), before);
        QCOMPARE(x.t().state(), DataSetState::Insert);
        // Another plan or another year is another row.
        x.set("OznakaPN", QStringLiteral("PLAN-2005-2013"));
        x.set("StevPDR", QStringLiteral("SI56"));
        QCOMPARE(x.save(), QString());
        QCOMPARE(x.count(QStringLiteral("VIRPN2")), 2);
    }

    // After a save the group's values (employer, year, plan) are on every row of the group,
    // empty old values and empty new values included; rows of another plan, employer or year
    // keep theirs.
    void employerValuesReachTheGroup()
    {
        Pn2Fixture x;
        const QString plan = QStringLiteral("PLAN-2013-2020");
        const QVariant none(QMetaType(QMetaType::QString));
        const double r1 = x.row(x.a, x.z1, plan, {{QStringLiteral("StevPDR"), QStringLiteral("OLD")}, {QStringLiteral("NacinPlacila"), QStringLiteral("1")},
                                                  {QStringLiteral("DatVstopaZav"), QStringLiteral("2013-01-01")}, {QStringLiteral("ZnesekObvPri"), 5.0}});
        // The table holds no empty special account; the payment method, the exit date and the
        // counts may be empty.
        const double r2 = x.row(x.a, x.z2, plan, {{QStringLiteral("StevPDR"), QStringLiteral("OTHER")}, {QStringLiteral("NacinPlacila"), none}});
        const double otherPlan = x.row(x.a, x.z3, QStringLiteral("PLAN-2005-2013"), {{QStringLiteral("StevPDR"), QStringLiteral("KEEP")}});
        const double otherEmployer = x.row(x.b, x.z1, plan, {{QStringLiteral("StevPDR"), QStringLiteral("KEEP")}});
        const double otherYear = x.row(x.a, x.z3, plan, {{QStringLiteral("StevPDR"), QStringLiteral("KEEP")}}, QStringLiteral("2012"));
        x.openRow(r1);
        x.set("StevPDR", QStringLiteral("X1"));
        x.set("StZaposlenih", 12.0);
        x.set("PovStZaposlenih", 7.0);
        x.set("NacinPlacila", QStringLiteral("3"));
        x.set("DatIzstopa", QDate(2013, 9, 30));
        QCOMPARE(x.save(), QString());
        for (double id : {r1, r2}) {
            QCOMPARE(x.stored(id, "StevPDR").toString(), QStringLiteral("X1"));
            QCOMPARE(x.stored(id, "StZaposlenih").toDouble(), 12.0);
            QCOMPARE(x.stored(id, "PovStZaposlenih").toDouble(), 7.0);
            QCOMPARE(x.stored(id, "NacinPlacila").toString(), QStringLiteral("3"));
            QCOMPARE(x.stored(id, "DatIzstopa").toString(), QStringLiteral("2013-09-30"));
        }
        for (double id : {otherPlan, otherEmployer, otherYear}) {
            QCOMPARE(x.stored(id, "StevPDR").toString(), QStringLiteral("KEEP"));
            QVERIFY(x.stored(id, "DatIzstopa").isNull());
        }
        // An emptied value is emptied on the group as well.
        QCOMPARE(x.t().state(), DataSetState::Browse);
        x.set("DatIzstopa", QVariant());
        x.set("StZaposlenih", QVariant());
        QCOMPARE(x.save(), QString());
        for (double id : {r1, r2}) {
            QVERIFY(x.stored(id, "DatIzstopa").isNull());
            QVERIFY(x.stored(id, "StZaposlenih").isNull());
        }
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // The insured person's values go to every row of that person in the group, exactly as
    // stored, an empty exit date included (rows that came in besides the program's save).
    void insuredValuesReachTheGroup()
    {
        Pn2Fixture x;
        const QString plan = QStringLiteral("PLAN-2013-2020");
        const double r1 = x.row(x.a, x.z1, plan, {{QStringLiteral("DatVstopaZav"), QStringLiteral("2013-01-01")}, {QStringLiteral("ZnesekObvPri"), 5.0},
                                                  {QStringLiteral("DatIzstopaZav"), QStringLiteral("2013-05-01")}});
        const double twin = x.row(x.a, x.z1, plan, {{QStringLiteral("DatVstopaZav"), QStringLiteral("2013-02-01")}, {QStringLiteral("ZnesekObvPri"), 7.0},
                                                    {QStringLiteral("DatIzstopaZav"), QStringLiteral("2013-06-01")}});
        const double otherPerson = x.row(x.a, x.z2, plan, {{QStringLiteral("ZnesekObvPri"), 9.0}});
        DataSet &t = x.t();
        QVERIFY(t.locateKey(r1));
        t.edit();
        t.fieldByName(QStringLiteral("ZnesekObvPri")).setValue(1234567.89);
        t.fieldByName(QStringLiteral("DatVstopaZav")).setValue(QDate(2013, 3, 1));
        t.fieldByName(QStringLiteral("DatIzstopaZav")).clear();
        t.post();
        QCOMPARE(x.stored(twin, "ZnesekObvPri").toDouble(), 1234567.89);
        QCOMPARE(x.stored(twin, "DatVstopaZav").toString(), QStringLiteral("2013-03-01"));
        QVERIFY(x.stored(twin, "DatIzstopaZav").isNull());
        QCOMPARE(x.stored(otherPerson, "ZnesekObvPri").toDouble(), 9.0);
        QCOMPARE(x.env.dialogs.texts(), QStringList());
    }

    // A statement of the group that fails leaves the saved row saved and says so.
    void groupUpdateFailureKeepsTheRow()
    {
        Pn2Fixture x;
        const double r1 = x.row(x.a, x.z1, QStringLiteral("PLAN-2013-2020"),
                                {{QStringLiteral("ZnesekObvPri"), 5.0}, {QStringLiteral("DatVstopaZav"), QStringLiteral("2013-01-01")}});
        x.row(x.a, x.z2, QStringLiteral("PLAN-2013-2020"));
        // The other rows of the group cannot be changed.
        execSql(x.db(), QStringLiteral("CREATE TRIGGER pn2_refuse BEFORE UPDATE ON VIRPN2 WHEN OLD.ID_Zavarovanec <> %1 "
                                       "BEGIN SELECT RAISE(ABORT, 'no'); END")
                                .arg(x.z1));
        DataSet &t = x.t();
        QVERIFY(t.locateKey(r1));
        t.edit();
        t.fieldByName(QStringLiteral("StevPDR")).setValue(QStringLiteral("NEW"));
        t.post();
        QCOMPARE(x.env.dialogs.texts(), QStringList{QStringLiteral("Težave pri usklajevanju zapisov.")});
        QCOMPARE(x.stored(r1, "StevPDR").toString(), QStringLiteral("NEW"));
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT COUNT(*) FROM VIRPN2 WHERE StevPDR = 'PDR'")).toInt(), 1);
    }

    // The data-change handler: what a sequence of choices does to the current row, which row
    // it stands on, and that it never handles its own changes again. The table stays as it was.
    void dataChanges_data()
    {
        QTest::addColumn<QString>("start");       // "new" or the row opened ("r2")
        QTest::addColumn<QStringList>("steps");   // field=value, the values by their names
        QTest::addColumn<QString>("at");          // the row the table stands on ("new": none yet)
        QTest::addColumn<QString>("stevPdr");     // the row's special account ("" empty)
        QTest::addColumn<QString>("plan");
        QTest::addColumn<double>("premium");      // -1: empty
        QTest::addColumn<int>("gridRows");        // -1: the grid is closed

        QTest::newRow("new: employer, plan, insured of a row") << "new" << QStringList{"del=A", "plan=P1", "zav=Z1"} << "r1" << "PDR-A" << "P1"
                                                               << 100.0 << 2;
        QTest::newRow("new: insured first, then employer and plan") << "new" << QStringList{"zav=Z1", "del=A", "plan=P1"} << "r1" << "PDR-A" << "P1"
                                                                    << 100.0 << 2;
        QTest::newRow("new: an insured without a row stays new") << "new" << QStringList{"del=A", "plan=P1", "zav=Z3"} << "new" << "PDR-A" << "P1"
                                                                 << -1.0 << 2;
        QTest::newRow("new: employer without the plan empties, keeps the plan")
            << "new" << QStringList{"del=A", "plan=P1", "del=C"} << "new" << "" << "P1" << -1.0 << 0;
        QTest::newRow("new: another employer with the plan copies its values")
            << "new" << QStringList{"del=A", "plan=P1", "del=B"} << "new" << "PDR-B" << "P1" << -1.0 << 1;
        QTest::newRow("r2: the insured of r1 switches to r1") << "r2" << QStringList{"zav=Z1"} << "r1" << "PDR-A" << "P1" << 100.0 << 2;
        QTest::newRow("r2: an insured without a row empties the person's values")
            << "r2" << QStringList{"zav=Z3"} << "r2" << "PDR-A" << "P1" << -1.0 << 2;
        QTest::newRow("r2: a plan without a group empties the group's values") << "r2" << QStringList{"plan=P2"} << "r2" << "" << "P2" << 200.0 << 0;
        QTest::newRow("r2: the employer of r3 with r3's insured switches to r3")
            << "r2" << QStringList{"zav=Z1", "del=B"} << "r3" << "PDR-B" << "P1" << 300.0 << 1;
        QTest::newRow("r2 picked from the list: edited") << "new" << QStringList{"list=r2"} << "r2" << "PDR-A" << "P1" << 200.0 << 2;
        QTest::newRow("r3 picked after choices: edited") << "new" << QStringList{"del=A", "plan=P1", "list=r3"} << "r3" << "PDR-B" << "P1" << 300.0 << 1;
    }
    void dataChanges()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QString, at);
        QFETCH(QString, stevPdr);
        QFETCH(QString, plan);
        QFETCH(double, premium);
        QFETCH(int, gridRows);
        Pn2Fixture x;
        const QHash<QString, QVariant> plans{{QStringLiteral("P1"), QStringLiteral("PLAN-2013-2020")}, {QStringLiteral("P2"), QStringLiteral("PLAN-2005-2013")}};
        const QVariantMap groupA{{QStringLiteral("StevPDR"), QStringLiteral("PDR-A")}, {QStringLiteral("NacinPlacila"), QStringLiteral("1")},
                                 {QStringLiteral("StZaposlenih"), 10.0}, {QStringLiteral("DatIzstopa"), QStringLiteral("2013-06-30")}};
        QVariantMap r1v = groupA, r2v = groupA;
        r1v.insert(QStringLiteral("ZnesekPremije"), 100.0);
        r2v.insert(QStringLiteral("ZnesekPremije"), 200.0);
        r2v.insert(QStringLiteral("ZnesekObvPri"), 20.0);
        r2v.insert(QStringLiteral("DatVstopaZav"), QStringLiteral("2013-03-01"));
        const QHash<QString, double> rows{
            {QStringLiteral("r1"), x.row(x.a, x.z1, plans[QStringLiteral("P1")].toString(), r1v)},
            {QStringLiteral("r2"), x.row(x.a, x.z2, plans[QStringLiteral("P1")].toString(), r2v)},
            {QStringLiteral("r3"), x.row(x.b, x.z1, plans[QStringLiteral("P1")].toString(),
                                         {{QStringLiteral("StevPDR"), QStringLiteral("PDR-B")}, {QStringLiteral("ZnesekPremije"), 300.0}})},
        };
        const QHash<QString, double> persons{{QStringLiteral("A"), x.a}, {QStringLiteral("B"), x.b}, {QStringLiteral("C"), x.c},
                                             {QStringLiteral("Z1"), x.z1}, {QStringLiteral("Z2"), x.z2}, {QStringLiteral("Z3"), x.z3}};
        const QString before = x.table();
        if (start == QLatin1String("new"))
            x.newRow();
        else
            x.openRow(rows[start]);

        // A call that does the handler's work while the handler is already at work is recursion.
        DataSet &t = x.t();
        int depth = 0, recursion = 0, calls = 0;
        const auto inner = t.OnDataChange;
        t.OnDataChange = [&](Field *field) {
            ++calls;
            if (depth > 0 && !DM022VirPN2->VTeku())
                ++recursion;
            ++depth;
            const auto out = qScopeGuard([&] { --depth; });
            inner(field);
        };
        auto restore = qScopeGuard([&] { t.OnDataChange = inner; });
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("list="))) {
                // The open command, and the row picked in the list.
                x.form->SetSeznam(FRM022SVirPN2);
                // The new row's changes are dropped when asked.
                if (t.state() == DataSetState::Edit || (t.state() == DataSetState::Insert && x.form->ShraniOn()))
                    x.env.dialogs.answer(Button::Yes);
                x.env.dialogs.onDialog([&](QDialog *d) {
                    if (d != FRM022SVirPN2)
                        return 2;
                    FRM022SVirPN2->SelectedIdent = rows[step.mid(5)];
                    return 1;
                });
                x.form->AOdpriExecute();
                continue;
            }
            const QString name = step.section(QLatin1Char('='), 0, 0);
            const QString value = step.section(QLatin1Char('='), 1);
            if (name == QLatin1String("plan"))
                x.set("OznakaPN", plans[value]);
            else
                x.set(name == QLatin1String("del") ? "ID_Delodajalec" : "ID_Zavarovanec", persons[value]);
        }
        restore.dismiss();
        t.OnDataChange = inner;

        QCOMPARE(recursion, 0);
        QVERIFY(calls > 0);
        if (at == QLatin1String("new")) {
            QCOMPARE(t.state(), DataSetState::Insert);
            QVERIFY(x.f("ID_VIRPN2").isNull());
        } else {
            QCOMPARE(t.state(), DataSetState::Edit);
            QCOMPARE(x.f("ID_VIRPN2").asFloat(), rows[at]);
        }
        QCOMPARE(x.f("StevPDR").value().toString(), stevPdr);
        QCOMPARE(x.f("OznakaPN").value().toString(), plans[plan].toString());
        if (premium < 0)
            QVERIFY(x.f("ZnesekPremije").isNull());
        else
            QCOMPARE(x.f("ZnesekPremije").asFloat(), premium);
        if (stevPdr.isEmpty())
            QCOMPARE(x.f("StZaposlenih").asFloat(), 0.0);
        else if (stevPdr == QLatin1String("PDR-A"))
            QCOMPARE(x.f("StZaposlenih").asFloat(), 10.0);
        QCOMPARE(x.f("LLLL").value().toString(), QStringLiteral("2013"));
        QCOMPARE(DM022VirPN2->QVsiViri.active() ? DM022VirPN2->QVsiViri.recordCount() : -1, gridRows);
        QCOMPARE(DM022VirPN2->TVirPN2_rez.state(), DataSetState::Browse);
        // Nothing was written on the way.
        QCOMPARE(x.table(), before);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // A new row started after a save carries the employer and the group's values, never the
    // insured person; after the window was closed it carries nothing.
    void newRowAfterSave()
    {
        Pn2Fixture x;
        x.newRowFilled();
        x.set("NacinPlacila", QStringLiteral("2"));
        QCOMPARE(x.save(), QString());
        x.form->ANovExecute();
        QCOMPARE(x.t().state(), DataSetState::Insert);
        QCOMPARE(x.f("ID_Delodajalec").asFloat(), x.a);
        QCOMPARE(x.f("OznakaPN").value().toString(), QStringLiteral("PLAN-2013-2020"));
        QCOMPARE(x.f("StevPDR").value().toString(), QStringLiteral("SI56"));
        QCOMPARE(x.f("NacinPlacila").value().toString(), QStringLiteral("2"));
        QVERIFY(x.f("ID_Zavarovanec").isNull());
        QVERIFY(x.f("ZnesekObvPri").isNull());
        QCOMPARE(x.f("DatVplacila").asDate(), QDate(2013, 12, 31));
        // Apostrophes typed into the special account are removed on leaving it.
        x.set("StevPDR", QStringLiteral("SI'56'7"));
        x.form->DBEStevPDRExit();
        QCOMPARE(x.f("StevPDR").value().toString(), QStringLiteral("SI567"));
        x.t().cancel();
        x.form->close();
        x.newRow();
        QVERIFY(x.f("ID_Delodajalec").isNull());
        QVERIFY(x.f("StevPDR").isNull());
    }

    // The criterion names the table VirPN2, the employer del and the insured person zav; the
    // list query takes its lines; the plans offered are those of any year.
    void criterion()
    {
        Pn2Fixture x;
        x.row(x.a, x.z1, QStringLiteral("PLAN-2013-2020"));
        x.row(x.a, x.z2, QStringLiteral("O'PLAN"));
        x.row(x.b, x.z1, QStringLiteral("PLAN-2013-2020"));
        x.row(x.a, x.z3, QStringLiteral("PLAN-2005-2012"), {}, QStringLiteral("2012"));
        TFRM022KVirPN2 *k = FRM022KVirPN2;
        test::onModal(x.env.dialogs, [&](QDialog *) {
            QCOMPARE(k->DBLCBOznakaPN->count(), 3);
            test::choose(k->DBLCBDel, QStringLiteral("Alfa"));
            test::choose(k->DBLCBOznakaPN, QStringLiteral("O'PLAN"));
            QTest::mouseClick(k->BitBtn1, Qt::LeftButton);
        });
        k->PocistiKriterij();
        QCOMPARE(DialogService::current().exec(k), 1);
        QCOMPARE(k->windowTitle(), QStringLiteral("FRM022Kpn2 - Kriterij VIRPN2.DAT - podatkov o vplačanih premijah PDPZ delodajalca za zaposlene "));
        QCOMPARE(k->Conditions, (QStringList{QStringLiteral("WHERE virPN2.LLLL='2013'"), QStringLiteral("WHERE VirPN2.OznakaPN='O''PLAN'"),
                                             QStringLiteral("WHERE del.ID_POsebe=%1").arg(x.a)}));
        QCOMPARE(k->Description, QStringLiteral("Leto : 2013     Oznaka pok. načrta : O'PLAN     Delodajalec : Alfa d.o.o.     Zavarovanec : <Vsi> "
                                                "     Izpostava : <Vse> "));
        QStringList orders;
        FRM022SVirPN2->VeziPodatke();
        for (int i = 0; i < FRM022SVirPN2->CBUredi->count(); ++i)
            orders << FRM022SVirPN2->CBUredi->itemText(i);
        QCOMPARE(orders, (QStringList{QStringLiteral("Zavezanec za dajanje podatkov"), QStringLiteral("Oznaka pok. načrta"), QStringLiteral("Zavarovanec")}));
        DataSet &list = DM022VirPN2->QVirPN2;
        const QStringList designed = list.SQL;
        MergeSql(k->Conditions, list.SQL);
        list.open();
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(list.fieldByName(QStringLiteral("NazivZav")).value().toString(), QStringLiteral("Kranjc Marija"));
        list.close();
        list.SQL = designed;
        // While the insured person is hidden, neither employer nor tax office refuses OK.
        k->PocistiKriterij();
        k->SetPrikaziZavezanca(false);
        k->SetPrikaziOznakoPN(false);
        QVERIFY(!k->DBLCBOznakaPN->isVisibleTo(k));
        test::onModal(x.env.dialogs, [&](QDialog *) { QTest::mouseClick(k->BitBtn1, Qt::LeftButton); });
        DialogService::current().exec(k);
        QVERIFY(x.env.dialogs.texts().contains(QStringLiteral("Delodajalec morata biti obvezno izbran!")));
        k->SetPrikaziZavezanca(true);
        k->SetPrikaziOznakoPN(true);
    }

    // Every query that takes the criterion (the list, the delivery file's, the print's) reads
    // its lines on the names VirPN2, del and zav: all four chosen, one row; another tax office,
    // none.
    void criterionInEveryQuery()
    {
        Pn2Fixture x;
        const double urad = selectValue(x.db(), QStringLiteral("SELECT MIN(ID_Davcna) FROM davcna WHERE naziv <> '-'")).toDouble();
        execSql(x.db(), QStringLiteral("UPDATE POsebe SET Id_davcna = ? WHERE ID_POsebe = ?"), {urad, x.a});
        x.row(x.a, x.z2, QStringLiteral("O'PLAN"));
        x.row(x.a, x.z1, QStringLiteral("O'PLAN"));
        x.row(x.a, x.z2, QStringLiteral("PLAN-2013-2020"));
        x.row(x.b, x.z2, QStringLiteral("O'PLAN"));
        QObject owner;
        UstvariPisce(&owner);
        TRPT022SPdz1 report;
        TFRM022KVirPN2 *k = FRM022KVirPN2;
        DataSet &zapis = k->Zapis();
        auto rows = [&](DataSet &query) {
            const QStringList designed = query.SQL;
            MergeSql(k->Conditions, query.SQL);
            query.open();
            const int n = query.recordCount();
            query.close();
            query.SQL = designed;
            return n;
        };
        for (const double office : {urad, urad + 1}) {
            k->PocistiKriterij();
            zapis.fieldByName(QStringLiteral("IdIzp")).setValue(x.a);
            zapis.fieldByName(QStringLiteral("IdDavZav")).setValue(x.z2);
            zapis.fieldByName(QStringLiteral("OznakaPN")).setValue(QStringLiteral("O'PLAN"));
            zapis.fieldByName(QStringLiteral("IdDavIzp")).setValue(office);
            k->SestaviKriterij();
            QCOMPARE(k->Conditions.size(), 5);
            const int expected = office == urad ? 1 : 0;
            QCOMPARE(rows(DM022VirPN2->QVirPN2), expected);
            QCOMPARE(rows(Pisec(QStringLiteral("VIRPN2.DAT"))->QVdh), expected);
            QCOMPARE(rows(report.query()), expected);
        }
    }

    // Before 2000 every command of the kind shows the message and opens nothing; from 2000 on
    // its menu entries are there.
    void yearBefore2000()
    {
        Pn2Fixture x;
        const char *commands[] = {"VnospodatkovovplaanihpremijahPDPZdelodajalcazazaposlene1Click", "PregledpodatkovovplaanihpremijahPDPZ1Click",
                                  "IzpispodatkovovplaanihpremijahPDZzazaposleneskupaj1Click", "DostavaVirPn2Click"};
        // The print and the delivery are there with their report and writer; stand-ins here,
        // which must never run.
        bool ran = false;
        DataSet query(DataSet::Kind::Query);
        KindTable &kinds = KindTable::instance();
        kinds.addReport({QStringLiteral("TRPT022SPdz1"), &query, [&ran] { ran = true; }});
        KindRow row = *kinds.kind(QStringLiteral("VIRPN2.DAT"));
        row.query = &query;
        row.writer = [&ran](DataSet &, const QString &, const WriterInput &) { return ran = true; };
        kinds.addKind(row);
        kinds.delivery.prepare = [&ran](const QString &, int) { ran = true; };
        kinds.delivery.IzberiDatoteko = [&ran] { return ran = true; };
        kinds.delivery.chosenFile = [] { return QString(); };
        kinds.delivery.IzpisiDatoteko = [&ran](const QString &) { ran = true; };
        kinds.delivery.ZapakirajInOdpri = [&ran](const QString &, const QString &) { ran = true; };
        x.window->UpdateMenu();
        for (const char *c : {commands[0], commands[1], commands[3]})
            QVERIFY2(x.window->HandlerAction(QLatin1String(c))->isVisible(), c);
        FRM022XLeto->Leto = QStringLiteral("1999");
        const QString message = QStringLiteral("Podatkov o vplačanih premijah PDPZ delodajalca za zaposlene je\n\rmožno vnašati in pregledovati le od leta "
                                               "2000 dalje.\n\rNastavite leto na 2000, 2001, ... (Nastavitve/Nastavitev leta).");
        for (const char *c : commands) {
            x.env.dialogs.answer(Button::Ok);
            x.command(c);
        }
        QCOMPARE(x.env.dialogs.texts(), QStringList(std::size(commands), message));
        QCOMPARE(x.env.dialogs.unexpected, 0);
        QVERIFY(!x.form->isVisible());
        QVERIFY(!FRM022SVirPN2->isVisible());
        QVERIFY(!FRM022KVirPN2->isVisible());
        QVERIFY(!ran);
    }

    // A row typed into the real entry window, through the tax numbers, the plan combo and the
    // boxes; then a new row carries the employer.
    void typedRow()
    {
        Pn2Fixture x;
        x.form->show();
        x.form->ShowRecord(false, 0, 0);
        QVERIFY(test::activate(x.form));
        QCOMPARE(x.form->windowTitle(),
                 QStringLiteral("FRM022Dpn2 - Vnos in pregled VIRPN2.DAT - podatkov o vplačanih premijah PDPZ delodajalca za zaposlene "));
        QVERIFY(!x.form->DBLCNacinPlacila->isVisible());
        test::typeAndLeave(x.form->EDavStDel, QStringLiteral("12345679"));
        test::choose(x.form->DBLCBoxPokNacrt, QStringLiteral("PLAN-2013-2020"));
        test::typeAndLeave(x.form->DBEStevPDR, QStringLiteral("SI56 0123 4567"));
        test::typeAndLeave(x.form->EDavStZav, QStringLiteral("44556675"));
        test::typeAndLeave(x.form->DBEDatVstopaZav, QStringLiteral("1.2.2013"));
        test::typeAndLeave(x.form->DBEZnesekPri, QStringLiteral("1234,56"));
        test::typeAndLeave(x.form->DBEZnesekPremije, QStringLiteral("100,5"));
        // A date picked in the insured person's exit picker goes into its column.
        x.form->DTPDatIzstopaZav->setDate(QDate(2013, 10, 31));
        QCOMPARE(x.form->DBEDatIzstopaZav->text(), QStringLiteral("31.10.2013"));
        test::screenshot(x.form, "virpn2-vnos");
        QTest::mouseClick(x.form->BBShrani, Qt::LeftButton);
        QCOMPARE(x.lists, QStringList());
        QCOMPARE(x.count(QStringLiteral("VIRPN2")), 1);
        QSqlQuery q = execSql(x.db(), QStringLiteral("SELECT LLLL, ID_Delodajalec, ID_Zavarovanec, OznakaPN, StevPDR, DatVstopaZav, ZnesekObvPri, "
                                                     "ZnesekPremije, DatVplacila FROM VIRPN2"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2013"));
        QCOMPARE(q.value(1).toDouble(), x.a);
        QCOMPARE(q.value(2).toDouble(), x.z3);
        QCOMPARE(q.value(3).toString(), QStringLiteral("PLAN-2013-2020"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("SI56 0123 4567"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("2013-02-01"));
        QCOMPARE(q.value(6).toDouble(), 1234.56);
        QCOMPARE(q.value(7).toDouble(), 100.5);
        QCOMPARE(q.value(8).toString(), QStringLiteral("2013-12-31"));
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT DatIzstopaZav FROM VIRPN2")).toString(), QStringLiteral("2013-10-31"));
        QVERIFY(x.form->DBGrid1->isVisible());
        QTest::mouseClick(x.form->BBNov, Qt::LeftButton);
        QCOMPARE(x.form->EDavStDel->text(), QStringLiteral("12345679"));
        QCOMPARE(x.form->EDavStZav->text(), QString());
        QCOMPARE(x.form->DBEStevPDR->text(), QStringLiteral("SI56 0123 4567"));
        test::screenshot(x.form, "virpn2-nov");
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }
};

QTEST_MAIN(TestPn2)
#include "tst_pn2.moc"
