// VIR.DAT on the income-kind family: the data module's defaults and rules, the amount boxes by
// the income code's rule letters, the save's checks in their order, the duplicate replacement,
// the typed payer number, and the criterion's lines and description.

#include "D022Vir.h"
#include "D022vdh.h"
#include "F022DVir.h"
#include "F022KVir.h"
#include "F022Napake.h"
#include "F022SVir.h"
#include "U022Viri.h"
#include "database.h"
#include "dbwidgets.h"
#include "kindfixture.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace kqz;

namespace {

// The VIR.DAT windows and data modules created as at start-up, on the registers' database,
// with two payers, two taxpayers and a non-resident.
struct VirFixture : test::EveryPersonFixture {
    VirFixture() : EveryPersonFixture(Start::KindWindows, QStringLiteral("VIR.DAT"), QStringLiteral("2013")) { form = FRM022DVdh; }

    // Shows the entry window for a new row, not modally.
    void open()
    {
        KindFixture::open();
        QVERIFY(form->isVisible());
    }
    void close()
    {
        t().cancel();
        form->done(2);
    }
    // The row as the user would fill it, field by field.
    void fill(double payer, double taxpayer, const QString &sifra, const QVariantMap &amounts, const QString &rezident = QStringLiteral("R"))
    {
        f("ID_POsebe").setValue(payer);
        f("ID_Zavezanec").setValue(taxpayer);
        f("Rezident").setValue(rezident);
        f("ID_VrstaDoh").setValue(code(sifra));
        for (auto it = amounts.begin(); it != amounts.end(); ++it)
            t().fieldByName(it.key()).setValue(it.value());
    }
    // A stored row of the pair with this code, income and residence.
    void addIncome(double payer, double taxpayer, const QString &sifra, double znesek = 100, const QString &leto = QStringLiteral("2013"))
    {
        addRow(QStringLiteral("VirDoh"), {{QStringLiteral("LL"), leto},
                                          {QStringLiteral("ID_POsebe"), payer},
                                          {QStringLiteral("ID_Zavezanec"), taxpayer},
                                          {QStringLiteral("ID_VrstaDoh"), code(sifra)},
                                          {QStringLiteral("Znesek"), znesek},
                                          {QStringLiteral("Rezident"), QStringLiteral("R")}});
    }

    TFRM022DVir *form = nullptr;
};

QVariantMap amounts(double znesek, double stroski = 0, double prispevki = 0, double akontacijaRS = 0, double akontacijaEU = 0)
{
    return {{QStringLiteral("Znesek"), znesek},
            {QStringLiteral("Stroski"), stroski},
            {QStringLiteral("Prispevki"), prispevki},
            {QStringLiteral("AkontacijaRS"), akontacijaRS},
            {QStringLiteral("AkontacijaEU"), akontacijaEU}};
}

const QStringList kBoxes{QStringLiteral("DBEdit2"), QStringLiteral("DBEdit3"), QStringLiteral("DBEdit6"), QStringLiteral("DBEdit4"),
                         QStringLiteral("DBEdit5")};

} // namespace

class TestVdh : public QObject {
    Q_OBJECT

private slots:
    // A new row: the year, "R", five zero amounts, no key until the first post; after a save the
    // next new row keeps the pair, after the window was closed it keeps nothing.
    void newRowAndTheRememberedPair()
    {
        VirFixture x;
        x.open();
        QCOMPARE(x.t().state(), DataSetState::Insert);
        QCOMPARE(x.f("LL").value().toString(), QStringLiteral("2013"));
        QCOMPARE(x.f("Rezident").value().toString(), QStringLiteral("R"));
        for (const char *a : {"Znesek", "Stroski", "AkontacijaRS", "AkontacijaEU", "Prispevki"}) {
            QVERIFY(!x.f(a).isNull());
            QCOMPARE(x.f(a).asFloat(), 0.0);
        }
        QVERIFY(x.f("ID_VIRDOH").isNull());
        QVERIFY(x.f("ID_POsebe").isNull());

        x.fill(x.izp1, x.zav1, QStringLiteral("1101"), amounts(500));
        x.save();
        QCOMPARE(x.rows(), 1);
        QCOMPARE(x.lists, QStringList());
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT ID_VIRDOH FROM VirDoh")).toInt(), 1);
        // the grid shows the pair's row
        QVERIFY(x.form->DBGrid1->isVisible());
        QCOMPARE(DM022vdh->QVsiViri.recordCount(), 1);

        x.form->ANovExecute();
        QCOMPARE(x.f("ID_POsebe").asFloat(), x.izp1);
        QCOMPARE(x.f("ID_Zavezanec").asFloat(), x.zav1);
        QCOMPARE(x.form->EditIzpDs->text(), QStringLiteral("12345679"));
        QCOMPARE(x.form->EditZavDS->text(), QStringLiteral("76543218"));
        QVERIFY(x.f("ID_VrstaDoh").isNull());

        x.close();
        x.open();
        QVERIFY(x.f("ID_POsebe").isNull());
        QVERIFY(x.f("ID_Zavezanec").isNull());
        QVERIFY(x.form->EditIzpDs->text().isEmpty());
    }

