// Every kind of the kind table is whole in the started program: its delivery code with the
// delivery dialog's caption and memo, its file's layout and writer, the family sheet its entry
// window stands on, the delete guard's row of its table, its help topics and its menu rows. A
// kind added in some of these places and not in the others fails here.

#include "D022Pdoh.h"
#include "D022PodrejeniPosebe.h"
#include "F000Dxxx.h"
#include "F000Sxxx.h"
#include "F022DVir.h"
#include "F022ULMO.h"
#include "UfrmUmik.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "U022Dostava.h"
#include "U022Meni.h"
#include "U022Vir.h"
#include "U022Vrste.h"
#include "U022Vzorci.h"
#include "Uhelp.h"
#include "testenv.h"

#include <QAction>
#include <algorithm>

using namespace kqz;

class TestVrste : public QObject {
    Q_OBJECT

    test::TestEnvironment *env = nullptr;

private slots:
    void initTestCase()
    {
        env = new test::TestEnvironment;
        InitialiseModules();
        UstvariPodatke();
        UstvariOkna();
    }

    void cleanupTestCase()
    {
        UniciVse();
        QVERIFY(!FRM022XMni && !FRM022ULMO && !KindTable::instance().kind(QStringLiteral("VIR.DAT")));
        delete env;
    }

    // The started program has built no kind's or register's window yet; the first use of a kind
    // builds its own (a capital-gains kind the three of its family), nothing else.
    void windowsWaitForFirstUse()
    {
        QVERIFY(FRM022XMni->findChildren<TFRM000Dxxx *>().isEmpty());
        QVERIFY(FRM022XMni->findChildren<TFRM000Sxxx *>().isEmpty());
        QVERIFY(!FRM022ULMO && !frmUmik);
        for (const KindFile &k : KindFiles())
            QVERIFY2(!KindTable::instance().kind(QLatin1String(k.file))->hasWindows(), k.file);
        for (const char *name : {"Zavezanci", "Izplacevalci", "Skupnosti"})
            QVERIFY2(!KindTable::instance().registerRow(QLatin1String(name))->hasWindows(), name);

        const KindRow *row = KindTable::instance().kindWithWindows(QStringLiteral("VIR5900.DAT"));
        QVERIFY(row && row->hasWindows() && row->entry && row->list && row->criterion);
        QCOMPARE(row->entry->parent(), FRM022XMni);
        QCOMPARE(FRM022XMni->findChildren<TFRM000Dxxx *>().size(), 3);
        QVERIFY(!KindTable::instance().kind(QStringLiteral("VIR.DAT"))->hasWindows());
        QCOMPARE(KindTable::instance().kindWithWindows(QStringLiteral("VIR5900.DAT"))->entry, row->entry);

        const RegisterRow *payers = KindTable::instance().registerWithWindows(QStringLiteral("Izplacevalci"));
        QVERIFY(payers && payers->hasWindows() && payers->list && payers->entry);
        QCOMPARE(FRM022XMni->findChildren<TFRM000Dxxx *>().size(), 4);

        // the delivery dialog, when a delivery first asks for it
        KindTable::instance().delivery.prepare(QStringLiteral("tema"), 10);
        QVERIFY(FRM022ULMO && FRM022ULMO->parent() == FRM022XMni);
        QCOMPARE(FRM022ULMO->TipDatoteke, 10);
        QVERIFY(!frmUmik);
    }

    void kindIsWhole_data()
    {
        QTest::addColumn<QString>("file");
        for (const KindFile &k : KindFiles())
            QTest::newRow(k.file) << QString::fromLatin1(k.file);
    }

    void kindIsWhole()
    {
        QFETCH(QString, file);

        // the delivery code, as the delivery dialog numbers the file, with its caption and memo
        const int code = KindCode(file);
        QVERIFY(code >= 0);
        const DeliveryKind *delivery = DeliveryKindOf(code);
        QVERIFY(delivery);
        QCOMPARE(QString::fromLatin1(delivery->file), file);
        QVERIFY(delivery->caption && *delivery->caption);
        QVERIFY(delivery->memo && OknoULMO().memo(QString::fromLatin1(delivery->memo)));

        // the row of the kind table, which the delivery command runs
        const KindRow *row = KindTable::instance().kindWithWindows(file);
        QVERIFY(row);
        QCOMPARE(row->code, code);
        QVERIFY(row->canDeliver());

        // the layout of the file and its writer
        const TOpisDatoteke opis = file == QLatin1String("VIR.DAT") ? OpisVirDat() : OpisDatoteke(file);
        QCOMPARE(opis.Datoteka, file);
        QVERIFY(!opis.Polja.isEmpty());
        QVERIFY(Pisec(file));
        QCOMPARE(Pisec(file)->Opis().Datoteka, file);
        QCOMPARE(row->query, &Pisec(file)->QVdh);

        // the family sheet of its entry window
        const auto *entry = dynamic_cast<const TFRM022DVir *>(row->entry);
        QVERIFY(entry);
        const KindSheet &sheet = entry->Sheet();
        QCOMPARE(sheet.file, file);

        // the delete guard knows its table, by the file the users know
        const auto &guarded = TDM022PodrejeniPosebe::Tabele();
        const auto guard = std::find_if(guarded.begin(), guarded.end(), [&](const auto &t) { return t.file == file; });
        QVERIFY(guard != guarded.end());
        QCOMPARE(guard->table.toLower(), sheet.table.toLower());
        QVERIFY(!guard->personColumns.isEmpty());

        // its help topics
        QVERIFY(!HelpRec.Dostava.value(file).isEmpty());
        QVERIFY(!HelpRec.Vnos.value(file).isEmpty());

        // its entry, review and delivery rows of the menu, each with the main window's action
        for (const Command command : {Command::Entry, Command::Review, Command::Delivery}) {
            int rows = 0;
            for (const MenuEntry &e : MainMenuTable()) {
                if (e.command != command || !e.target || file != QLatin1String(e.target))
                    continue;
                ++rows;
                QVERIFY2(e.handler && FRM022XMni->HandlerAction(QString::fromLatin1(e.handler)), e.caption);
            }
            QVERIFY2(rows >= 1, qPrintable(QStringLiteral("%1: command %2").arg(file).arg(int(command))));
        }
    }

    // Every file the delivery dialog numbers is a kind of the table, but for the withdrawal's
    // file (set by its wizard) and VIRSPR.DAT, which no command sets.
    void everyNumberedFileIsAKind()
    {
        for (int code = 0; code <= 18; ++code) {
            const DeliveryKind *delivery = DeliveryKindOf(code);
            QVERIFY(delivery);
            const QString file = QString::fromLatin1(delivery->file);
            QCOMPARE(DeliveryKindOf(file), delivery);
            const bool kind = KindFileOf(file) != nullptr;
            QVERIFY2(kind == (code != 5 && code != 12), qPrintable(file));
            QCOMPARE(KindCode(file), kind ? code : -1);
        }
        QVERIFY(!DeliveryKindOf(19));
        QVERIFY(!DeliveryKindOf(QStringLiteral("VIRX.DAT")));
    }
};

KQZ_TEST_MAIN(TestVrste)
#include "tst_vrste.moc"
