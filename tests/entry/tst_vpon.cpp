// VIRPON.DAT on the income-kind family: the income's limit, the period's parts against their
// wholes, the payment date the code asks for, the duplicate test by the date's value, and a row
// typed into the real entry window.

#include "D022vPon.h"
#include "F022DVPon.h"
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

struct PonFixture : test::KindFixture {
    PonFixture() : KindFixture(Start::KindWindows, QStringLiteral("VIRPON.DAT"), QStringLiteral("2013"))
    {
        form = FRM022DVPon;
        izp = addPerson(test::Person::Podjetje);
        zav = addPerson(test::Person::Novak);
    }
    void fill(const QString &sifra, double znesek, const QDate &datum = QDate())
    {
        f("ID_POsebe").setValue(izp);
        f("ID_Zavezanec").setValue(zav);
        f("ID_VrstaPon").setValue(code(sifra));
        f("Znesek").setValue(znesek);
        if (datum.isValid())
            f("Datum").setValue(datum);
    }

    TFRM022DVPon *form = nullptr;
    double izp = 0, zav = 0;
};

const QString kNapaka = QStringLiteral("NAPAKA: ");

} // namespace

class TestVpon : public QObject {
    Q_OBJECT

private slots:
    void limits_data()
    {
        QTest::addColumn<double>("znesek");
        QTest::addColumn<QVariantMap>("more");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("saved");
        QTest::newRow("1500000") << 1500000.0 << QVariantMap() << 2 << QStringList() << true;
        QTest::newRow("1500000,01 yes") << 1500000.01 << QVariantMap() << 1
                                        << QStringList{QStringLiteral("OPOZORILO: Vrednost polja Dohodek presega vrednost 1.500.000 EUR")} << true;
        QTest::newRow("1500000,01 no") << 1500000.01 << QVariantMap() << 2
                                       << QStringList{QStringLiteral("OPOZORILO: Vrednost polja Dohodek presega vrednost 1.500.000 EUR")} << false;
        QTest::newRow("-5") << -5.0 << QVariantMap{{QStringLiteral("ZnesekO"), -5.0}} << 2
                            << QStringList{kNapaka + QStringLiteral("Vrednost polja Dohodek mora biti večja od 0"),
                                           kNapaka + QStringLiteral("Dohodek ne sme biti manjši od 0 ")}
                            << false;
        QTest::newRow("ZnesekO equal") << 100.0 << QVariantMap{{QStringLiteral("ZnesekO"), 100.0}} << 2 << QStringList() << true;
        QTest::newRow("ZnesekO above") << 100.0 << QVariantMap{{QStringLiteral("ZnesekO"), 100.01}} << 2
                                       << QStringList{kNapaka + QStringLiteral("Znesek v polju Dohodek za obd. ne sme presegati zneska v polju Dohodek")}
                                       << false;
        QTest::newRow("DohodninaO above") << 100.0 << QVariantMap{{QStringLiteral("Dohodnina"), 10.0}, {QStringLiteral("DohodninaO"), 11.0}} << 2
                                          << QStringList{kNapaka + QStringLiteral("Znesek v polju Prisp. dohodka za obd. ne sme presegati zneska v polju Prispevki")}
                                          << false;
        QTest::newRow("negative contributions") << 100.0 << QVariantMap{{QStringLiteral("Dohodnina"), -1.0}, {QStringLiteral("DohodninaO"), -1.0}} << 2
                                                << QStringList{kNapaka + QStringLiteral("Znesek prispevkov ne sme biti manjši od 0 ")} << false;
    }
    void limits()
    {
        QFETCH(double, znesek);
        QFETCH(QVariantMap, more);
        QFETCH(int, answer);
        QFETCH(QStringList, lines);
        QFETCH(bool, saved);
        PonFixture x;
        x.open();
        x.fill(QStringLiteral("7120"), znesek);
        for (auto it = more.begin(); it != more.end(); ++it)
            x.t().fieldByName(it.key()).setValue(it.value());
        if (!lines.isEmpty())
            x.expectErrorList(answer);
        x.save();
        QCOMPARE(x.lists.size(), lines.isEmpty() ? 0 : 1);
        if (!lines.isEmpty())
            QCOMPARE(x.lists.first().split(QLatin1Char('\n')), lines);
        QCOMPARE(x.rows(), saved ? 1 : 0);
    }