    // The rule letters of VRSTADOH (Z8 Z9 Z11 Z10a Z10b) show, hide and require the boxes.
    void amountBoxes_data()
    {
        QTest::addColumn<QString>("sifra");
        QTest::addColumn<QString>("shown"); // Znesek, Stroski, Prispevki, AkontacijaRS, AkontacijaEU
        QTest::addColumn<int>("tag");
        QTest::newRow("1101 X F T T T") << "1101" << "10111" << 1;
        QTest::newRow("1106 X F T T F") << "1106" << "10110" << 1;
        QTest::newRow("1109 T F T T T") << "1109" << "10111" << 0;
        QTest::newRow("1211 X T F T F") << "1211" << "11010" << 1;
        QTest::newRow("2210 X F F T F") << "2210" << "10010" << 1;
    }
    void amountBoxes()
    {
        QFETCH(QString, sifra);
        QFETCH(QString, shown);
        QFETCH(int, tag);
        VirFixture x;
        x.open();
        // no code: all five shown, none required
        for (const QString &b : kBoxes)
            QVERIFY2(x.form->findChild<DBEdit *>(b)->isVisible(), qPrintable(b));
        QVERIFY(!x.f("Znesek").Required);
        // every amount 7 before the code is chosen: the hidden ones become 0
        x.fill(x.izp1, x.zav1, sifra, amounts(7, 7, 7, 7, 7));
        const QStringList fields{QStringLiteral("Znesek"), QStringLiteral("Stroski"), QStringLiteral("Prispevki"), QStringLiteral("AkontacijaRS"),
                                 QStringLiteral("AkontacijaEU")};
        x.f("ID_VrstaDoh").clear();
        for (const QString &a : fields)
            x.t().fieldByName(a).setValue(7.0);
        x.f("ID_VrstaDoh").setValue(x.code(sifra));
        for (int i = 0; i < 5; ++i) {
            const bool on = shown[i] == QLatin1Char('1');
            QCOMPARE(x.form->findChild<DBEdit *>(kBoxes[i])->isVisible(), on);
            QCOMPARE(x.t().fieldByName(fields[i]).Required, on);
            QCOMPARE(x.t().fieldByName(fields[i]).asFloat(), on ? 7.0 : 0.0);
        }
        QCOMPARE(x.f("Znesek").Tag, tag);
        QCOMPARE(x.form->EVirDoh->text().isEmpty(), false);
    }

    // Changing to a code that hides "Norm. stroški" zeroes a non-zero Stroski; a saved row's code
    // cannot be changed.
    void codeChangeAndSavedCode()
    {
        VirFixture x;
        x.open();
        x.fill(x.izp1, x.zav1, QStringLiteral("1211"), amounts(500, 50));
        QVERIFY(x.form->findChild<DBEdit *>(QStringLiteral("DBEdit3"))->isVisible());
        QVERIFY(x.form->DBComboVirDoh->isEnabled());
        x.f("ID_VrstaDoh").setValue(x.code(QStringLiteral("1101")));
        QVERIFY(!x.form->findChild<DBEdit *>(QStringLiteral("DBEdit3"))->isVisible());
        QCOMPARE(x.f("Stroski").asFloat(), 0.0);
        x.save();
        QCOMPARE(x.rows(), 1);
        x.close();
        x.form->ShowRecord(false, 1, 1);
        QCOMPARE(x.t().state(), DataSetState::Browse);
        QVERIFY(!x.form->DBComboVirDoh->isEnabled());
    }

