// VIRSKUPKM.DAT on the income-kind family: within one payer and community the amount paid is
// the same for every member and the shares do not exceed 100 %; a member's row saved again
// replaces the older one without counting its share twice; the criterion asks for a payer and a
// community; "Nova sku." adds a community and chooses it; members typed into the real entry
// window from the main window's command.

#include "D022vSkupKM.h"
#include "F000Sxxx.h"
#include "F022DSkupnosti.h"
#include "F022DVSkupKM.h"
#include "F022KvSkupKM.h"
#include "F022Napake.h"
#include "F022XMni.h"
#include "U022Viri.h"
#include "U022Vrste.h"
#include "database.h"
#include "dbwidgets.h"
#include "kindfixture.h"
#include "../framework/testwindows.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace kqz;

namespace {

const QString kNapaka = QStringLiteral("NAPAKA: ");
const QString kVsota = kNapaka + QStringLiteral("Vsota deležev ne sme biti večja od 100% za izplačevalca in skupnost!");
const QString kZnesek = kNapaka + QStringLiteral("Izplačani znesek mora biti za vse zavezance enak pri istem izplačevalcu in skupnosti!");
const QString kZamenjaj = QStringLiteral("Za zavezanca že obstaja zapis. Ali želite te podatke potrditi!");
const QString kVnos = QStringLiteral(
    "VnosVIRSKUPKMpodatkovolanihagrarnihskupnostiskupnihpanikovinplaninkaterimsoseizplaalidrugihdohodkihiz70lenazakonaodohodnini1Click");
const QString kPregled = QStringLiteral(
    "PregledVIRSKUPKMpodatkovolanihagrarnihskupnostiskupnihpanikovinplaninkaterimsoseizplaalidrugihdohodkihiz70lenazakonaodohodnini1Click");

struct SkupFixture : test::KindFixture {
    SkupFixture() : KindFixture(Start::MainWindow, QStringLiteral("VIRSKUPKM.DAT"))
    {
        form = FRM022DVSkupKM;
        izp = addPerson(test::Person::Podjetje);
        izp2 = addPerson(test::Person::DrugoPodjetje);
        zav1 = addPerson(test::Person::Novak);
        zav2 = addPerson(test::Person::Kranjc);
        zav3 = addPerson(test::Person::LastnikPodjetja);
        sku = addCommunity(QStringLiteral("Agrarna skupnost Vrh"), QStringLiteral("123456789"));
        sku2 = addCommunity(QStringLiteral("Pašnik Dol"), QStringLiteral("20000006"));
        skuIzp = addCommunity(QStringLiteral("Planina podjetja"), QStringLiteral("12345679"));
    }
    void fill(double payer, double member, double community, double delez, double znesek)
    {
        f("ID_POsebe").setValue(payer);
        f("ID_Zavezanec").setValue(member);
        f("ID_Skupnosti").setValue(community);
        f("Delez").setValue(delez);
        f("Znesek").setValue(znesek);
        f("Rezident").setValue(QStringLiteral("R"));
    }
    void stored(double member, double delez, double znesek, double community = 0)
    {
        addRow(QStringLiteral("VirSkupKm"), {{QStringLiteral("LL"), QStringLiteral("2013")},
                                             {QStringLiteral("ID_POsebe"), izp},
                                             {QStringLiteral("ID_Zavezanec"), member},
                                             {QStringLiteral("ID_Skupnosti"), community != 0 ? community : sku},
                                             {QStringLiteral("Delez"), delez},
                                             {QStringLiteral("Znesek"), znesek},
                                             {QStringLiteral("Rezident"), QStringLiteral("R")}});
    }
    double shares() { return selectValue(db(), QStringLiteral("SELECT SUM(Delez) FROM VirSkupKm WHERE ID_Skupnosti = ?"), {sku}).toDouble(); }

    TFRM022DVSkupKM *form = nullptr;
    double izp = 0, izp2 = 0, zav1 = 0, zav2 = 0, zav3 = 0, sku = 0, sku2 = 0, skuIzp = 0;
};

} // namespace

