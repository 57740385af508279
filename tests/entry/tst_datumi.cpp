// The dates of the entry windows, as a user meets them: the date edit takes a click and typing,
// the picker beside it never shows a date the row does not hold (a new row shows none), and
// moving to another row shows that row's date in both.

#include "F000Dxxx.h"
#include "F022DVPon.h"
#include "F022Napake.h"
#include "U022Vrste.h"
#include "database.h"
#include "dbwidgets.h"
#include "kindfixture.h"
#include "../framework/testwindows.h"

#include <QPushButton>

using namespace kqz;

namespace {

struct Kinds : test::KindFixture {
    Kinds() : KindFixture(Start::MainWindow, QString(), QStringLiteral("2013"))
    {
        izp = addPerson(test::Person::Podjetje);
        zav = addPerson(test::Person::Novak);
    }
    double izp = 0, zav = 0;
};

} // namespace

class TestDatumi : public QObject {
    Q_OBJECT

private slots:
    void dates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QVariantMap>("row"); // the kind's own columns of a stored row
        QTest::newRow("VIRPON payment") << "VIRPON.DAT" << "VirPon" << "Datum" << "DBEDatum" << "DTPDatum"
                                        << QVariantMap{{QStringLiteral("ID_VrstaPon"), 1}, {QStringLiteral("Znesek"), 100}};
        QTest::newRow("VIR5200 acquisition") << "VIR5200.DAT" << "vir41" << "Dat_nab" << "DBEDatumNabave" << "DTPDatumNabave"
                                             << QVariantMap{{QStringLiteral("ID_VrVira"), 1}};
        QTest::newRow("VIR5900 disposal") << "VIR5900.DAT" << "vir5900" << "Dat_prod" << "DBEDatumProdaje" << "DTPDatumProdaje"
                                          << QVariantMap{{QStringLiteral("ID_Vrsta5900"), 1}};
        QTest::newRow("VIRIFI acquisition") << "VIRIFI.DAT" << "virifi" << "Dat_nab" << "DBEDatumNabave" << "DTPDatumNabave"
                                            << QVariantMap{{QStringLiteral("ID_VrVira"), 1}};
        QTest::newRow("VIRPN2 insured's exit") << "VIRPN2.DAT" << "VirPN2" << "DatIzstopaZav" << "DBEDatIzstopaZav" << "DTPDatIzstopaZav"
                                               << QVariantMap{{QStringLiteral("DatVplacila"), QStringLiteral("2013-01-15")},
                                                              {QStringLiteral("OznakaPN"), QStringLiteral("PN-1")},
                                                              {QStringLiteral("ZnesekPremije"), 100}};
    }
    void dates()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, edit);
        QFETCH(QString, picker);
        QFETCH(QVariantMap, row);
        Kinds x;
        const bool pn2 = table == QLatin1String("VirPN2");
        for (const QDate &d : {QDate(2013, 3, 5), QDate(2013, 7, 20)}) {
            QVariantMap values = row;
            values.insert(pn2 ? QStringLiteral("LLLL") : QStringLiteral("LL"), QStringLiteral("2013"));
            values.insert(pn2 ? QStringLiteral("ID_Delodajalec") : QStringLiteral("ID_POsebe"), x.izp);
            values.insert(pn2 ? QStringLiteral("ID_Zavarovanec") : QStringLiteral("ID_Zavezanec"), x.zav);
            values.insert(field, d);
            x.addRow(table, values);
        }
        const KindRow *kind = KindTable::instance().kind(file);
        QVERIFY(kind);
        TFRM000Dxxx *form = kind->entry;
        auto *dateEdit = form->findChild<DBEdit *>(edit);
        auto *datePicker = form->findChild<DBDateEdit *>(picker);
        QVERIFY(dateEdit && datePicker);
        const QString key = form->KeyField;
        const double first = selectValue(x.db(), QStringLiteral("SELECT MIN(%1) FROM %2").arg(key, table)).toDouble();
        const double second = selectValue(x.db(), QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table)).toDouble();

        // a stored row shows its date in the edit and the picker; another row shows its own
        form->ShowRecord(false, 1, first);
        QVERIFY(test::activate(form));
        QCOMPARE(dateEdit->text(), QStringLiteral("5.3.2013"));
        QCOMPARE(datePicker->value(), QDate(2013, 3, 5));
        form->PositionOnIdent(second);
        QCOMPARE(dateEdit->text(), QStringLiteral("20.7.2013"));
        QCOMPARE(datePicker->value(), QDate(2013, 7, 20));
        form->PositionOnIdent(first);
        QCOMPARE(datePicker->value(), QDate(2013, 3, 5));

        // a new row holds no date, and the picker shows none
        QTest::mouseClick(form->BBNov, Qt::LeftButton);
        QCOMPARE(form->DSData()->state(), DataSetState::Insert);
        QVERIFY(form->DSData()->fieldByName(field).isNull());
        QCOMPARE(dateEdit->text(), QString());
        QVERIFY(!datePicker->value().isValid());
        QCOMPARE(datePicker->text().trimmed(), QString());

        // a click gives the edit the focus; the typed date is the row's and the picker's
        if (!dateEdit->isVisible()) {
            // the code decides whether the date is asked for: take one that asks
            QVERIFY(file == QLatin1String("VIRPON.DAT"));
            test::choose(static_cast<TFRM022DVPon *>(form)->DBComboVirDoh, QStringLiteral("7110"));
        }
        QVERIFY(dateEdit->isVisible());
        QTest::mouseClick(dateEdit, Qt::LeftButton);
        QVERIFY(dateEdit->hasFocus());
        test::typeAndLeave(dateEdit, QStringLiteral("9.4.2013"));
        QCOMPARE(form->DSData()->fieldByName(field).asDate(), QDate(2013, 4, 9));
        QCOMPARE(datePicker->value(), QDate(2013, 4, 9));
        form->DSData()->cancel();
        form->hide();
    }

    // VIRPON as typed: the date is refused while empty, and saved as typed.
    void virponTypedDate()
    {
        Kinds x;
        auto *form = static_cast<TFRM022DVPon *>(KindTable::instance().kind(QStringLiteral("VIRPON.DAT"))->entry);
        form->ShowRecord(false, 0, 0);
        QVERIFY(test::activate(form));
        test::typeAndLeave(form->EditIzpDs, QStringLiteral("12345679"));
        test::typeAndLeave(form->EditZavDS, QStringLiteral("76543218"));
        test::choose(form->DBComboVirDoh, QStringLiteral("7110"));
        test::typeAndLeave(form->Zneski.value(QStringLiteral("Znesek")), QStringLiteral("100"));
        QVERIFY(!form->DTPDatum->value().isValid());
        x.expectErrorList(2);
        QTest::mouseClick(form->BBShrani, Qt::LeftButton);
        QCOMPARE(x.lists, QStringList{QStringLiteral("NAPAKA: Polje Datum izplačila ne sme biti prazno!")});
        QCOMPARE(x.count(QStringLiteral("VirPon")), 0);

        QTest::mouseClick(form->DBEDatum, Qt::LeftButton);
        test::typeAndLeave(form->DBEDatum, QStringLiteral("15.5.2013"));
        QCOMPARE(form->DTPDatum->value(), QDate(2013, 5, 15));
        test::screenshot(form, "virpon-datum");
        x.lists.clear();
        QTest::mouseClick(form->BBShrani, Qt::LeftButton);
        QCOMPARE(x.lists, QStringList());
        QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT Datum FROM VirPon")).toString(), QStringLiteral("2013-05-15"));
        QCOMPARE(x.env.dialogs.unexpected, 0);
        form->hide();
    }
};

QTEST_MAIN(TestDatumi)
#include "tst_datumi.moc"