    // The save's checks: their texts, their order, and whether the row was saved.
    void saveSteps_data()
    {
        QTest::addColumn<QString>("who");      // "same": payer and taxpayer with one number; "foreign": the non-resident
        QTest::addColumn<QString>("sifra");
        QTest::addColumn<QString>("rezident");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<int>("answer");       // to a list of warnings
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("stored");    // Znesek as stored

        const QString napaka = QStringLiteral("NAPAKA: ");
        const QString opozorilo = QStringLiteral("OPOZORILO: ");
        const QString vsota = opozorilo + QStringLiteral("Vsota normiranih stroškov, prispevkov, akontacije in tujega davka presega dohodek!");
        QTest::newRow("same tax number") << "same" << "1101" << "R" << amounts(500) << 2
                                         << QStringList{napaka + QStringLiteral("Davčna številka zavezanca za dajanje podatkov in davčnega zavezanca ne sme biti ista!")}
                                         << false << 0.0;
        QTest::newRow("resident 00000000") << "foreign" << "1101" << "R" << amounts(500) << 2
                                           << QStringList{napaka + QStringLiteral("Nepravilna davčna številka za vnos podatkov REZIDENTA!")} << false << 0.0;
        QTest::newRow("non-resident foreign tax 0,5") << "foreign" << "1101" << "N" << amounts(500, 0, 0, 0, 0.5) << 2
                                                      << QStringList{napaka + QStringLiteral("Vrednost polja Odbitek davka tujina mora za NEREZIDENTE biti 0!")}
                                                      << false << 0.0;
        QTest::newRow("non-resident foreign tax 0") << "foreign" << "1101" << "N" << amounts(500) << 2 << QStringList() << true << 500.0;
        QTest::newRow("resident foreign tax 0,5") << "" << "1101" << "R" << amounts(500, 0, 0, 0, 0.5) << 2 << QStringList() << true << 500.0;
        QTest::newRow("2500 with R") << "" << "2500" << "R" << amounts(500) << 2
                                     << QStringList{napaka + QStringLiteral("Dohodek 2500 se lahko oddaja samo za zavezanca, ki ima v polju za rezidentstvo oznako \"N\"")}
                                     << false << 0.0;
        QTest::newRow("2500 with N") << "foreign" << "2500" << "N" << amounts(500) << 2 << QStringList() << true << 500.0;
        QTest::newRow("999999999,994") << "" << "1101" << "R" << amounts(999999999.994) << 1
                                       << QStringList{opozorilo + QStringLiteral("Znesek dohodka je visok!")} << true << 999999999.99;
        QTest::newRow("1000000000") << "" << "1101" << "R" << amounts(1000000000) << 2
                                    << QStringList{napaka + QStringLiteral("V polje Dohodek je dovoljeno vnesti največ 9 celih mest!"),
                                                   opozorilo + QStringLiteral("Znesek dohodka je visok!")}
                                    << false << 0.0;
        QTest::newRow("X code with 0") << "" << "1101" << "R" << amounts(0) << 2
                                       << QStringList{napaka + QStringLiteral("Polje Dohodek ne sme biti 0!"), vsota} << false << 0.0;
        QTest::newRow("T code with 0") << "" << "1109" << "R" << amounts(0) << 2 << QStringList() << true << 0.0;
        QTest::newRow("100000") << "" << "1109" << "R" << amounts(100000) << 2 << QStringList() << true << 100000.0;
        QTest::newRow("100000,01 yes") << "" << "1109" << "R" << amounts(100000.01) << 1
                                       << QStringList{opozorilo + QStringLiteral("Znesek dohodka je visok!")} << true << 100000.01;
        QTest::newRow("100000,01 no") << "" << "1109" << "R" << amounts(100000.01) << 2
                                      << QStringList{opozorilo + QStringLiteral("Znesek dohodka je visok!")} << false << 0.0;
        QTest::newRow("1101 sum 1000 of 1000") << "" << "1101" << "R" << amounts(1000, 0, 400, 600) << 1 << QStringList{vsota} << true << 1000.0;
        QTest::newRow("1101 sum 999,99 of 1000") << "" << "1101" << "R" << amounts(1000, 0, 400, 599.99) << 2 << QStringList() << true << 1000.0;
        QTest::newRow("1109 sum 1000 of 1000") << "" << "1109" << "R" << amounts(1000, 0, 400, 600) << 2 << QStringList() << true << 1000.0;
        QTest::newRow("2500 sum 1000 of 1000") << "foreign" << "2500" << "N" << amounts(1000, 0, 0, 1000) << 2 << QStringList() << true << 1000.0;
        QTest::newRow("-5") << "" << "1101" << "R" << amounts(-5) << 2 << QStringList{napaka + QStringLiteral("Dohodek ne sme biti manjši od 0 ")}
                            << false << 0.0;
        QTest::newRow("-5 with negative deductions")
            << "" << "1109" << "R" << amounts(-5, 0, -1, -1) << 2
            << QStringList{napaka + QStringLiteral("Dohodek ne sme biti manjši od 0 "), napaka + QStringLiteral("Akontacija dohodnine ne sme biti manjša od 0 "),
                           napaka + QStringLiteral("Prispevki za socialno varnost ne smejo biti manjši od 0 ")}
            << false << 0.0;
    }
    void saveSteps()
    {
        QFETCH(QString, who);
        QFETCH(QString, sifra);
        QFETCH(QString, rezident);
        QFETCH(QVariantMap, values);
        QFETCH(int, answer);
        QFETCH(QStringList, lines);
        QFETCH(bool, saved);
        QFETCH(double, stored);
        VirFixture x;
        x.open();
        const double taxpayer = who == QLatin1String("same") ? x.istaDavSt : who == QLatin1String("foreign") ? x.tujec : x.zav1;
        x.fill(x.izp1, taxpayer, sifra, values, rezident);
        if (!lines.isEmpty())
            x.expectErrorList(answer);
        x.save();
        QCOMPARE(x.lists.size(), lines.isEmpty() ? 0 : 1);
        if (!lines.isEmpty())
            QCOMPARE(x.lists.first().split(QLatin1Char('\n')), lines);
        QCOMPARE(x.rows(), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT Znesek FROM VirDoh")).toDouble(), stored);
        } else {
            // refused: the form keeps the row as entered
            QCOMPARE(x.t().state(), DataSetState::Insert);
            QCOMPARE(x.f("Znesek").asFloat(), values.value(QStringLiteral("Znesek")).toDouble());
        }
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // A second row with the same year, code, pair and residence: Yes leaves exactly the new row,
    // No keeps both the form's row and the old one; the other residence is no duplicate.
    void duplicateReplacement_data()
    {
        QTest::addColumn<QString>("rezident");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << "R" << int(Button::Yes);
        QTest::newRow("no") << "R" << int(Button::No);
        QTest::newRow("other residence") << "N" << int(Button::None);
    }
    void duplicateReplacement()
    {
        QFETCH(QString, rezident);
        QFETCH(int, answer);
        VirFixture x;
        x.addIncome(x.izp1, x.zav1, QStringLiteral("1101"));
        x.open();
        x.fill(x.izp1, x.zav1, QStringLiteral("1101"), amounts(700), rezident);
        if (answer != int(Button::None))
            x.env.dialogs.answer(Button(answer));
        x.save();
        const QStringList asked = x.env.dialogs.texts();
        QSqlQuery q = execSql(x.db(), QStringLiteral("SELECT Znesek, Rezident FROM VirDoh ORDER BY ID_VIRDOH"));
        QStringList table;
        while (q.next())
            table << q.value(0).toString() + q.value(1).toString();
        if (answer == int(Button::None)) {
            QCOMPARE(asked, QStringList());
            QCOMPARE(table, (QStringList{QStringLiteral("100R"), QStringLiteral("700N")}));
            return;
        }
        QCOMPARE(asked, QStringList{QStringLiteral("Za zavezanca že obstaja ta oznaka vrste dohodka. Ali želite te podatke potrditi!")});
        if (answer == int(Button::Yes)) {
            QCOMPARE(table, QStringList{QStringLiteral("700R")});
            QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT ID_VIRDOH FROM VirDoh")).toInt(), 2);
        } else {
            QCOMPARE(table, QStringList{QStringLiteral("100R")});
            QCOMPARE(x.t().state(), DataSetState::Insert);
            QCOMPARE(x.f("Znesek").asFloat(), 700.0);
        }
    }

    // The replacement is one transaction: when the delete of the older row fails, the new row is
    // not kept either and the form keeps it for another try.
    void replacementFailsWhole()
    {
        VirFixture x;
        x.addIncome(x.izp1, x.zav1, QStringLiteral("1101"));
        execSql(x.db(), QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON VirDoh BEGIN SELECT RAISE(ABORT, 'the disk is gone'); END"));
        x.open();
        x.fill(x.izp1, x.zav1, QStringLiteral("1101"), amounts(700));
        x.env.dialogs.answer(Button::Yes);
        x.save();
        QCOMPARE(x.rows(), 1);
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT Znesek FROM VirDoh")).toDouble(), 100.0);
        QVERIFY(x.t().state() == DataSetState::Insert);
        QCOMPARE(x.f("Znesek").asFloat(), 700.0);
        // and the next try, with the delete possible again, replaces it
        execSql(x.db(), QStringLiteral("DROP TRIGGER keep"));
        x.env.dialogs.answer(Button::Yes);
        x.save();
        QCOMPARE(x.rows(), 1);
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT Znesek FROM VirDoh")).toDouble(), 700.0);
    }

    // A valid payer number that is not registered asks; No leaves the payer empty.
    void unregisteredPayerNumber()
    {
        VirFixture x;
        x.open();
        x.form->EditIzpDs->setText(QStringLiteral("10000038"));
        x.env.dialogs.answer(Button::No);
        x.form->EditIzpDsExit();
        QCOMPARE(x.env.dialogs.texts(), QStringList{QStringLiteral("Nov zavezanec za dajanje podatkov? ")});
        QVERIFY(x.f("ID_POsebe").isNull());
        // a registered one is taken, the wrong one refused and the payer cleared
        x.form->EditIzpDs->setText(QStringLiteral("10000003"));
        x.form->EditIzpDsExit();
        QCOMPARE(x.f("ID_POsebe").asFloat(), x.izp2);
        QCOMPARE(x.form->DBComboIzplacevalec->currentText(), QStringLiteral("Drugo podjetje"));
        x.form->EditIzpDs->setText(QStringLiteral("10000005"));
        x.expectErrorList(2);
        x.form->EditIzpDsExit();
        QCOMPARE(x.lists, QStringList{QStringLiteral("NAPAKA: Nepravilna davčna številka!")});
        QVERIFY(x.f("ID_POsebe").isNull());
        // "00000000" for the taxpayer passes the check and clears the taxpayer without asking
        x.f("ID_Zavezanec").setValue(x.zav1);
        x.form->EditZavDS->setText(QStringLiteral("00000000"));
        x.form->EditZavDSExit();
        QVERIFY(x.f("ID_Zavezanec").isNull());
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // The criterion for nothing chosen and for one payer with one code; cancel puts back what
    // was chosen when the dialog was shown.
    void criterion()
    {
        VirFixture x;
        TFRM022KVir *k = FRM022Kvdh;
        k->PocistiKriterij();
        QCOMPARE(k->Conditions, QStringList{QStringLiteral("WHERE VIR.LL='2013'")});
        QCOMPARE(k->Description, QStringLiteral("Leto : 2013   Vrsta dohodka: <Vse>      Zavezanec za dajanje podatkov : <Vsi>      Davčni zavezanec : <Vsi>    Izpostava: <Vse> "));

        x.env.dialogs.onDialog([&](QDialog *) {
            k->show();
            k->DBLIzp->setKeyValue(x.izp1);
            k->DBLVir->setKeyValue(x.code(QStringLiteral("1101")));
            QTest::mouseClick(k->BitBtn1, Qt::LeftButton);
            return k->result();
        });
        QCOMPARE(x.env.dialogs.exec(k), 1);
        QCOMPARE(k->Conditions, (QStringList{QStringLiteral("WHERE VIR.LL='2013'"), QStringLiteral("WHERE VIR.Id_VrstaDoh=1"),
                                             QStringLiteral("WHERE VIR.ID_POsebe=") + QString::number(x.izp1)}));
        QCOMPARE(k->Description, QStringLiteral("Leto : 2013     Vrsta dohodka : 1101 Plače, nadomestilo plače in povračila stroškov v zvezi z delo"
                                                "     Zavezanec za dajanje podatkov : Podjetje d.o.o.     Davčni zavezanec : <Vsi>    Izpostava: <Vse> "));

        // the taxpayer row hidden: OK needs a payer or a tax office
        k->SetPrikaziZavezanca(false);
        x.env.dialogs.onDialog([&](QDialog *d) {
            d->show();
            k->DBLIzp->setKeyValue(x.izp2);
            QTest::mouseClick(k->BBIzp, Qt::LeftButton);
            QTest::mouseClick(k->BitBtn1, Qt::LeftButton);
            const bool open = k->isVisible();
            QTest::mouseClick(k->BitBtn2, Qt::LeftButton);
            return open ? k->result() : -1;
        });
        QCOMPARE(x.env.dialogs.exec(k), 2);
        QCOMPARE(x.env.dialogs.texts().last(), QStringLiteral("Zavezanec za dajanje podatkov morata biti obvezno izbran!"));
        // cancelled: the payer of before is back, the lines are as they were
        QCOMPARE(k->Zapis().fieldByName(QStringLiteral("IdIzp")).asFloat(), x.izp1);
        QCOMPARE(k->DBLIzp->currentText(), QStringLiteral("Podjetje d.o.o."));
        QCOMPARE(k->Conditions.size(), 3);
        k->SetPrikaziZavezanca(true);
        // a change of the working year rebuilds the year line
        NastaviDelovnoLeto([] { return QStringLiteral("2012"); });
        k->SestaviKriterij();
        QCOMPARE(k->Conditions.first(), QStringLiteral("WHERE VIR.LL='2012'"));
    }

    // The list under the criterion, its three orders, and its delete by key.
    void listOrdersAndDelete()
    {
        VirFixture x;
        for (const auto &[payer, taxpayer, sifra] : {std::tuple{x.izp1, x.zav1, QStringLiteral("1101")}, std::tuple{x.izp2, x.zav1, QStringLiteral("2210")},
                                                     std::tuple{x.izp1, x.zav2, QStringLiteral("1109")}})
            x.addIncome(payer, taxpayer, sifra, 10);
        // a row of another year is not listed
        x.addIncome(x.izp1, x.zav1, QStringLiteral("1101"), 10, QStringLiteral("2012"));
        TFRM022SVir *list = FRM022SVdh;
        FRM022Kvdh->PocistiKriterij();
        list->SetKriterij(FRM022Kvdh);
        list->SetPodrobnosti(x.form);
        list->VeziPodatke();
        QCOMPARE(list->CBUredi->count(), 3);
        QStringList seen;
        x.env.dialogs.onDialog([&](QDialog *) {
            list->show();
            for (int order = 0; order < 3; ++order) {
                list->CBUredi->setCurrentIndex(order);
                emit list->CBUredi->activated(order);
                QStringList rows;
                DataSet &q = DM022vdh->QVdh;
                for (q.first(); !q.eof(); q.next())
                    rows << q.fieldByName(QStringLiteral("Sifra")).asString();
                seen << rows.join(QLatin1Char(','));
            }
            list->CBUredi->setCurrentIndex(0);
            emit list->CBUredi->activated(0);
            DM022vdh->QVdh.first();
            x.env.dialogs.answer(Button::Yes);
            list->AZbrisiExecute();
            seen << QString::number(DM022vdh->QVdh.recordCount());
            list->hide();
            return 2;
        });
        list->ShowList(1);
        // by payer (Drugo; Podjetje: Kranjc, Novak), by taxpayer (Kranjc; Novak: Drugo, Podjetje), by code
        QCOMPARE(seen, (QStringList{QStringLiteral("2210,1109,1101"), QStringLiteral("1109,2210,1101"), QStringLiteral("1101,1109,2210"),
                                    QStringLiteral("2")}));
        QCOMPARE(x.rows(), 3);
    }
};

KQZ_TEST_MAIN(TestVdh)
#include "tst_vdh.moc"
