// VIRVDC.DAT on the income-kind family: one family member's spans of months may not overlap,
// whatever the kind of dependant; the months' order; the member is neither the taxpayer nor the
// payer; the taxpayers without a tax number are not offered; a row typed into the real entry
// window from the main window's command.

#include "D022vvdc.h"
#include "F000Sxxx.h"
#include "F022DVvdc.h"
#include "F022Kvvdc.h"
#include "F022Napake.h"
#include "F022SVvdc.h"
#include "F022XMni.h"
#include "U022Viri.h"
#include "U022Vrste.h"
#include "database.h"
#include "dbwidgets.h"
#include "kindfixture.h"
#include "../framework/testwindows.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace kqz;

namespace {

const QString kNapaka = QStringLiteral("NAPAKA: ");
const QString kPrekrivanje = QStringLiteral("Za zavezanca in vzdrževanega družinskega člana znotraj tega obdobja že obstaja zapis! ");
const QString kClan = QStringLiteral("10000003");

struct VdcFixture : test::KindFixture {
    VdcFixture() : KindFixture(Start::MainWindow, QStringLiteral("VIRVDC.DAT"))
    {
        form = FRM022DVvdc;
        izp = addPerson(test::Person::Podjetje);
        zav = addPerson(test::Person::Novak);
        tujec = addPerson(test::Person::Tujec);
    }
    // The member's row as the user fills it (the tax-number boxes as the data module fills them).
    void fill(const QVariant &clan, const QString &od, const QString &dO, const QString &sifra = QStringLiteral("A1"))
    {
        // fill sets only the form's fields, by name through f(). The payer and taxpayer are always
        // izp and zav, so a test varies only the member, the months and the kind.
        f("ID_POsebe").setValue(izp);
        f("ID_Zavezanec").setValue(zav);
        // The kind is given by its short code and turned into its stored id by code(), so "A1"
        // here and "A1" in stored() give the same value.
        f("ID_VrstaVdc").setValue(code(sifra));
        f("ID_Clana").setValue(clan);
        f("Ime_Clana").setValue(QStringLiteral("Ana"));
        f("Priimek_Clana").setValue(QStringLiteral("Novak"));
        f("Od_MM").setValue(od);
        f("Do_MM").setValue(dO);
    }
    // Writes a row straight into VirVdc without the form and its checks, so a test has an existing
    // span to meet. The year defaults to 2013, the year typedRow finds on a row saved through the
    // form; a different leto gives a row in another year.
    void stored(const QString &od, const QString &dO, const QString &sifra = QStringLiteral("A1"), const QString &leto = QStringLiteral("2013"))
    {
        addRow(QStringLiteral("VirVdc"), {{QStringLiteral("LL"), leto},
                                          {QStringLiteral("ID_POsebe"), izp},
                                          {QStringLiteral("ID_Zavezanec"), zav},
                                          {QStringLiteral("ID_Clana"), kClan.toDouble()},
                                          {QStringLiteral("Ime_Clana"), QStringLiteral("Ana")},
                                          {QStringLiteral("Priimek_Clana"), QStringLiteral("Novak")},
                                          {QStringLiteral("Od_MM"), od},
                                          {QStringLiteral("Do_MM"), dO},
                                          {QStringLiteral("ID_VrstaVdc"), code(sifra)}});
    }

    // Set in the constructor from FRM022DVvdc; every test reaches the entry window through this
    // pointer.
    TFRM022DVvdc *form = nullptr;
    double izp = 0, zav = 0, tujec = 0;
};

} // namespace