    // The date: asked for by 7110, required there and limited to the year; left out by 7120,
    // where a date entered before is dropped.
    void paymentDate()
    {
        PonFixture x;
        x.open();
        x.fill(QStringLiteral("7110"), 100);
        QVERIFY(x.form->DTPDatum->isVisibleTo(x.form));
        QVERIFY(x.f("Datum").Required);
        x.expectErrorList(2);
        x.save();
        QCOMPARE(x.lists, QStringList{kNapaka + QStringLiteral("Polje Datum izplačila ne sme biti prazno!")});
        x.f("Datum").setValue(QDate(2012, 12, 31));
        x.lists.clear();
        x.expectErrorList(2);
        x.save();
        QCOMPARE(x.lists.size(), 1);
        QCOMPARE(x.rows(), 0);
        x.f("Datum").setValue(QDate(2013, 3, 5));
        x.f("ID_VrstaPon").setValue(x.code(QStringLiteral("7120")));
        QVERIFY(!x.form->DTPDatum->isVisibleTo(x.form));
        QVERIFY(x.f("Datum").isNull());
        x.save();
        QCOMPARE(x.rows(), 1);
    }

    // Duplicates: the same code and pair on the same date ask; another date does not; the sitting
    // fees (code key 8) never ask.
    void duplicatesByDate()
    {
        PonFixture x;
        x.open();
        x.fill(QStringLiteral("7110"), 100, QDate(2013, 3, 5));
        x.save();
        QTest::mouseClick(x.form->BBNov, Qt::LeftButton);
        x.fill(QStringLiteral("7110"), 200, QDate(2013, 4, 5));
        x.save();
        QCOMPARE(x.env.dialogs.texts(), QStringList());
        QCOMPARE(x.rows(), 2);
        QTest::mouseClick(x.form->BBNov, Qt::LeftButton);
        x.fill(QStringLiteral("7110"), 300, QDate(2013, 3, 5));
        x.env.dialogs.answer(Button::Yes);
        x.save();
        QCOMPARE(x.env.dialogs.texts(), QStringList{QStringLiteral("Za zavezanca že obstaja ta oznaka vrste dohodka. Ali želite te podatke potrditi!")});
        QCOMPARE(x.rows(), 2);
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT SUM(Znesek) FROM VirPon")).toDouble(), 500.0);
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT SIFRA FROM VrstaPon WHERE ID_VrstaPon = 8")).toString(), QStringLiteral("7210"));
        for (double z : {10.0, 20.0}) {
            QTest::mouseClick(x.form->BBNov, Qt::LeftButton);
            x.fill(QStringLiteral("7210"), z, QDate(2013, 6, 1));
            x.save();
        }
        QCOMPARE(x.env.dialogs.texts().size(), 1);
        QCOMPARE(x.rows(), 4);
    }

    // A row typed into the real entry window.
    void typedRow()
    {
        PonFixture x;
        x.form->show();
        x.form->ShowRecord(false, 0, 0);
        QVERIFY(test::activate(x.form));
        QVERIFY(!x.form->DBRGRezidentstvo->isVisible());
        test::typeAndLeave(x.form->EditIzpDs, QStringLiteral("12345679"));
        test::typeAndLeave(x.form->EditZavDS, QStringLiteral("76543218"));
        QComboBox *combo = x.form->DBComboVirDoh;
        combo->setFocus();
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(QStringLiteral("7120"))) {
                combo->setCurrentIndex(i);
                emit combo->activated(i);
            }
        test::typeAndLeave(x.form->Zneski.value(QStringLiteral("Znesek")), QStringLiteral("2500,5"));
        test::typeAndLeave(x.form->Zneski.value(QStringLiteral("ZnesekO")), QStringLiteral("1000"));
        if (!qEnvironmentVariable("KQZ_SCREENSHOTS").isEmpty())
            x.form->grab().save(qEnvironmentVariable("KQZ_SCREENSHOTS") + QStringLiteral("/virpon-vnos.png"));
        QTest::mouseClick(x.form->BBShrani, Qt::LeftButton);
        QCOMPARE(x.lists, QStringList());
        QCOMPARE(x.rows(), 1);
        QSqlQuery q = execSql(x.db(), QStringLiteral("SELECT Znesek, ZnesekO, Rezident, ID_POsebe, ID_Zavezanec FROM VirPon"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 2500.5);
        QCOMPARE(q.value(1).toDouble(), 1000.0);
        QCOMPARE(q.value(2).toString(), QStringLiteral("R"));
        QCOMPARE(q.value(3).toDouble(), x.izp);
        QCOMPARE(q.value(4).toDouble(), x.zav);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }
};

QTEST_MAIN(TestVpon)
#include "tst_vpon.moc"
