// The capital-gains kinds VIR5200, VIR5900 and VIRIFI: their criteria with the lines that name
// their tables, the capital type's rules, the quantity, value and date checks of the save, the
// pickers' limits, the kind table's rows with the year dialog, and a row typed into each real
// entry window from the main window's command.

#include "D022V41.h"
#include "F022DV41.h"
#include "F022Kv41.h"
#include "F022Napake.h"
#include "F022SV41.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "F022Dir.h"
#include "Morvik2013.h"
#include "OAppl.h"
#include "U022Viri.h"
#include "U022Vrste.h"
#include "Uzlijsql.h"
#include "database.h"
#include "dbwidgets.h"
#include "dialogs.h"
#include "guard.h"
#include "kindfixture.h"
#include "U022Dostava.h"
#include "../framework/testwindows.h"
#include "../delivery/writerrun.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace kqz;

namespace {

using test::typeAndLeave;
using test::choose;
using test::screenshot;

// The program's windows as at start-up, with the kinds in the kind table, two payers and two
// taxpayers; the payer "Banka d.d." has the key 7.
struct Program : test::KindFixture {
    // The fixture is built anew in each slot that needs it: the main window with the kinds, a
    // fixed clock and the persons that the slots pick by key or by typed tax number. addPerson
    // returns keys as doubles, and they go into the rows' key fields in that form.
    Program() : KindFixture(Start::MainWindow)
    {
        // The clock is fixed at 15.6.2013 10:00. Checks bounded by today's date therefore give the
        // same answer on every run, e.g. the VIR5200 case with an acquisition on 16.6.2013 expects
        // the message to name 15.6.2013.
        NastaviUro([] { return QDateTime(QDate(2013, 6, 15), QTime(10, 0)); });
        izp = addPerson(test::Person::Podjetje);
        zav = addPerson(test::Person::Novak);
        zav2 = addPerson(test::Person::Kranjc);
        // Filler taxpayers are added until the returned key reaches 6, so the bank added next
        // takes the key 7 that "WHERE vir41.ID_POsebe=7" expects. The loop's condition does the
        // adding, so its body is empty.
        while (addPerson(QStringLiteral("Z"), QStringLiteral("Polnilo"), QStringLiteral("Oseba"), QStringLiteral("10000039")) < 6) {
        }
        banka = addPerson(QStringLiteral("P"), QStringLiteral("Banka d.d."), QString(), QStringLiteral("10000003"));
    }
    // Clears the clock hook with an empty function, so the fixed day does not outlast the fixture.
    ~Program() { NastaviUro({}); }
    // The key of a code of a capital-type list.
    double type(const QString &table, const QString &key, const QString &sifra)
    {
        // Only the code is bound as a parameter; the table and key column are pasted into the
        // text. E.g. type("VRVIRA", "ID_VrVira", "01") runs SELECT ID_VrVira FROM VRVIRA WHERE
        // SIFRA = ? with "01", and the key it finds is then set into the row's type field.
        return selectValue(db(), QStringLiteral("SELECT %1 FROM %2 WHERE SIFRA = ?").arg(key, table), {sifra}).toDouble();
    }
    // A new row in the entry window, shown without waiting.
    DataSet &open(TFRM022DV41 *form)
    {
        // false shows the window without the modal run, so the test keeps driving the row itself;
        // slots that need the modal path call ShowRecord(true, ...) under test::onModal instead.
        form->ShowRecord(false, 0, 0);
        // The returned data set is the row the window edits, so values set on it show in the
        // window's data-aware edits.
        return form->DM().TVdh;
    }
    // The save's error list as it would show, answered with "Zapri" / "&Ne".
    QString save(TFRM022DV41 *form)
    {
        // This stays empty when the save shows no dialog, so an empty result means the save passed
        // without asking. Any window other than the error list is recorded as "(another window)",
        // which no expected text matches.
        QString shown;
        env.dialogs.onDialog([&shown](QDialog *d) {
            shown = d == FRM022Napake ? FRM022Napake->Besedilo() : QStringLiteral("(another window)");
            return 2;
        });
        guarded(form, [form] { form->AShraniExecute(); });
        return shown;
    }
    // Keys of the main payer, the two taxpayers and the bank; they stay 0 until the constructor
    // sets them.
    double izp = 0, zav = 0, zav2 = 0, banka = 0;
};

// The lines of a shown error list without their marks.
QStringList lines(const QString &list)
{
    // Both marks are removed wherever they stand, then the blanks are trimmed. E.g. "NAPAKA:
    // A\n\nOPOZORILO: B " gives ["A", "B"], with the blank line dropped by SkipEmptyParts. An
    // empty text gives an empty list.
    QStringList out;
    for (QString l : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        l.remove(QStringLiteral("NAPAKA: ")).remove(QStringLiteral("OPOZORILO: "));
        out << l.trimmed();
    }
    return out;
}

// Only the payer's key (ID_POsebe) and the taxpayer's key (ID_Zavezanec) are set; every other
// field keeps what it held.
void fillPair(DataSet &t, double izp, double zav)
{
    t.fieldByName(QStringLiteral("ID_POsebe")).setValue(izp);
    t.fieldByName(QStringLiteral("ID_Zavezanec")).setValue(zav);
}

} // namespace