class TestVvdc : public QObject {
    Q_OBJECT

private slots:
    // A member has months 03 to 06: a span that holds its first month, lies within it or holds
    // its last month is refused with OK only, also for another kind of dependant; a span beside
    // it, another member, another year and another payer's row are no overlap.
    void overlaps_data()
    {
        // Each row is a new span od..dO of kind sifra for member clan, saved against one stored A1
        // row 03..06 in year storedLeto; refused says whether the overlap message must appear.
        QTest::addColumn<QString>("od");
        QTest::addColumn<QString>("dO");
        QTest::addColumn<QString>("sifra");
        QTest::addColumn<QString>("clan");
        QTest::addColumn<QString>("storedLeto");
        QTest::addColumn<bool>("refused");
        QTest::newRow("05-08") << "05" << "08" << "A1" << kClan << "2013" << true;
        QTest::newRow("01-12") << "01" << "12" << "A1" << kClan << "2013" << true;
        QTest::newRow("06-06") << "06" << "06" << "A1" << kClan << "2013" << true;
        // Shares only month 03 with the stored 03..06, and that one shared month is enough to
        // refuse; 01-02 below ends at 02 and is accepted.
        QTest::newRow("01-03") << "01" << "03" << "A1" << kClan << "2013" << true;
        QTest::newRow("04-05 within") << "04" << "05" << "A1" << kClan << "2013" << true;
        // The kind differs from the stored row's A1 yet the span is refused, so the check ignores
        // the kind of dependant.
        QTest::newRow("05-08 another kind") << "05" << "08" << "C" << kClan << "2013" << true;
        QTest::newRow("07-09") << "07" << "09" << "A1" << kClan << "2013" << false;
        QTest::newRow("01-02") << "01" << "02" << "A1" << kClan << "2013" << false;
        QTest::newRow("another member") << "05" << "08" << "A1" << "10000011" << "2013" << false;
        QTest::newRow("another year") << "05" << "08" << "A1" << kClan << "2012" << false;
    }
    void overlaps()
    {
        QFETCH(QString, od);
        QFETCH(QString, dO);
        QFETCH(QString, sifra);
        QFETCH(QString, clan);
        QFETCH(QString, storedLeto);
        QFETCH(bool, refused);
        VdcFixture x;
        // The stored span is always 03..06 of kind A1; only its year changes, which the "another
        // year" row needs.
        x.stored(QStringLiteral("03"), QStringLiteral("06"), QStringLiteral("A1"), storedLeto);
        x.open();
        x.fill(clan.toDouble(), od, dO, sifra);
        // The OK answer is queued before save because the refusal is a message shown during the
        // save.
        if (refused)
            x.env.dialogs.answer(Button::Ok);
        x.save();
        QCOMPARE(x.env.dialogs.texts(), refused ? QStringList{kPrekrivanje} : QStringList());
        if (refused) {
            // The refusal offers OK alone, with no choice to save anyway.
            QCOMPARE(x.env.dialogs.messages.first().buttons, QList<Button>{Button::Ok});
            // After a refusal the table stays in Insert, so the typed row is kept for correction
            // and nothing is posted.
            QCOMPARE(x.t().state(), DataSetState::Insert);
        }
        // One row means only the stored one; two means the new row was posted beside it.
        QCOMPARE(x.rows(), refused ? 1 : 2);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // A stored row saved again does not meet itself; changed to overlap another of the member's
    // rows it is refused.
    void resavedRow()
    {
        VdcFixture x;
        x.stored(QStringLiteral("03"), QStringLiteral("06"));
        x.stored(QStringLiteral("08"), QStringLiteral("10"));
        // The id of the 03..06 row, found by its first month, is needed to load it into the form
        // and to read it back after each save.
        const double first = selectValue(x.db(), QStringLiteral("SELECT ID_VirVdc FROM VirVdc WHERE Od_MM = '03'")).toDouble();
        x.form->ShowRecord(false, 1, first);
        QCOMPARE(x.f("Od_MM").asString(), QStringLiteral("03"));
        x.t().edit();
        // 03..07 still ends before the other row's 08, so the save must pass. A check that did not
        // leave out the row's own id would meet the row's old 03..06 and refuse.
        x.f("Do_MM").setValue(QStringLiteral("07"));
        x.save();
        QCOMPARE(x.env.dialogs.texts(), QStringList());
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT Do_MM FROM VirVdc WHERE ID_VirVdc = ?"), {first}).toString(), QStringLiteral("07"));
        x.t().edit();
        // 03..08 now shares month 08 with the second row, so this save is refused.
        x.f("Do_MM").setValue(QStringLiteral("08"));
        x.env.dialogs.answer(Button::Ok);
        x.save();
        QCOMPARE(x.env.dialogs.texts(), QStringList{kPrekrivanje});
        // The refused save leaves the stored value at 07 from the save before.
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT Do_MM FROM VirVdc WHERE ID_VirVdc = ?"), {first}).toString(), QStringLiteral("07"));
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // The save's checks in their order: the member against the taxpayer and the payer, the
    // required fields, the months' order.
    void saveChecks_data()
    {
        QTest::addColumn<QVariant>("clan");
        QTest::addColumn<QString>("od");
        QTest::addColumn<QString>("dO");
        QTest::addColumn<QStringList>("lines");
        // Each case gives every line of the single error list in its order. Equal months, as in
        // 04-04, pass, while 05-04 and 12-01 fail because the first month is larger.
        QTest::newRow("05-04") << QVariant(kClan.toDouble()) << "05" << "04" << QStringList{kNapaka + QStringLiteral("Od mesec ne sme biti večji od Do mesec")};
        QTest::newRow("04-04") << QVariant(kClan.toDouble()) << "04" << "04" << QStringList();
        QTest::newRow("12-01") << QVariant(kClan.toDouble()) << "12" << "01" << QStringList{kNapaka + QStringLiteral("Od mesec ne sme biti večji od Do mesec")};
        QTest::newRow("the taxpayer") << QVariant(76543218.0) << "01" << "12"
                                      << QStringList{kNapaka + QStringLiteral("Davčna številka vzdrževanega družinskega člana ne sme biti enaka davčni številki zavezanca")};
        QTest::newRow("the payer")
            << QVariant(12345679.0) << "01" << "12"
            << QStringList{kNapaka + QStringLiteral("Davčna številka vzdrževanega družinskega člana ne sme biti enaka davčni številki zavezanca za dajanje podatkov")};
        QTest::newRow("no member") << QVariant() << "01" << "12" << QStringList{kNapaka + QStringLiteral("Polje Dav. št. VDČ ne sme biti prazno!")};
        // Both empty months are reported together, one line each, so the required-field check
        // collects every empty field before it shows the list.
        QTest::newRow("no months") << QVariant(kClan.toDouble()) << "" << ""
                                   << QStringList{kNapaka + QStringLiteral("Polje Od ne sme biti prazno!"), kNapaka + QStringLiteral("Polje Do ne sme biti prazno!")};
        QTest::newRow("wrong check digit") << QVariant(10000004.0) << "01" << "12" << QStringList{kNapaka + QStringLiteral("Nepravilna davčna številka!")};
    }
    void saveChecks()
    {
        QFETCH(QVariant, clan);
        QFETCH(QString, od);
        QFETCH(QString, dO);
        QFETCH(QStringList, lines);
        VdcFixture x;
        x.open();
        x.fill(clan, od, dO);
        x.form->OsveziDavSt();
        // The list's answer is queued only when an error is expected. The list arrives as one text
        // whose lines are split on '\n' below.
        if (!lines.isEmpty())
            x.expectErrorList(2);
        x.save();
        QCOMPARE(x.lists.size(), lines.isEmpty() ? 0 : 1);
        if (!lines.isEmpty())
            QCOMPARE(x.lists.first().split(QLatin1Char('\n')), lines);
        // A listed error always leaves the table empty; a clean save posts one row.
        QCOMPARE(x.rows(), lines.isEmpty() ? 1 : 0);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // The taxpayer "00000000" is not offered, and typing it is refused as an invalid number; a
    // member's number with a wrong check digit is reported on leaving its box, which gets the
    // focus back.
    void typedNumbers()
    {
        VdcFixture x;
        // The window is shown and made active before typing, so focus and the key events act as
        // they do for a user.
        x.form->show();
        x.open();
        QVERIFY(test::activate(x.form));
        QComboBox *zavezanci = x.form->DBComboZavezanec;
        QStringList offered;
        for (int i = 0; i < zavezanci->count(); ++i)
            offered << zavezanci->itemText(i);
        QVERIFY(offered.contains(QStringLiteral("Novak Janez")));
        // The offered names are joined so one contains() tests every entry at once.
        QVERIFY(!offered.join(QLatin1Char('|')).contains(QStringLiteral("Smith")));

        x.expectErrorList(2);
        test::typeAndLeave(x.form->EditZavDS, QStringLiteral("00000000"));
        QCOMPARE(x.lists, QStringList{kNapaka + QStringLiteral("Nepravilna davčna številka!")});
        // After the refused number the taxpayer field stays null.
        QVERIFY(x.f("ID_Zavezanec").isNull());

        x.lists.clear();
        x.expectErrorList(2);
        test::typeAndLeave(x.form->DBEdit2, QStringLiteral("10000004"));
        QCOMPARE(x.lists, QStringList{kNapaka + QStringLiteral("Nepravilna davčna številka!")});
        // QTRY_VERIFY polls, because the focus comes back to the box only after the error list is
        // answered.
        QTRY_VERIFY(x.form->DBEdit2->hasFocus());
        x.lists.clear();
        test::typeAndLeave(x.form->DBEdit2, kClan);
        // Tabbing out of the next box after a valid member number shows no list, so the
        // check-digit error on the first number does not stay behind.
        test::typeAndLeave(x.form->DBEdit3, QStringLiteral("Ana"));
        QCOMPARE(x.lists, QStringList());
        QCOMPARE(x.f("ID_Clana").asFloat(), kClan.toDouble());
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // The kind's criterion: the kind of dependant narrows the list.
    void criterion()
    {
        VdcFixture x;
        x.stored(QStringLiteral("03"), QStringLiteral("06"), QStringLiteral("C"));
        TFRM022Kvvdc *k = FRM022Kvvdc;
        // After PocistiKriterij the only condition is the year; a kind that is set adds a second
        // condition, read below as value(1).
        k->PocistiKriterij();
        QCOMPARE(k->Conditions, QStringList{QStringLiteral("WHERE VIR.LL='2013'")});
        int listed = -1;
        // Opens the list through the kind's list window with criterion k. The scripted dialog
        // shows itself, refreshes through AOsvezi, records how many rows the grid holds and closes
        // with result 2.
        auto list = [&] {
            x.env.dialogs.onDialog([&](QDialog *d) {
                auto *l = qobject_cast<TFRM000Sxxx *>(d);
                l->show();
                l->AOsvezi->trigger();
                listed = l->DBGTabela->model()->rowCount();
                return 2;
            });
            FRM022SVvdc->SetKriterij(k);
            FRM022SVvdc->ShowList(1);
        };
        for (const QString &sifra : {QStringLiteral("C"), QStringLiteral("A1")}) {
            // The kind's id goes into the criterion record as SqlStevilo text, the same text the
            // expected WHERE clause is built from.
            k->Zapis().fieldByName(QStringLiteral("IdVir")).setValue(SqlStevilo(x.code(sifra)));
            k->SestaviKriterij();
            QCOMPARE(k->Conditions.value(1), QStringLiteral("WHERE VIR.Id_Vrstavdc=") + SqlStevilo(x.code(sifra)));
            list();
            // The one stored row is of kind C, so C lists it and A1 lists nothing.
            QCOMPARE(listed, sifra == QLatin1String("C") ? 1 : 0);
        }
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // Entered as the user does it: the shipped menu's entry opens the window, the tax numbers,
    // the kind, the member and the months are typed or chosen, and the row is saved; the review
    // lists it.
    void typedRow()
    {
        VdcFixture x;
        // The handler names of the entry and review commands, used as they stand to find the
        // actions and to run the entry.
        const QString enter = QStringLiteral("Vnospodatkovdohodninezakatereezaleto2005veljajodolobezakonaospremembahindopolnitvahzakonaodohodnini1Click");
        const QString review = QStringLiteral("Pregledpodatkovzakatereezaleto2005veljajodolobezakonaospremembahindopolnitvahzakonaodohodnini1Click");
        QVERIFY(KindTable::instance().kind(QStringLiteral("VIRVDC.DAT")));
        for (const QString &h : {enter, review})
            QVERIFY(x.window->HandlerAction(h)->isVisible());
        TFRM022DVvdc *f = x.form;
        QString caption;
        // The script runs once the command opens the entry window as a modal dialog. It types and
        // chooses everything, saves, and closes through BBZapri so the dialog ends by itself.
        test::onModal(x.env.dialogs, [&](QDialog *) {
            caption = f->windowTitle();
            // The numbers typed here are checked below to be stored as izp and zav.
            test::typeAndLeave(f->EditIzpDs, QStringLiteral("12345679"));
            test::typeAndLeave(f->EditZavDS, QStringLiteral("76543218"));
            test::choose(f->DBComboVirDoh, QStringLiteral("A2"));
            test::typeAndLeave(f->DBEdit2, kClan);
            test::typeAndLeave(f->DBEdit3, QStringLiteral("Ana"));
            test::typeAndLeave(f->DBEdit1, QStringLiteral("Novak"));
            test::choose(f->DBComboBox1, QStringLiteral("02"));
            test::choose(f->DBComboBox2, QStringLiteral("11"));
            test::screenshot(f, "virvdc-vnos");
            QTest::mouseClick(f->BBShrani, Qt::LeftButton);
            // After the save the window's grid shows the new row.
            QVERIFY(f->DBGrid1->isVisible());
            QCOMPARE(f->DBGrid1->model()->rowCount(), 1);
            QTest::mouseClick(f->BBZapri, Qt::LeftButton);
        });
        // Running the handler opens the modal window, and the script above runs inside it before
        // this returns.
        x.command(enter.toLatin1().constData());
        QCOMPARE(caption, ListVvdc().entryCaption);
        QCOMPARE(x.env.dialogs.texts(), QStringList());
        QCOMPARE(x.rows(), 1);
        QSqlQuery q = execSql(x.db(), QStringLiteral("SELECT LL, ID_POsebe, ID_Zavezanec, ID_Clana, Ime_Clana, Priimek_Clana, Od_MM, Do_MM, ID_VrstaVdc FROM VirVdc"));
        QVERIFY(q.next());
        // The year was never typed, yet the row is saved in 2013.
        QCOMPARE(q.value(0).toString(), QStringLiteral("2013"));
        QCOMPARE(q.value(1).toDouble(), x.izp);
        QCOMPARE(q.value(2).toDouble(), x.zav);
        QCOMPARE(q.value(3).toDouble(), kClan.toDouble());
        QCOMPARE(q.value(4).toString(), QStringLiteral("Ana"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("Novak"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("02"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("11"));
        QCOMPARE(q.value(8).toDouble(), x.code(QStringLiteral("A2")));

        // reviewed runs the review command and returns how many rows its list shows; the lambda
        // only takes a screenshot.
        QCOMPARE(x.reviewed(review, [](TFRM000Sxxx *list) { test::screenshot(list, "virvdc-seznam"); }), 1);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }
};

KQZ_TEST_MAIN(TestVvdc)
#include "tst_vvdc.moc"