class TestVskupkm : public QObject {
    Q_OBJECT

private slots:
    // A member of the payer's community has 60 % of 1000: what a second member's row may hold.
    void secondMember_data()
    {
        QTest::addColumn<QString>("payer");      // "other": the second payer
        QTest::addColumn<QString>("member");     // "same number": the taxpayer with the payer's tax number; "key 0": none
        QTest::addColumn<QString>("community"); // "other", "payer's number"
        QTest::addColumn<double>("delez");
        QTest::addColumn<double>("znesek");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("40") << "" << "" << "" << 40.0 << 1000.0 << QStringList();
        QTest::newRow("50") << "" << "" << "" << 50.0 << 1000.0 << QStringList{kVsota};
        QTest::newRow("40,01") << "" << "" << "" << 40.01 << 1000.0 << QStringList{kVsota};
        QTest::newRow("another amount") << "" << "" << "" << 40.0 << 1200.0 << QStringList{kZnesek};
        QTest::newRow("both") << "" << "" << "" << 50.0 << 999.99 << QStringList{kZnesek, kVsota};
        QTest::newRow("another community") << "" << "" << "other" << 50.0 << 1200.0 << QStringList();
        QTest::newRow("another payer") << "other" << "" << "" << 50.0 << 1200.0 << QStringList();
        QTest::newRow("share 0") << "" << "" << "" << 0.0 << 1000.0 << QStringList{kNapaka + QStringLiteral("Polje Delež ne sme biti 0!")};
        QTest::newRow("share -5") << "" << "" << "" << -5.0 << 1000.0 << QStringList{kNapaka + QStringLiteral("Dohodek ne sme biti manjši od 0 ")};
        QTest::newRow("share of four digits") << "" << "" << "other" << 1000.0 << 1000.0
                                              << QStringList{kNapaka + QStringLiteral("V polje Delež je dovoljeno vnesti največ 3 celih mest!"), kVsota};
        QTest::newRow("amount 0") << "" << "" << "other" << 10.0 << 0.0 << QStringList{kNapaka + QStringLiteral("Polje Izplačani znesek ne sme biti 0!")};
        QTest::newRow("taxpayer key 0") << "" << "key 0" << "other" << 10.0 << 1000.0
                                        << QStringList{kNapaka + QStringLiteral("Polje Davčni zavezanec ne sme biti prazno!")};
        QTest::newRow("the payer's number") << "" << "same number" << "other" << 10.0 << 1000.0
                                            << QStringList{kNapaka + QStringLiteral("Davčna številka izplačevalca in zavezanca ne sme biti ista!")};
        QTest::newRow("community with the payer's number") << "" << "" << "payer's number" << 10.0 << 1000.0
                                                           << QStringList{kNapaka + QStringLiteral("Davčna številka izplačevalca in skupnosti ne sme biti ista!")};
    }
    void secondMember()
    {
        QFETCH(QString, payer);
        QFETCH(QString, member);
        QFETCH(QString, community);
        QFETCH(double, delez);
        QFETCH(double, znesek);
        QFETCH(QStringList, lines);
        SkupFixture x;
        x.stored(x.zav1, 60, 1000);
        x.open();
        const double c = community == QLatin1String("other") ? x.sku2 : community.isEmpty() ? x.sku : x.skuIzp;
        x.fill(payer.isEmpty() ? x.izp : x.izp2, member.isEmpty() ? x.zav2 : member == QLatin1String("key 0") ? 0 : x.zav3, c, delez, znesek);
        if (!lines.isEmpty())
            x.expectErrorList(2);
        x.save();
        QCOMPARE(x.lists.size(), lines.isEmpty() ? 0 : 1);
        if (!lines.isEmpty())
            QCOMPARE(x.lists.first().split(QLatin1Char('\n')), lines);
        QCOMPARE(x.rows(), lines.isEmpty() ? 2 : 1);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // A member's row saved again, as a new row or by editing the stored one, does not count
    // its old share: 60 + 40 stays possible, 70 + 40 is refused.
    void replacedMember()
    {
        SkupFixture x;
        x.stored(x.zav1, 60, 1000);
        x.stored(x.zav2, 40, 1000);
        x.open();
        x.fill(x.izp, x.zav1, x.sku, 60, 1000);
        x.env.dialogs.answer(Button::Yes);
        x.save();
        QCOMPARE(x.env.dialogs.texts(), QStringList{kZamenjaj});
        QCOMPARE(x.lists, QStringList());
        QCOMPARE(x.rows(), 2);
        QCOMPARE(x.shares(), 100.0);
        const double novi = x.f("ID_SkupKm").asFloat();
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT ID_SkupKm FROM VirSkupKm WHERE ID_Zavezanec = ?"), {x.zav1}).toDouble(), novi);

        // the stored row edited: only the other members count
        x.t().edit();
        x.f("Delez").setValue(59.5);
        x.save();
        QCOMPARE(x.shares(), 99.5);
        x.t().edit();
        x.f("Delez").setValue(60.01);
        x.expectErrorList(2);
        x.save();
        QCOMPARE(x.lists, QStringList{kVsota});

        // a new row for the member with more than the others leave
        x.lists.clear();
        x.t().cancel();
        QTest::mouseClick(x.form->BBNov, Qt::LeftButton);
        x.fill(x.izp, x.zav1, x.sku, 70, 1000);
        x.expectErrorList(2);
        x.save();
        QCOMPARE(x.lists, QStringList{kVsota});
        QCOMPARE(x.shares(), 99.5);

        // No keeps both rows as they were
        x.lists.clear();
        x.f("Delez").setValue(10.0);
        x.env.dialogs.answer(Button::No);
        x.save();
        QCOMPARE(x.env.dialogs.texts().size(), 2);
        QCOMPARE(x.rows(), 2);
        QCOMPARE(x.t().state(), DataSetState::Insert);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // The criterion: the year, the payer and the community; OK asks for a payer and a community;
    // cancel puts the community back; before a delivery its "<< Vse" is hidden.
    void criterion()
    {
        SkupFixture x;
        TFRM022KvSkupKM *k = FRM022KvSkupKM;
        QCOMPARE(k->windowTitle(), ListVSkupKM().criterionCaption);
        QVERIFY(!k->DBLDavIzp->isVisibleTo(k));
        k->PocistiKriterij();
        QCOMPARE(k->Conditions, QStringList{QStringLiteral("WHERE VIR.LL='2013'")});
        QCOMPARE(k->Description,
                 QStringLiteral("Leto : 2013   Vrsta dohodka: <Vse>      Zavezanec za dajanje podatkov : <Vsi>      Skupnost : <Vsi> "));

        x.env.dialogs.onDialog([&](QDialog *) {
            k->show();
            QTest::mouseClick(k->BitBtn1, Qt::LeftButton);
            k->DBLIzp->setKeyValue(x.izp);
            QTest::mouseClick(k->BitBtn1, Qt::LeftButton);
            k->DBLSkupnost->setKeyValue(x.sku);
            k->DBLDavZav->setKeyValue(x.zav1);
            QTest::mouseClick(k->BitBtn1, Qt::LeftButton);
            return k->result();
        });
        QCOMPARE(x.env.dialogs.exec(k), 1);
        QCOMPARE(x.env.dialogs.texts(),
                 (QStringList{QStringLiteral("Zavezanec za dajanje podatkov morata biti obvezno izbran!"), QStringLiteral("Skupnost mora biti obvezno izbrana!")}));
        QCOMPARE(k->Conditions, (QStringList{QStringLiteral("WHERE VIR.LL='2013'"), QStringLiteral("WHERE VIR.ID_POsebe=") + SqlStevilo(x.izp),
                                             QStringLiteral("WHERE VIR.ID_Skupnosti=") + SqlStevilo(x.sku)}));
        QCOMPARE(k->Description, QStringLiteral("Leto : 2013   Vrsta dohodka: <Vse>      Zavezanec za dajanje podatkov : Podjetje d.o.o.     Skupnost : "
                                                "Agrarna skupnost Vrh"));

        x.env.dialogs.onDialog([&](QDialog *) {
            k->show();
            k->DBLSkupnost->setKeyValue(x.sku2);
            QTest::mouseClick(k->BitBtn2, Qt::LeftButton);
            return k->result();
        });
        QCOMPARE(x.env.dialogs.exec(k), 2);
        QCOMPARE(k->Zapis().fieldByName(QStringLiteral("IdSkupnosti")).asFloat(), x.sku);
        QCOMPARE(k->Conditions.size(), 3);

        const KindRow *row = KindTable::instance().kind(QStringLiteral("VIRSKUPKM.DAT"));
        QVERIFY(row && row->PrikaziSkupnost);
        row->PrikaziSkupnost();
        QVERIFY(k->DBLSkupnost->isVisibleTo(k));
        QVERIFY(!k->BBSkupnost->isVisibleTo(k));
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // "Nova sku.": the communities' entry window on a new community, which the row then has.
    void novaSkupnost()
    {
        SkupFixture x;
        x.form->show();
        x.open();
        QVERIFY(test::activate(x.form));
        test::onModal(x.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022DSkupnosti));
            test::typeAndLeave(FRM022DSkupnosti->DBEKmgMid, QStringLiteral("A1B2C3D4E"));
            test::typeAndLeave(FRM022DSkupnosti->DBENaziv, QStringLiteral("Nova planina"));
            QTest::mouseClick(FRM022DSkupnosti->BBShrani, Qt::LeftButton);
            QTest::mouseClick(FRM022DSkupnosti->BBZapri, Qt::LeftButton);
        });
        QTest::mouseClick(x.form->BitBtn1, Qt::LeftButton);
        const double nova = selectValue(x.db(), QStringLiteral("SELECT ID_Skupnosti FROM skupnosti WHERE Naziv = 'Nova planina'")).toDouble();
        QVERIFY(nova != 0);
        QCOMPARE(x.f("ID_Skupnosti").asFloat(), nova);
        QCOMPARE(x.form->DBComboVirDoh->currentText(), QStringLiteral("Nova planina"));

        // closed without saving: the community stays
        test::onModal(x.env.dialogs, [&](QDialog *) { QTest::mouseClick(FRM022DSkupnosti->BBZapri, Qt::LeftButton); });
        QTest::mouseClick(x.form->BitBtn1, Qt::LeftButton);
        QCOMPARE(x.f("ID_Skupnosti").asFloat(), nova);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // Two members typed in as the user does it: the second one keeps the payer and the
    // community of the first; the grid shows the community's members; the review lists both.
    void typedMembers()
    {
        SkupFixture x;
        for (const QString &h : {kVnos, kPregled})
            QVERIFY(x.window->HandlerAction(h)->isVisible());
        TFRM022DVSkupKM *f = x.form;
        auto resident = [f] {
            for (QRadioButton *b : f->DBRGRezidentstvo->findChildren<QRadioButton *>())
                if (b->text().startsWith(QLatin1Char('R')))
                    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        };
        QString caption;
        int members = -1;
        test::onModal(x.env.dialogs, [&](QDialog *) {
            caption = f->windowTitle();
            test::typeAndLeave(f->EditIzpDs, QStringLiteral("12345679"));
            test::typeAndLeave(f->EditZavDS, QStringLiteral("76543218"));
            test::choose(f->DBComboVirDoh, QStringLiteral("Agrarna"));
            test::typeAndLeave(f->Zneski.value(QStringLiteral("Znesek")), QStringLiteral("1500,50"));
            test::typeAndLeave(f->Zneski.value(QStringLiteral("Delez")), QStringLiteral("60"));
            resident();
            QTest::mouseClick(f->BBShrani, Qt::LeftButton);
            QTest::mouseClick(f->BBNov, Qt::LeftButton);
            QCOMPARE(f->EditIzpDs->text(), QStringLiteral("12345679"));
            QCOMPARE(f->EditZavDS->text(), QString());
            QCOMPARE(f->DBComboVirDoh->currentText(), QStringLiteral("Agrarna skupnost Vrh"));
            test::typeAndLeave(f->EditZavDS, QStringLiteral("10000020"));
            test::typeAndLeave(f->Zneski.value(QStringLiteral("Znesek")), QStringLiteral("1500,50"));
            test::typeAndLeave(f->Zneski.value(QStringLiteral("Delez")), QStringLiteral("40"));
            resident();
            test::screenshot(f, "virskupkm-vnos");
            QTest::mouseClick(f->BBShrani, Qt::LeftButton);
            members = f->DBGrid1->isVisible() ? f->DBGrid1->model()->rowCount() : -1;
            QTest::mouseClick(f->BBZapri, Qt::LeftButton);
        });
        x.command(kVnos.toLatin1().constData());
        QCOMPARE(caption, ListVSkupKM().entryCaption);
        QCOMPARE(x.env.dialogs.texts(), QStringList());
        QCOMPARE(x.lists, QStringList());
        QCOMPARE(members, 2);
        QSqlQuery q = execSql(x.db(), QStringLiteral("SELECT LL, ID_POsebe, ID_Zavezanec, ID_Skupnosti, Delez, Znesek, Rezident FROM VirSkupKm ORDER BY Delez"));
        for (const auto &[member, delez] : {std::pair{x.zav2, 40.0}, std::pair{x.zav1, 60.0}}) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("2013"));
            QCOMPARE(q.value(1).toDouble(), x.izp);
            QCOMPARE(q.value(2).toDouble(), member);
            QCOMPARE(q.value(3).toDouble(), x.sku);
            QCOMPARE(q.value(4).toDouble(), delez);
            QCOMPARE(q.value(5).toDouble(), 1500.5);
            QCOMPARE(q.value(6).toString(), QStringLiteral("R"));
        }
        QVERIFY(!q.next());

        QCOMPARE(x.reviewed(kPregled, [](TFRM000Sxxx *list) { test::screenshot(list, "virskupkm-seznam"); }), 2);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }
};

KQZ_TEST_MAIN(TestVskupkm)
#include "tst_vskupkm.moc"