// Each slot constructs its own Program before it touches a window. The entry, list and criterion
// windows are reached either as globals or through the kind table's rows, so one test body can
// serve all three kinds.
class TestKapital : public QObject {
    Q_OBJECT

private slots:
    // The payer alone: the year's line and the payer's, naming vir41; the description with its
    // blanks. Every criterion of each kind names the kind's table and the payer's POSEBE row.
    void criterionOfVir5200ForOnePayer()
    {
        Program p;
        // The handler runs once exec below shows the dialog. It checks that the dialog is the
        // shared criterion window with VIR5200's title, picks the payer by typing "Banka", and
        // clicks BitBtn1.
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022Kv41));
            QCOMPARE(d->windowTitle(), QStringLiteral("FRM022K5200 - Kriterij VIR5200.DAT - podatkov za dobiček iz kapitala "));
            choose(FRM022Kv41->DBLIzp, QStringLiteral("Banka"));
            QTest::mouseClick(FRM022Kv41->BitBtn1, Qt::LeftButton);
        });
        // The criterion is cleared first, so only the choice made in the dialog feeds the
        // conditions; the year line still comes from the working year 2013.
        FRM022Kv41->PocistiKriterij();
        DialogService::current().exec(FRM022Kv41);
        // Each condition is a whole "WHERE" line of its own; criterionLinesOfEachKind shows the
        // list query taking them through MergeSql.
        QCOMPARE(FRM022Kv41->Conditions, (QStringList{QStringLiteral("WHERE vir41.LL='2013'"), QStringLiteral("WHERE vir41.ID_POsebe=7")}));
        QCOMPARE(FRM022Kv41->Description,
                 QStringLiteral("Leto : 2013     Vrsta kapitala : <Vsi>      Zavezanec za dajanje podatkov : Banka d.d.     Davčni zavezanec : <Vsi> "
                                "     Izpostava : <Vsi> "));
        // No dialog other than the one the handler took was opened.
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    void criterionLinesOfEachKind_data()
    {
        // The test sets the same four keys for each kind: IdVir 2, IdIzp 1, IdDavZav 2, IdDavIzp
        // 3. After the year line they appear in order as the type key, ID_POsebe, ID_Zavezanec and
        // POSEBE.ID_Davcna. Only the type column's name and the table's spelling change per kind.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("VIR5200") << QStringLiteral("VIR5200.DAT")
                                 << QStringList{QStringLiteral("WHERE vir41.LL='2013'"), QStringLiteral("WHERE Vir41.ID_VrVira=2"),
                                                QStringLiteral("WHERE vir41.ID_POsebe=1"), QStringLiteral("WHERE vir41.ID_Zavezanec=2"),
                                                QStringLiteral("WHERE POSEBE.ID_Davcna=3")};
        QTest::newRow("VIR5900") << QStringLiteral("VIR5900.DAT")
                                 << QStringList{QStringLiteral("WHERE vir5900.LL='2013'"), QStringLiteral("WHERE Vir5900.ID_Vrsta5900=2"),
                                                QStringLiteral("WHERE vir5900.ID_POsebe=1"), QStringLiteral("WHERE vir5900.ID_Zavezanec=2"),
                                                QStringLiteral("WHERE Posebe.ID_Davcna=3")};
        QTest::newRow("VIRIFI") << QStringLiteral("VIRIFI.DAT")
                                << QStringList{QStringLiteral("WHERE virifi.LL='2013'"), QStringLiteral("WHERE Virifi.ID_VrVira=2"),
                                               QStringLiteral("WHERE virifi.ID_POsebe=1"), QStringLiteral("WHERE virifi.ID_Zavezanec=2"),
                                               QStringLiteral("WHERE POSEBE.ID_Davcna=3")};
    }
    // Every criterion set: the five lines in their order, and they fit the kind's list query.
    void criterionLinesOfEachKind()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, lines);
        Program p;
        const KindRow *row = KindTable::instance().kind(file);
        QVERIFY(row);
        // All three kinds share this criterion class, so the same record fields produce their five
        // lines.
        auto *k = static_cast<TFRM022Kv41 *>(row->criterion);
        // Clearing first keeps lines from any earlier set out of the result.
        k->PocistiKriterij();
        k->Zapis().fieldByName(QStringLiteral("IdVir")).setValue(2);
        k->Zapis().fieldByName(QStringLiteral("IdIzp")).setValue(1);
        k->Zapis().fieldByName(QStringLiteral("IdDavZav")).setValue(2);
        k->Zapis().fieldByName(QStringLiteral("IdDavIzp")).setValue(3);
        // SestaviKriterij builds both Conditions and Description from the record fields set just
        // above.
        k->SestaviKriterij();
        QCOMPARE(k->Conditions, lines);
        // Only the office part's leading text is compared, not the value shown after it.
        QVERIFY(k->Description.contains(QStringLiteral("     Izpostava : ")));

        // the list query takes them
        auto *entry = static_cast<TFRM022DV41 *>(row->entry);
        // The kind's list query is opened with the lines merged in. With no rows saved it must
        // open and return 0 rows, which shows that every table and column the lines name exists in
        // that query.
        DataSet &list = entry->DM().QVdh;
        // A copy of the query text is kept and restored afterward, so the merged conditions do not
        // stay in the window's query.
        const QStringList kept = list.SQL;
        MergeSql(k->Conditions, list.SQL);
        list.open();
        QCOMPARE(list.recordCount(), 0);
        list.close();
        list.SQL = kept;
    }

    // The kind table holds the three rows with their capital-type hook; the year dialog rebuilds
    // the VIR5200 criterion through it; VIR5900's entry shows in the menu as shipped.
    void kindTableRowsAndTheYearDialog()
    {
        Program p;
        // Each kind's row must be complete, meaning KindMissing reports nothing, and its hook must
        // reach the criterion window. false hides the type combo, its button and its label; true
        // shows the combo again.
        for (const char *file : {"VIR5200.DAT", "VIR5900.DAT", "VIRIFI.DAT"}) {
            const KindRow *row = KindTable::instance().kind(QLatin1String(file));
            QVERIFY2(row && KindMissing(*row).isEmpty(), file);
            row->SetPrikaziVrstoKapitala(false);
            auto *k = static_cast<TFRM022Kv41 *>(row->criterion);
            QVERIFY(!k->PrikaziVrstoKapitala());
            QVERIFY(k->DBLCVrsKap->isHidden() && k->BBVrsKap->isHidden() && k->lblVir->isHidden());
            row->SetPrikaziVrstoKapitala(true);
            QVERIFY(!k->DBLCVrsKap->isHidden());
        }
        // The VIR5900 entry's menu action is visible, and the action named Vnospodatkov2Click is
        // hidden; later slots still run that handler as a command.
        QVERIFY(p.window->HandlerAction(QStringLiteral(
                    "VnosVIR5900DATpodatkovzaobrestidoseeneobodsvojitvialiodkupuoziromaunovitvidiskontiranegadolnikegavrednostnegapapirja1Click"))
                    ->isVisible());
        QVERIFY(!p.window->HandlerAction(QStringLiteral("Vnospodatkov2Click"))->isVisible());

        FRM022Kv41->PocistiKriterij();
        // The working-year hook reads year by reference, so setting it to 2012 before the click is
        // what the rebuilt criterion sees. The dialog's combo is given the same year before
        // BBVReduClick.
        QString year = QStringLiteral("2013");
        NastaviDelovnoLeto([&year] { return year; });
        year = QStringLiteral("2012");
        FRM022XLeto->CBLeto->setEditText(QStringLiteral("2012"));
        FRM022XLeto->BBVReduClick();
        QCOMPARE(FRM022Kv41->Conditions.value(0), QStringLiteral("WHERE vir41.LL='2012'"));
        QVERIFY(FRM022Kv41->Description.startsWith(QStringLiteral("Leto : 2012     Vrsta kapitala")));
        // A hook returning 2013 is put back, because the one above reads a local that ends with
        // this slot.
        NastaviDelovnoLeto([] { return QStringLiteral("2013"); });
    }

    // The payer's panel names its number and its name each with a trailing blank; the
    // taxpayer's panel its name only.
    void labelsOfThePersonPanels()
    {
        Program p;
        // findChildren searches the whole panel, nested widgets included. It collects the exact
        // text of every label under the edit's parent, trailing blanks kept.
        const auto labels = [](const QWidget *panel) {
            QStringList out;
            for (const QLabel *l : panel->findChildren<QLabel *>())
                out << l->text();
            return out;
        };
        const QStringList payer = labels(FRM022DV41->EditIzpDs->parentWidget());
        // Texts are compared whole: "Davčna številka " with the trailing blank must be present,
        // and the same text without it must be absent.
        QVERIFY2(payer.contains(QStringLiteral("Davčna številka ")) && payer.contains(QStringLiteral("Naziv ")), qPrintable(payer.join(QLatin1Char('|'))));
        QVERIFY2(!payer.contains(QStringLiteral("Davčna številka")), qPrintable(payer.join(QLatin1Char('|'))));
        const QStringList taxpayer = labels(FRM022DV41->EditZavDS->parentWidget());
        QVERIFY2(taxpayer.contains(QStringLiteral("Priimek in ime ")), qPrintable(taxpayer.join(QLatin1Char('|'))));
    }

    // A new row: year, residency "R", transaction type "0", the quantities and values 0; the
    // type's rules decide what is required and how quantities look.
    void newRowAndTheCapitalTypeRules()
    {
        Program p;
        // The defaults are checked before anything is typed into the new row.
        DataSet &t = p.open(FRM022DV41);
        QCOMPARE(t.fieldByName(QStringLiteral("LL")).asString(), QStringLiteral("2013"));
        QCOMPARE(t.fieldByName(QStringLiteral("PretDod")).asString(), QStringLiteral("R"));
        QCOMPARE(t.fieldByName(QStringLiteral("VrsPos")).asString(), QStringLiteral("0"));
        // Each quantity, value and cost must be 0 and not null. This is what lets the save's
        // empty-field checks pass later when none of them was typed.
        for (const char *f : {"Kol_nab", "Cena_nab", "Kol_prod", "Cena_prod", "Stroski_nab", "Stroski_prod"})
            QVERIFY2(!t.fieldByName(QLatin1String(f)).isNull() && t.fieldByName(QLatin1String(f)).asFloat() == 0, f);
        // Type code 01 shows "Vrednostni papir", makes the security's type and the disposal
        // quantity required, and gives the acquisition quantity four decimals.
        t.fieldByName(QStringLiteral("ID_VrVira")).setValue(p.type(QStringLiteral("VRVIRA"), QStringLiteral("ID_VrVira"), QStringLiteral("01")));
        QCOMPARE(FRM022DV41->EVirDoh->text().trimmed(), QStringLiteral("Vrednostni papir"));
        QVERIFY(t.fieldByName(QStringLiteral("Vrsta")).Required);
        QVERIFY(t.fieldByName(QStringLiteral("Kol_prod")).Required);
        QCOMPARE(t.fieldByName(QStringLiteral("Kol_nab")).DisplayFormat, QStringLiteral("##,###,##0.0000"));
        // Switching to type 02 drops that requirement and changes the issuer's caption.
        t.fieldByName(QStringLiteral("ID_VrVira")).setValue(p.type(QStringLiteral("VRVIRA"), QStringLiteral("ID_VrVira"), QStringLiteral("02")));
        QVERIFY(!t.fieldByName(QStringLiteral("Vrsta")).Required);
        QCOMPARE(FRM022DV41->LNazivizdajatelja->text(), QStringLiteral("Naziv pravne osebe"));

        // type 02 with an issuer and both persons passes the empty-field checks: 0 is not empty
        fillPair(t, p.izp, p.zav);
        t.fieldByName(QStringLiteral("Izdajatelj")).setValue(QStringLiteral("Delnice d.d."));
        // An empty result means no dialog appeared, and the single vir41 row confirms the save.
        QCOMPARE(p.save(FRM022DV41), QString());
        QCOMPARE(p.count(QStringLiteral("vir41")), 1);

        // VIRIFI uses type 04 of its own list. Its disposal quantity edit takes 12 characters and
        // its acquisition value edit 15; the acquisition quantity is edited as a whole number, and
        // the disposal value is shown to four decimals.
        DataSet &i = p.open(FRM022DVIFI);
        i.fieldByName(QStringLiteral("ID_VrVira")).setValue(p.type(QStringLiteral("VRSTAIFI"), QStringLiteral("ID_VrVira"), QStringLiteral("04")));
        QCOMPARE(FRM022DVIFI->DBEKolProdaje->maxLength(), 12);
        QCOMPARE(FRM022DVIFI->DBENabCena->maxLength(), 15);
        QCOMPARE(i.fieldByName(QStringLiteral("Kol_nab")).EditFormat, QStringLiteral("###########0"));
        QCOMPARE(i.fieldByName(QStringLiteral("Cena_prod")).DisplayFormat, QStringLiteral("#,###,###,##0.0000"));
        // This window has no residency radio group, yet the new row still holds "R".
        QVERIFY(!FRM022DVIFI->DBRGPretDod);
        QCOMPARE(i.fieldByName(QStringLiteral("PretDod")).asString(), QStringLiteral("R"));
    }

    // Quantity 0 with a value of 5 at acquisition: exactly the two errors of the value check.
    void zeroQuantityWithAValue()
    {
        Program p;
        DataSet &t = p.open(FRM022DV41);
        fillPair(t, p.izp, p.zav);
        t.fieldByName(QStringLiteral("ID_VrVira")).setValue(p.type(QStringLiteral("VRVIRA"), QStringLiteral("ID_VrVira"), QStringLiteral("02")));
        t.fieldByName(QStringLiteral("Izdajatelj")).setValue(QStringLiteral("Delnice d.d."));
        // The acquisition quantity keeps its default 0 while its value is 5, so the value check
        // fails both ways: a zero quantity with a nonzero value, and a value above 0 with a
        // quantity below 0,0001.
        t.fieldByName(QStringLiteral("Cena_nab")).setValue(5.0);
        const QString shown = p.save(FRM022DV41);
        QCOMPARE(lines(shown), (QStringList{QStringLiteral("Če je količina pridobitve enaka 0, potem mora biti nabavna vrednost enaka 0 EUR"),
                                            QStringLiteral("Če je nabavna vrednost večja od 0 EUR, potem mora biti količina pridobitve večja "
                                                           "ali enaka 0,0001")}));
        // A refused save stores nothing.
        QCOMPARE(p.count(QStringLiteral("vir41")), 0);
    }

    void saveChecksOfEachKind_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");
        // Dates are wrapped in QVariant so they can share one map with the numbers and texts.
        auto d = [](int y, int m, int day) { return QVariant(QDate(y, m, day)); };
        // ok5900 is a VIR5900 row that passes the save; each failing case changes exactly one of
        // its fields.
        const QVariantMap ok5900{{QStringLiteral("Oznaka"), QStringLiteral("TZ12")},
                                 {QStringLiteral("Dat_nab"), d(2013, 5, 9)},
                                 {QStringLiteral("Dat_prod"), d(2013, 5, 10)},
                                 {QStringLiteral("Kol_nab"), 3.0},
                                 {QStringLiteral("Kol_prod"), 3.0},
                                 {QStringLiteral("Obresti_prod"), 12.5}};
        // with works on a copy of the map. A valid value replaces the key; an invalid QVariant
        // removes it, so that field keeps the new row's value. E.g. with(ok5900, "Dat_prod",
        // QVariant()) leaves the redemption date empty.
        auto with = [](QVariantMap m, const QString &k, const QVariant &v) {
            if (v.isValid())
                m.insert(k, v);
            else
                m.remove(k);
            return m;
        };
        // The nested calls swap the dates: acquired 10.5.2013, redeemed 9.5.2013.
        QTest::newRow("5900 acquisition after redemption")
            << QStringLiteral("VIR5900.DAT") << with(with(ok5900, QStringLiteral("Dat_nab"), d(2013, 5, 10)), QStringLiteral("Dat_prod"), d(2013, 5, 9))
            << QStringLiteral("Vrednost polja Datum pridobitve ne sme biti večja od vrednosti polja Datum odkupa.");
        // 12345678901 has eleven integer places, one more than VIR5900's limit of 10.
        QTest::newRow("5900 eleven digits") << QStringLiteral("VIR5900.DAT") << with(ok5900, QStringLiteral("Kol_nab"), 12345678901.0)
                                            << QStringLiteral("V polje Količina ob pridobitvi je dovoljeno vnesti največ 10 celih mest!");
        QTest::newRow("5900 no redemption date") << QStringLiteral("VIR5900.DAT") << with(ok5900, QStringLiteral("Dat_prod"), QVariant())
                                                 << QStringLiteral("Polje Datum odkupa ne sme biti prazno!");
        QTest::newRow("5900 negative interest") << QStringLiteral("VIR5900.DAT") << with(ok5900, QStringLiteral("Obresti_prod"), -1.0)
                                                << QStringLiteral("Vrednost polja Obresti ob odkupu mora biti večja od 0");
        QTest::newRow("5900 passes") << QStringLiteral("VIR5900.DAT") << ok5900 << QString();

        const QVariantMap okIfi{{QStringLiteral("Vrsta"), QStringLiteral("SI0031102120")},
                                {QStringLiteral("Izdajatelj"), QStringLiteral("Opcija A")},
                                {QStringLiteral("Dat_nab"), d(2010, 3, 1)},
                                {QStringLiteral("Dat_prod"), d(2013, 4, 1)},
                                {QStringLiteral("Kol_nab"), 2.0},
                                {QStringLiteral("Kol_prod"), 2.0},
                                {QStringLiteral("Cena_nab"), 10.0},
                                {QStringLiteral("Cena_prod"), 12.0}};
        // 14.7.2008 is one day before the earliest acquisition date allowed.
        QTest::newRow("IFI acquisition before 15.07.2008") << QStringLiteral("VIRIFI.DAT") << with(okIfi, QStringLiteral("Dat_nab"), d(2008, 7, 14))
                                                           << QStringLiteral("Datum pridobitve mora biti enak ali večji 15.07.2008");
        QTest::newRow("IFI no ISIN") << QStringLiteral("VIRIFI.DAT") << with(okIfi, QStringLiteral("Vrsta"), QVariant())
                                     << QStringLiteral("Polje ISIN koda, trg. koda IFI ne sme biti prazno!");
        // 1234567890123 has thirteen integer places, one more than VIRIFI's limit of 12.
        QTest::newRow("IFI thirteen digits") << QStringLiteral("VIRIFI.DAT") << with(okIfi, QStringLiteral("Kol_prod"), 1234567890123.0)
                                             << QStringLiteral("V polje Količina ob odsvojitvi je dovoljeno vnesti največ 12 celih mest!");
        QTest::newRow("IFI passes") << QStringLiteral("VIRIFI.DAT") << okIfi << QString();

        const QVariantMap ok5200{{QStringLiteral("Vrsta"), QStringLiteral("KRKG")},
                                 {QStringLiteral("Izdajatelj"), QStringLiteral("Krka d.d.")},
                                 {QStringLiteral("Dat_nab"), d(2013, 2, 1)},
                                 {QStringLiteral("Dat_prod"), d(2013, 6, 1)},
                                 {QStringLiteral("Kol_nab"), 10.0},
                                 {QStringLiteral("Kol_prod"), 10.0},
                                 {QStringLiteral("Cena_nab"), 50.0},
                                 {QStringLiteral("Cena_prod"), 60.0}};
        // 16.6.2013 is one day after the fixture's clock, and the message names that clock day,
        // 15.6.2013.
        QTest::newRow("5200 acquisition after today") << QStringLiteral("VIR5200.DAT") << with(ok5200, QStringLiteral("Dat_nab"), d(2013, 6, 16))
                                                      << QStringLiteral("Največji Datum pridobitve je lahko 15.6.2013.");
        // 31.12.2012 falls in the year before the working year 2013, so the earliest date named is
        // 01.01.2013.
        QTest::newRow("5200 disposal in another year") << QStringLiteral("VIR5200.DAT") << with(ok5200, QStringLiteral("Dat_prod"), d(2012, 12, 31))
                                                       << QStringLiteral("Najmanši Datum odsvojitve je lahko 01.01.2013");
        // The test gives every row type code 01, which requires the security's type, so removing
        // Vrsta fails the save.
        QTest::newRow("5200 security of type 01") << QStringLiteral("VIR5200.DAT") << with(ok5200, QStringLiteral("Vrsta"), QVariant())
                                                  << QStringLiteral("Polje Vrsta vred. papirja ne sme biti prazno!");
        QTest::newRow("5200 passes") << QStringLiteral("VIR5200.DAT") << ok5200 << QString();
    }
    // One save per case; the expected line is among those shown, or nothing is shown and the
    // row is kept.
    void saveChecksOfEachKind()
    {
        QFETCH(QString, file);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        Program p;
        // The entry window comes from the kind's row, and its sheet names the kind's table and
        // fields, so one body serves all three kinds.
        auto *form = static_cast<TFRM022DV41 *>(KindTable::instance().kind(file)->entry);
        DataSet &t = p.open(form);
        fillPair(t, p.izp, p.zav);
        const CapitalSheet &s = form->Kapital();
        // Every case gets code 01 from the kind's own code table, looked up through the column
        // names the sheet gives.
        t.fieldByName(s.codeField).setValue(p.type(s.codeTable, s.codeKeyColumn, QStringLiteral("01")));
        // QVariantMap iterates in key order, so the fields are set alphabetically, not in the
        // order the data rows list them.
        for (auto it = values.begin(); it != values.end(); ++it)
            t.fieldByName(it.key()).setValue(it.value());
        const QString shown = p.save(form);
        // A passing case must show nothing and leave exactly one row. A failing case must show the
        // expected line among the others and leave no row.
        if (expected.isEmpty()) {
            QCOMPARE(shown, QString());
            QCOMPARE(p.count(s.table), 1);
        } else {
            QVERIFY2(lines(shown).contains(expected), qPrintable(shown));
            QCOMPARE(p.count(s.table), 0);
        }
    }

    // The same tax number for payer and taxpayer, in each kind's wording; several rows of one
    // pair and type are all kept.
    void sameNumberAndNoDuplicateRule()
    {
        Program p;
        // This taxpayer gets 12345679, the number other slots type into the payer's edit, so the
        // payer and the taxpayer share one tax number.
        const double lastnik = p.addPerson(QStringLiteral("Z"), QStringLiteral("Lastnik"), QStringLiteral("Podjetja"), QStringLiteral("12345679"));
        DataSet &t = p.open(FRM022DV5900);
        fillPair(t, p.izp, lastnik);
        QVERIFY(lines(p.save(FRM022DV5900)).contains(QStringLiteral("Davčna številka izplačevalca in zavezanca ne sme biti ista!")));
        // The VIR5900 row is cancelled and its window hidden before the VIR5200 window opens its
        // own row.
        t.cancel();
        FRM022DV5900->hide();
        DataSet &v = p.open(FRM022DV41);
        fillPair(v, p.izp, lastnik);
        QVERIFY(lines(p.save(FRM022DV41))
                    .contains(QStringLiteral("Davčna številka zavezanca za dajanje podatkov in davčnega zavezanca ne sme biti ista!")));
        // After the refused save the row is still being edited, so the first pass reuses it. After
        // a successful save the data set is back in browse state, so the second pass opens a new
        // row. Both rows have the same pair and type 02, and both are kept.
        for (int i = 0; i < 2; ++i) {
            if (v.state() == DataSetState::Browse)
                FRM022DV41->ANovExecute();
            fillPair(v, p.izp, p.zav);
            v.fieldByName(QStringLiteral("ID_VrVira")).setValue(p.type(QStringLiteral("VRVIRA"), QStringLiteral("ID_VrVira"), QStringLiteral("02")));
            v.fieldByName(QStringLiteral("Izdajatelj")).setValue(QStringLiteral("Delež d.o.o."));
            QCOMPARE(p.save(FRM022DV41), QString());
        }
        QCOMPARE(p.count(QStringLiteral("vir41")), 2);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // The acquisition picker reaches up to the earlier of the year's end and the clock's day;
    // the disposal picker up to the year's end; neither has an earliest date.
    void pickersFollowTheClock_data()
    {
        // today is the clock's day; acquisition is the expected acquisition maximum, the earlier
        // of 31.12.2013 and today. E.g. 1.3.2014 gives 31.12.2013, and 5.11.2012 gives 5.11.2012.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("acquisition");
        QTest::newRow("within the year") << QDate(2013, 6, 15) << QDate(2013, 6, 15);
        QTest::newRow("after the year") << QDate(2014, 3, 1) << QDate(2013, 12, 31);
        QTest::newRow("before the year") << QDate(2012, 11, 5) << QDate(2012, 11, 5);
    }
    void pickersFollowTheClock()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, acquisition);
        Program p;
        // The time is set to 23:59, so the limit is the day itself whatever the hour; the
        // fixture's destructor clears this hook.
        NastaviUro([today] { return QDateTime(today, QTime(23, 59)); });
        // All three entry windows are checked alike through the shared class. Each row is
        // cancelled and its window hidden before the next window opens.
        for (TFRM022DV41 *form : {static_cast<TFRM022DV41 *>(FRM022DV41), static_cast<TFRM022DV41 *>(FRM022DV5900),
                                  static_cast<TFRM022DV41 *>(FRM022DVIFI)}) {
            DataSet &t = p.open(form);
            QCOMPARE(form->DTPDatumNabave->maximum(), acquisition);
            // The disposal picker stops at the working year's end whatever the clock says.
            QCOMPARE(form->DTPDatumProdaje->maximum(), QDate(2013, 12, 31));
            QVERIFY(!form->DTPDatumNabave->minimum().isValid());
            // a new row holds no date, and its picker shows none
            QVERIFY(!form->DTPDatumNabave->value().isValid());
            t.cancel();
            form->hide();
        }
    }

    // Leaving a quantity edit: whole numbers below 1 warn (0,4 does, 0,6 does not); too many
    // integer places show the error list at once.
    void quantityExit()
    {
        Program p;
        DataSet &t = p.open(FRM022DV41);
        t.fieldByName(QStringLiteral("ID_VrVira")).setValue(p.type(QStringLiteral("VRVIRA"), QStringLiteral("ID_VrVira"), QStringLiteral("01")));
        // The disposal quantity is set to 5 first, so leaving the acquisition quantity does not
        // also warn about a disposal quantity of 0.
        t.fieldByName(QStringLiteral("Kol_prod")).setValue(5.0);
        // The pending list is cleared, so only the warnings from the exits below are counted.
        FRM022Napake->Pocisti();
        t.fieldByName(QStringLiteral("Kol_nab")).setValue(0.6);
        FRM022DV41->DBEKolNabaveExit();
        // 0,6 leaves nothing pending, while 0,4 leaves exactly the one warning.
        QVERIFY(p.pendingLines().isEmpty());
        t.fieldByName(QStringLiteral("Kol_nab")).setValue(0.4);
        FRM022DV41->DBEKolNabaveExit();
        QCOMPARE(lines(p.pendingLines().join(QLatin1Char('\n'))), QStringList{QStringLiteral("Vrednost polja Količina nabave je manjša od 1.")});
        // 123456789 has nine integer places against VIR5200's 8. This exit shows the error list at
        // once instead of leaving it pending, so exactly one shown list is expected in p.lists.
        t.fieldByName(QStringLiteral("Kol_nab")).setValue(123456789.0);
        p.expectErrorList();
        FRM022DV41->DBEKolNabaveExit();
        QCOMPARE(p.lists.size(), 1);
        QVERIFY(p.lists.value(0).contains(QStringLiteral("V polje Količina ob pridobitvi je dovoljeno vnesti največ 8 celih mest!")));
    }

    // "00000000" typed as the taxpayer's number is refused as the payer's rule refuses it; a
    // picked date goes into its column; the grid of the pair shows the pair's rows in VIR5200
    // and VIRIFI, and VIR5900 has none.
    void typedTaxpayerPickerAndGrid()
    {
        Program p;
        // A person with 00000000 exists, so the refusal below comes from the number rule, not from
        // a missing person.
        p.addPerson(QStringLiteral("Z"), QStringLiteral("John"), QStringLiteral("Smith"), QStringLiteral("00000000"));
        // One VIR5200 row of the main pair gives the pair's grid something to show.
        p.addRow(QStringLiteral("vir41"), {{QStringLiteral("ID_Vir41"), 1}, {QStringLiteral("LL"), QStringLiteral("2013")},
                                           {QStringLiteral("ID_POsebe"), p.izp}, {QStringLiteral("ID_Zavezanec"), p.zav},
                                           {QStringLiteral("ID_VrVira"), 1}, {QStringLiteral("Izdajatelj"), QStringLiteral("Krka d.d.")}});
        int opened = 0;
        // The handler is registered again for each window before ShowRecord(true, ...) shows it
        // modally. Cancelling and hiding the window inside the handler closes it, so the loop goes
        // on to the next one.
        for (TFRM022DV41 *form : {static_cast<TFRM022DV41 *>(FRM022DV41), static_cast<TFRM022DV41 *>(FRM022DV5900)}) {
            test::onModal(p.env.dialogs, [&](QDialog *) {
                ++opened;
                p.expectErrorList();
                // Typing 00000000 and leaving the edit shows exactly one error list and leaves the
                // taxpayer's key empty.
                typeAndLeave(form->EditZavDS, QStringLiteral("00000000"));
                QCOMPARE(p.lists.size(), 1);
                QVERIFY(form->DM().TVdh.fieldByName(QStringLiteral("ID_Zavezanec")).isNull());
                p.lists.clear();

                // The two typed numbers pick the main pair. The pair's grid shows only in the
                // VIR5200 window, where the query finds the one row added above.
                typeAndLeave(form->EditIzpDs, QStringLiteral("12345679"));
                typeAndLeave(form->EditZavDS, QStringLiteral("76543218"));
                QCOMPARE(form->DBGrid1->isVisible(), form == FRM022DV41);
                if (form == FRM022DV41)
                    QCOMPARE(DM022V41->QVsiViri.recordCount(), 1);

                // The picker is focused before its date is set, and the date it takes reaches the
                // row's Dat_prod.
                form->DTPDatumProdaje->setFocus();
                form->DTPDatumProdaje->setDate(QDate(2013, 4, 2));
                QCOMPARE(form->DM().TVdh.fieldByName(QStringLiteral("Dat_prod")).asDate(), QDate(2013, 4, 2));
                form->DM().TVdh.cancel();
                form->hide();
            });
            form->ShowRecord(true, 0, 0);
        }
        // Both windows were shown and handled, one each.
        QCOMPARE(opened, 2);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // The review list of each kind: its rows under the criterion, the three sort orders, the
    // visible columns in their order (the column of the sort order first), and delete by key.
    void reviewList_data()
    {
        // first holds the leading visible column titles in display order; only that many are
        // compared.
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("VIR5200") << QStringLiteral("Pregledpodatkovvira411Click") << QStringLiteral("VIR5200.DAT")
                                 << QStringList{QStringLiteral("Zavezanec za dajanje podatkov *"), QStringLiteral("Davčni zavezanec *"),
                                                QStringLiteral("Vrsta kapitala *"), QStringLiteral("Vrsta vr. papirja")};
        QTest::newRow("VIR5900") << QStringLiteral(
            "PregledVIR5900DATpodatkovzaobrestidoseeneobodsvojitvialiodkupuoziromaunovitvidiskontiranegadolnikegavrednostnegapapirja1Click")
                                 << QStringLiteral("VIR5900.DAT")
                                 << QStringList{QStringLiteral("Zavezanec za dajanje podatkov *"), QStringLiteral("Davčni zavezanec *"),
                                                QStringLiteral("Vrsta kapitala *"), QStringLiteral("Oznaka vr. papirja")};
        QTest::newRow("VIRIFI") << QStringLiteral("PregledVIRIFIClick") << QStringLiteral("VIRIFI.DAT")
                                << QStringList{QStringLiteral("Zavezanec za dajanje podatkov *"), QStringLiteral("ID_VirIFI"),
                                               QStringLiteral("Davčni zavezanec *"), QStringLiteral("Vrsta kapitala *")};
    }
    void reviewList()
    {
        QFETCH(QString, handler);
        QFETCH(QString, file);
        QFETCH(QStringList, first);
        Program p;
        auto *form = static_cast<TFRM022DV41 *>(KindTable::instance().kind(file)->entry);
        const CapitalSheet &s = form->Kapital();
        // Two 2013 rows are added, one per taxpayer, each using its taxpayer's key as the row key
        // so the two keys differ. The 2012 row with key 9 lies outside the criterion's year.
        for (const double zav : {p.zav, p.zav2}) {
            QVariantMap row{{s.keyField, zav}, {QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), p.izp},
                            {QStringLiteral("ID_Zavezanec"), zav}, {s.codeField, 1}, {QStringLiteral("Kol_prod"), 1.0}};
            p.addRow(s.table, row);
        }
        p.addRow(s.table, {{s.keyField, 9}, {QStringLiteral("LL"), QStringLiteral("2012")}, {QStringLiteral("ID_POsebe"), p.izp},
                           {QStringLiteral("ID_Zavezanec"), p.zav}, {s.codeField, 1}});
        auto *list = static_cast<TFRM000Sxxx *>(KindTable::instance().kind(file)->list);
        QStringList titles, sorts;
        int rows = -1, after = -1;
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(list));
            QCOMPARE(d->windowTitle(), s.listCaption);
            // Sections are walked in visual order and mapped to logical indices, so columns count
            // where the user sees them and hidden ones are skipped.
            QHeaderView *h = list->DBGTabela->horizontalHeader();
            for (int v = 0; v < h->count(); ++v)
                if (!h->isSectionHidden(h->logicalIndex(v)))
                    titles << list->DBGTabela->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
            for (int i = 0; i < list->CBUredi->count(); ++i)
                sorts << list->CBUredi->itemText(i);
            rows = list->DBGTabela->model()->rowCount();
            screenshot(list, qPrintable(s.kind + QStringLiteral("-seznam")));
            // Yes is queued for the delete's question before AZbrisiExecute runs; the list then
            // holds one row.
            p.env.dialogs.answer(Button::Yes);
            list->AZbrisiExecute();
            after = list->DBGTabela->model()->rowCount();
            QTest::mouseClick(list->BBZapri, Qt::LeftButton);
        });
        // The command shows the list modally, which runs the handler above.
        p.command(handler);
        QCOMPARE(titles.mid(0, first.size()), first);
        QCOMPARE(sorts, (QStringList{QStringLiteral("Zavezanec za dajanje podatkov"), QStringLiteral("Davčni zavezanec"), QStringLiteral("Vrsta kapitala")}));
        QCOMPARE(rows, 2);
        QCOMPARE(after, 1);
        // Two rows remain in the table: the other 2013 row and the 2012 row.
        QCOMPARE(p.count(s.table), 2);
    }

    // Typed top to bottom, the acquisition quantity 15 before the disposal quantity 15: the
    // save asks nothing, though leaving the first quantity warned of the second while it was
    // still 0; so too when the second is saved with Ctrl+S before it is left. A row whose
    // disposal quantity stays 0 is still warned of at its save.
    void quantitiesTypedInTheirOrder_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("file");
        QTest::newRow("VIR5200") << QStringLiteral("Vnospodatkov2Click") << QStringLiteral("VIR5200.DAT");
        QTest::newRow("VIRIFI") << QStringLiteral("VnosVIRIFIClick") << QStringLiteral("VIRIFI.DAT");
    }
    void quantitiesTypedInTheirOrder()
    {
        QFETCH(QString, handler);
        QFETCH(QString, file);
        Program p;
        auto *form = static_cast<TFRM022DV41 *>(KindTable::instance().kind(file)->entry);
        const CapitalSheet &s = form->Kapital();
        QString warned;
        // One modal run enters three rows, each started with BBNov after the first. The recorded
        // warning is checked after the command returns.
        test::onModal(p.env.dialogs, [&](QDialog *) {
            // the row down to the acquisition value; the disposal quantity is still 0 here,
            // and leaving the acquisition quantity left its warning in the list
            auto head = [&] {
                choose(form->DBComboVirDoh, QStringLiteral("01"));
                typeAndLeave(form->DBEVrstaVrPapirja, QStringLiteral("SI0031102120"));
                typeAndLeave(form->DBENazivIzd, QStringLiteral("Krka d.d."));
                typeAndLeave(form->DBEDatumNabave, QStringLiteral("1.2.2013"));
                typeAndLeave(form->DBEKolNabave, QStringLiteral("15"));
                typeAndLeave(form->DBENabCena, QStringLiteral("50"));
                // This check shows the warning left pending when the acquisition quantity was left
                // while the disposal quantity was still 0.
                QVERIFY(FRM022Napake->Besedilo().contains(QStringLiteral("Količina prodaje je manjša od 1.")));
                typeAndLeave(form->DBEDatumProdaje, QStringLiteral("3.6.2013"));
            };
            typeAndLeave(form->EditIzpDs, QStringLiteral("12345679"));
            typeAndLeave(form->EditZavDS, QStringLiteral("76543218"));
            head();
            typeAndLeave(form->DBEProdCena, QStringLiteral("60"));
            typeAndLeave(form->DBEKolProdaje, QStringLiteral("15"));
            // First row: the disposal quantity 15 was typed and left, so the save stores the row
            // and afterward the error list holds nothing.
            QTest::mouseClick(form->BBShrani, Qt::LeftButton);
            QCOMPARE(p.count(s.table), 1);
            QCOMPARE(FRM022Napake->Besedilo(), QString());

            QTest::mouseClick(form->BBNov, Qt::LeftButton);
            head();
            typeAndLeave(form->DBEProdCena, QStringLiteral("60"));
            // Second row: the value is typed but the edit is not left, then Ctrl+S saves from
            // inside it; the typed 15 still reaches the stored row.
            test::type(form->DBEKolProdaje, QStringLiteral("15"));
            QTest::keyClick(form->DBEKolProdaje, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(p.count(s.table), 2);

            // Third row: the disposal quantity stays 0, so the save is refused. Its list is
            // recorded by the handler below and answered with 2.
            QTest::mouseClick(form->BBNov, Qt::LeftButton);
            head();
            p.env.dialogs.onDialog([&warned](QDialog *d) {
                warned = d == FRM022Napake ? FRM022Napake->Besedilo() : QStringLiteral("(another window)");
                return 2;
            });
            QTest::mouseClick(form->BBShrani, Qt::LeftButton);
            QCOMPARE(p.count(s.table), 2);
            // Yes is queued for the question asked on closing with an unsaved row, so the third
            // row is dropped.
            p.env.dialogs.answer(Button::Yes);   // "Ali želite preklicati vnešene podatke? "
            QTest::mouseClick(form->BBZapri, Qt::LeftButton);
        });
        p.command(handler);
        QVERIFY2(lines(warned).contains(QStringLiteral("Vrednost polja Količina prodaje je manjša od 1.")), qPrintable(warned));
        // Both stored rows hold 15 in each quantity; the refused third row is absent.
        QSqlQuery q = execSql(p.db(), QStringLiteral("SELECT Kol_nab, Kol_prod FROM %1").arg(s.table));
        for (int row = 0; row < 2; ++row) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toDouble(), 15.0);
            QCOMPARE(q.value(1).toDouble(), 15.0);
        }
        // Any dialog nobody handled is counted, and its texts are listed on failure.
        QVERIFY2(p.env.dialogs.unexpected == 0, qPrintable(p.env.dialogs.texts().join(QLatin1Char('|'))));
    }

    // VIR5200, VIR5900 and VIRIFI: a row typed into the real entry window from the main
    // window's command, saved, and the next row keeping the pair.
    void enterThroughTheForm_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("file");
        QTest::newRow("VIR5200") << QStringLiteral("Vnospodatkov2Click") << QStringLiteral("VIR5200.DAT");
        QTest::newRow("VIR5900") << QStringLiteral(
            "VnosVIR5900DATpodatkovzaobrestidoseeneobodsvojitvialiodkupuoziromaunovitvidiskontiranegadolnikegavrednostnegapapirja1Click")
                                 << QStringLiteral("VIR5900.DAT");
        QTest::newRow("VIRIFI") << QStringLiteral("VnosVIRIFIClick") << QStringLiteral("VIRIFI.DAT");
    }
    void enterThroughTheForm()
    {
        QFETCH(QString, handler);
        QFETCH(QString, file);
        Program p;
        auto *form = static_cast<TFRM022DV41 *>(KindTable::instance().kind(file)->entry);
        const CapitalSheet &s = form->Kapital();
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            // The command shows the entry window modally; its caption and the disposal panel's
            // title come from the kind's sheet.
            QCOMPARE(d, static_cast<QDialog *>(form));
            QCOMPARE(d->windowTitle(), s.entryCaption);
            QCOMPARE(form->PProdaja->title(), s.disposalPanel);
            typeAndLeave(form->EditIzpDs, QStringLiteral("12345679"));
            typeAndLeave(form->EditZavDS, QStringLiteral("76543218"));
            // The number 76543218 picks the taxpayer shown as "Novak Janez".
            QCOMPARE(form->DBComboZavezanec->currentText(), QStringLiteral("Novak Janez"));
            choose(form->DBComboVirDoh, QStringLiteral("01"));
            typeAndLeave(form->DBEVrstaVrPapirja, QStringLiteral("SI0031102120"));
            // A kind's window may lack the issuer's edit or the acquisition value edit, so these
            // are typed only when the pointer is set.
            if (form->DBENazivIzd)
                typeAndLeave(form->DBENazivIzd, QStringLiteral("Krka d.d."));
            typeAndLeave(form->DBEDatumNabave, QStringLiteral("1.2.2013"));
            // A date typed as day.month.year reaches the picker as 1.2.2013.
            QCOMPARE(form->DTPDatumNabave->value(), QDate(2013, 2, 1));
            typeAndLeave(form->DBEKolNabave, QStringLiteral("10"));
            if (form->DBENabCena)
                typeAndLeave(form->DBENabCena, QStringLiteral("50,25"));
            typeAndLeave(form->DBEDatumProdaje, QStringLiteral("3.6.2013"));
            typeAndLeave(form->DBEKolProdaje, QStringLiteral("10"));
            // A value with a decimal comma is stored as 1060.5, as the query below checks.
            typeAndLeave(form->DBEProdCena, QStringLiteral("1060,5"));
            screenshot(form, qPrintable(s.kind));
            // Leaving the acquisition quantity while the disposal one was still 0 warned of the
            // latter; the save finds its warnings in what it saves, so it asks nothing.
            QTest::mouseClick(form->BBShrani, Qt::LeftButton);
            // The first save stores one row and asks nothing.
            QCOMPARE(p.count(s.table), 1);
            // The new row keeps the pair's typed numbers in both edits.
            QTest::mouseClick(form->BBNov, Qt::LeftButton);
            QCOMPARE(form->EditIzpDs->text(), QStringLiteral("12345679"));
            QCOMPARE(form->EditZavDS->text(), QStringLiteral("76543218"));
            QTest::mouseClick(form->BBZapri, Qt::LeftButton);
        });
        p.command(handler);
        QCOMPARE(p.count(s.table), 1);
        // The disposal value and residence columns differ per kind, so their names come from the
        // sheet. The dates come back as ISO text, and residence keeps the default "R".
        QSqlQuery q = execSql(p.db(), QStringLiteral("SELECT LL, Dat_nab, Kol_nab, Dat_prod, Kol_prod, %1, %2 FROM %3")
                                          .arg(s.disposalValueField, s.residenceField, s.table));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2013"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2013-02-01"));
        QCOMPARE(q.value(2).toDouble(), 10.0);
        QCOMPARE(q.value(3).toString(), QStringLiteral("2013-06-03"));
        QCOMPARE(q.value(4).toDouble(), 10.0);
        QCOMPARE(q.value(5).toDouble(), 1060.5);
        QCOMPARE(q.value(6).toString(), QStringLiteral("R"));
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // A whole-number quantity with a decimal comma is refused as one with a point is: the
    // message, the typed text kept for correction, the field and the saved row left as they were.
    void quantityWithDecimalsIsRefused_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("typed");
        const QString v5900 = QStringLiteral(
            "VnosVIR5900DATpodatkovzaobrestidoseeneobodsvojitvialiodkupuoziromaunovitvidiskontiranegadolnikegavrednostnegapapirja1Click");
        QTest::newRow("VIR5900 comma") << v5900 << QStringLiteral("VIR5900.DAT") << QStringLiteral("98,5");
        QTest::newRow("VIR5900 point") << v5900 << QStringLiteral("VIR5900.DAT") << QStringLiteral("99.5");
        QTest::newRow("VIRIFI comma") << QStringLiteral("VnosVIRIFIClick") << QStringLiteral("VIRIFI.DAT") << QStringLiteral("98,5");
        QTest::newRow("VIRIFI point") << QStringLiteral("VnosVIRIFIClick") << QStringLiteral("VIRIFI.DAT") << QStringLiteral("99.5");
    }
    void quantityWithDecimalsIsRefused()
    {
        QFETCH(QString, handler);
        QFETCH(QString, file);
        QFETCH(QString, typed);
        Program p;
        TAppl appl(nullptr);
        appl.install();   // a refused value is shown as the running program shows it
        // The guard clears the exception handler when the slot ends, including when a QCOMPARE
        // returns early.
        const auto noHandler = qScopeGuard([] { setExceptionHandler({}); });
        auto *form = static_cast<TFRM022DV41 *>(KindTable::instance().kind(file)->entry);
        const CapitalSheet &s = form->Kapital();
        QString shown, stored;
        test::onModal(p.env.dialogs, [&](QDialog *) {
            typeAndLeave(form->EditIzpDs, QStringLiteral("12345679"));
            typeAndLeave(form->EditZavDS, QStringLiteral("76543218"));
            choose(form->DBComboVirDoh, QStringLiteral("01"));
            typeAndLeave(form->DBEVrstaVrPapirja, QStringLiteral("SI0031102120"));
            if (form->DBENazivIzd)
                typeAndLeave(form->DBENazivIzd, QStringLiteral("Krka d.d."));
            typeAndLeave(form->DBEDatumNabave, QStringLiteral("1.2.2013"));
            typeAndLeave(form->DBEKolNabave, QStringLiteral("10"));
            if (form->DBENabCena)
                typeAndLeave(form->DBENabCena, QStringLiteral("50"));
            typeAndLeave(form->DBEDatumProdaje, QStringLiteral("3.6.2013"));
            typeAndLeave(form->DBEProdCena, QStringLiteral("60"));
            typeAndLeave(form->DBEKolProdaje, QStringLiteral("10"));
            // The row up to a valid disposal quantity of 10 asks nothing.
            QCOMPARE(p.env.dialogs.texts(), QStringList());
            // Ok is queued before the bad value is typed so the refusal's message is answered; the
            // first recorded text must be "Neustrezna vrednost polja! ".
            p.env.dialogs.answer(Button::Ok);
            typeAndLeave(form->DBEKolProdaje, typed);
            // After the refusal the edit still shows the typed text, while the field keeps 10.
            shown = form->DBEKolProdaje->text();
            stored = form->DM().TVdh.fieldByName(QStringLiteral("Kol_prod")).asString();
            p.env.dialogs.answer(Button::Ok);
            // Yes answers the question asked on closing, so the row is never saved and the table
            // stays empty.
            p.env.dialogs.answer(Button::Yes);   // "Ali želite preklicati vnešene podatke? "
            QTest::mouseClick(form->BBZapri, Qt::LeftButton);
        });
        p.command(handler);
        QCOMPARE(p.env.dialogs.texts().value(0), QStringLiteral("Neustrezna vrednost polja! "));
        QCOMPARE(shown, typed);
        QCOMPARE(stored, QStringLiteral("10"));
        QCOMPARE(p.count(s.table), 0);
    }

    // VIR5900's security mark is a text of 20 whose edit holds 12: eighteen characters typed
    // into the window keep their first 12, in the row that opened the window and in the next
    // one, so the row and the delivery file's field say the same.
    void securityMarkKeepsTheWindowsLimit()
    {
        Program p;
        // Eighteen characters are typed; kept is their first 12, which is all the edit admits.
        const QString typed = QStringLiteral("SI0031102120ABCDEF");
        const QString kept = typed.left(12);
        auto *form = FRM022DV5900;
        QStringList shown;
        test::onModal(p.env.dialogs, [&](QDialog *) {
            // row types a whole row and saves it. It runs once for the row that opened the window
            // and again after BBNov.
            auto row = [&] {
                typeAndLeave(form->EditIzpDs, QStringLiteral("12345679"));
                typeAndLeave(form->EditZavDS, QStringLiteral("76543218"));
                choose(form->DBComboVirDoh, QStringLiteral("01"));
                typeAndLeave(form->DBEVrstaVrPapirja, typed);
                shown << form->DBEVrstaVrPapirja->text();
                typeAndLeave(form->DBEDatumNabave, QStringLiteral("1.2.2013"));
                typeAndLeave(form->DBEKolNabave, QStringLiteral("10"));
                typeAndLeave(form->DBEDatumProdaje, QStringLiteral("3.6.2013"));
                typeAndLeave(form->DBEKolProdaje, QStringLiteral("10"));
                typeAndLeave(form->DBEProdCena, QStringLiteral("60,5"));
                QTest::mouseClick(form->BBShrani, Qt::LeftButton);
            };
            row();
            QTest::mouseClick(form->BBNov, Qt::LeftButton);
            row();
            QTest::mouseClick(form->BBZapri, Qt::LeftButton);
        });
        p.command(QStringLiteral(
            "VnosVIR5900DATpodatkovzaobrestidoseeneobodsvojitvialiodkupuoziromaunovitvidiskontiranegadolnikegavrednostnegapapirja1Click"));
        QCOMPARE(shown, (QStringList{kept, kept}));
        // Read in key order, both rows hold only the 12 kept characters, and !q.next() below rules
        // out a third row.
        QSqlQuery q = execSql(p.db(), QStringLiteral("SELECT Oznaka FROM vir5900 ORDER BY ID_Vir5900"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), kept);
        }
        QVERIFY(!q.next());
        const QString file = QDir(p.env.root()).filePath(QStringLiteral("VIR5900.DAT"));
        QObject owner;
        // The writers are created with owner as their parent. The VIR5900 writer puts the 2013
        // rows into VIR5900.DAT in the test root, three lines in all: the two rows and the payer's
        // total.
        UstvariPisce(&owner);
        QCOMPARE(test::writeWithCriterion(*Pisec(QStringLiteral("VIR5900.DAT")), {QStringLiteral("WHERE vir5900.LL='2013'")}, file), 3);   // and the payer's total
        QFile out(file);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // In each of the first two lines, zero-based bytes 65 to 68 hold "5900" and bytes 71 to 82
        // hold the mark, the same 12 characters the row holds.
        for (int i = 0; i < 2; ++i) {
            const QByteArray line = out.readLine();
            QCOMPARE(line.mid(65, 4), QByteArray("5900"));
            QCOMPARE(line.mid(71, 12), kept.toLatin1());
        }
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }
};

KQZ_TEST_MAIN(TestKapital)
#include "tst_kapital.moc"
