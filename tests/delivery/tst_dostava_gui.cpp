// VIR.DAT delivered as its user meets it: the main window's command, the real delivery dialog,
// the criterion with "Pripravi", the writer, the preview, and when online the zip and the
// portal's login page; and one file of each other template through its own command.

#include "D022Pdoh.h"
#include "F022Dir.h"
#include "F022KvSkupKM.h"
#include "F022KVir.h"
#include "F022Napake.h"
#include "F022ULMO.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "R022SAsc.h"
#include "U022Dostava.h"
#include "U022Viri.h"
#include "U022Meni.h"
#include "U022Vrste.h"
#include "database.h"
#include "dbwidgets.h"
#include "help.h"
#include "httpfixture.h"
#include "registerfixture.h"
#include "registry.h"
#include "ziptools.h"
#include "../framework/testwindows.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace kqz;

namespace {

using test::screenshot;

// The file's rights as `ls -l` shows them (0644), -1 when it is missing.
int fileMode(const QString &path)
{
    // stat follows a symbolic link, so for a link this returns the target's rights. Masking with
    // 07777 drops the file-type bits and keeps the rights and the set-id/sticky bits. For example,
    // a regular rw-r--r-- file has st_mode 0100644, which gives 0644.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets up the whole program for one test. The globals are assigned first, then the writers, source
// data and source windows are created, and the kinds, sources and deliveries are registered before
// the menu is updated. The destructor frees and nulls each global, so the next test's fixture
// never sees a freed window.
struct Program : test::RegisterFixture {
    Program()
    {
        FRM022XLeto = new TFRM022XLeto;
        FRM022Dir = new TFRM022Dir;
        window = new TFRM022XMni;
        FRM022XMni = window;
        // Caps any request made through IdHTTPVerzija at 2000 ms. This matters offline, where
        // online(false) points the connection at a port nobody serves.
        window->IdHTTPVerzija.timeoutMs = 2000;
        // The page that online(true) points PovezavaURL at. The server returns this body as given.
        server.page("/v", "<input value=\"9.1.2.0\">");
        FRM022ULMO = new TFRM022ULMO;
        RPT022SAsc = new TRPT022SAsc;
        // The writers are parented to `owner`. UstvariPodatkeVirov and UstvariOknaVirov get no
        // parent and are undone by UniciVire in the destructor.
        UstvariPisce(&owner);
        UstvariPodatkeVirov(nullptr);
        UstvariOknaVirov(nullptr);
        DodajEvidence();
        DodajVire();
        DodajDostavo();
        window->UpdateMenu();
        // The opener records each URL and reports success instead of opening it. The online runs
        // compare `opened` with the portal's login page, and the offline runs expect it to stay
        // empty.
        setUrlOpener([this](const QUrl &u) {
            opened << u.toString();
            return true;
        });
        // The export directory of an earlier delivery.
        Registry::instance().writeString(QStringLiteral("\\Software\\KQZ\\Morvik2013\\Direktoriji\\Izvoz"), QStringLiteral("VSIVIRI"),
                                         QDir::toNativeSeparators(out.path() + QLatin1Char('/')));
    }
    ~Program()
    {
        setUrlOpener(nullptr);
        // Empties the kind table that DodajEvidence, DodajVire and DodajDostavo filled, so the
        // next fixture registers every kind afresh instead of finding stale rows.
        KindTable::instance().clear();
        UniciVire();
        // DM022PDoh is not created in the constructor, but it is deleted and nulled here. Deleting
        // a null pointer does nothing.
        delete DM022PDoh;
        DM022PDoh = nullptr;
        delete RPT022SAsc;
        RPT022SAsc = nullptr;
        delete FRM022ULMO;
        FRM022ULMO = nullptr;
        // `window` is also held in FRM022XMni, so only one delete is done and the global is the
        // one nulled.
        delete window;
        FRM022XMni = nullptr;
        delete FRM022Dir;
        FRM022Dir = nullptr;
        delete FRM022XLeto;
        FRM022XLeto = nullptr;
    }
    void online(bool on)
    {
        window->PovezavaURL = on ? server.url(QStringLiteral("/v")) : QStringLiteral("http://127.0.0.1:1/v.htm");
    }
    // Native separators, because this string is compared with the text the delivery dialog shows
    // in ELokacija.
    QString file() const { return QDir::toNativeSeparators(out.filePath(QStringLiteral("VIR.DAT"))); }

    // Owned by the fixture and deleted in its destructor.
    TFRM022XMni *window;
    QObject owner;   // the writers and the withdrawal's data module, freed with the fixture
    test::HttpFixture server;
    QTemporaryDir out;
    // Every URL passed to the opener, in order.
    QStringList opened;
};

} // namespace

// Drives the deliveries through the main window's QActions. Each modal dialog is answered by a
// handler queued with test::onModal before the command is triggered, so trigger() returns only
// after the whole flow has run.
class TestDostavaGui : public QObject {
    Q_OBJECT

private slots:
    // Runs the VIR.DAT delivery once against the fixture's server and once with no server
    // reachable.
    void deliverFromTheMainWindow_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void deliverFromTheMainWindow()
    {
        QFETCH(bool, online);
        // The file and its zip hold names, tax numbers and amounts: only their owner reads them,
        // whatever the umask, also where a file of that name was there before.
        const mode_t umaskBefore = ::umask(022);
        // The guard restores the umask even when a QVERIFY or QCOMPARE returns early, so later
        // tests keep the process umask they started with.
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        Program p;
        p.online(online);
        // Plants files left by an earlier delivery with rights 0644. The delivery must overwrite
        // VIR.DAT and still end at 0600. Offline, VIR.zip must keep its 0644.
        for (const char *earlier : {"VIR.DAT", "VIR.zip"}) {
            QFile old(p.out.filePath(QLatin1String(earlier)));
            QVERIFY(old.open(QIODevice::WriteOnly));
            QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        p.env.dialogs.answer(Button::Yes);   // "... že obstaja. Ali jo želite prepisati?"
        // addPerson takes a role ("P" payer, "Z" taxpayer), name, surname and tax number, and
        // returns the key used in rows and criteria.
        const double izp = p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), QString(), QStringLiteral("12345679"));
        const double zav = p.addPerson(QStringLiteral("Z"), QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        // The income kind is looked up by its code 1101, and that code appears in the expected
        // line.
        const int code = selectValue(p.db(), QStringLiteral("SELECT ID_VrstaDoh FROM VrstaDoh WHERE Sifra = '1101'")).toInt();
        // Amounts are written as cents in 11 zero-padded digits followed by a sign character.
        // 1234.56 becomes "00000123456 ", 100 becomes "00000010000 ", and 250.5 becomes
        // "00000025050 ".
        p.addRow(QStringLiteral("VirDoh"), {{QStringLiteral("LL"), QStringLiteral("2013")},
                                            {QStringLiteral("ID_POsebe"), izp},
                                            {QStringLiteral("ID_Zavezanec"), zav},
                                            {QStringLiteral("ID_VrstaDoh"), code},
                                            {QStringLiteral("Znesek"), 1234.56},
                                            {QStringLiteral("Stroski"), 0},
                                            {QStringLiteral("Prispevki"), 100},
                                            {QStringLiteral("AkontacijaRS"), 250.5},
                                            {QStringLiteral("AkontacijaEU"), 0},
                                            {QStringLiteral("Rezident"), QStringLiteral("R")}});

        // The delivery dialog offers the last export directory; "V redu" confirms.
        QString offered, caption;
        // First modal: the delivery dialog. It must be FRM022ULMO, and its caption and offered
        // path are kept for the checks after trigger().
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022ULMO));
            offered = FRM022ULMO->ELokacija->text();
            caption = FRM022ULMO->windowTitle();
            screenshot(FRM022ULMO, "delivery-dialog");
            QTest::mouseClick(FRM022ULMO->BVredu, Qt::LeftButton);
        });
        // The criterion: the payer chosen, "Pripravi".
        QString button;
        // Second modal: the criterion. Its button text is read before the click ("Pripravi"), and
        // the checks after trigger() expect it to be "V redu" again once the flow ends.
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022Kvdh));
            button = FRM022Kvdh->BitBtn1->text();
            QVERIFY(FRM022Kvdh->DBLIzp->setKeyValue(izp));
            screenshot(FRM022Kvdh, "delivery-criterion");
            QTest::mouseClick(FRM022Kvdh->BitBtn1, Qt::LeftButton);
        });
        // The preview of the written file.
        QStringList previewed;
        // Third modal: the print preview. QRMemo is read while it is open and then rejected, so
        // nothing is printed.
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QVERIFY(qobject_cast<QPrintPreviewDialog *>(d));
            previewed = RPT022SAsc->QRMemo;
            screenshot(d, "delivery-preview");
            d->reject();
        });
        // Runs the whole flow synchronously. The three handlers above fire inside this call in the
        // order the dialogs open.
        p.window->HandlerAction(QStringLiteral("DostavaVirDatClick"))->trigger();

        // The caption ends with a space, as the dialog sets it.
        QCOMPARE(caption, QStringLiteral("FRM022ULMO - Dostava VIR.DAT - podatkov o izplačanih dohodkih "));
        QCOMPARE(offered, p.file());
        QCOMPARE(button, QStringLiteral("Pripravi"));
        QCOMPARE(FRM022Kvdh->BitBtn1->text(), QStringLiteral("V redu"));
        QCOMPARE(p.window->Povezava, online);

        QFile written(p.file());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // A zero amount in the 12-character amount layout.
        const QByteArray zero = "00000000000 ";
        // Two CRLF lines of 145 characters each. The first holds the taxpayer's row. The second,
        // numbered 0000002, has tax number, name and surname blank, resident blank, and the same
        // amounts as the single row.
        QCOMPARE(bytes, QByteArray("13" "12345679" "0000001" "76543218" "JANEZ               " "NOVAK               " "1101"
                                   "00000123456 " + zero + "00000010000 " "00000025050 " "R" " " + zero + "              \r\n"
                                   "13" "12345679" "0000002" "        " "                    " "                    " "1101"
                                   "00000123456 " + zero + "00000010000 " "00000025050 " " " " " + zero + "              \r\n"));
        // The preview shows one entry per written line.
        QCOMPARE(previewed.size(), 2);
        // 0600 despite umask 022 and the 0644 file that stood at this name before.
        QCOMPARE(fileMode(p.file()), 0600);

        const QString zip = p.out.filePath(QStringLiteral("VIR.zip"));
        // Online: the zip holds exactly the written file under the name VIR.DAT, and the portal's
        // login page is opened once. Offline: neither is touched.
        if (online) {
            QCOMPARE(fileMode(zip), 0600);
            const auto entries = test::zipEntries(zip);
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.at(0).name, QStringLiteral("VIR.DAT"));
            QCOMPARE(entries.at(0).data, bytes);
            QCOMPARE(p.opened, QStringList{TFRM022ULMO::PortalLogin});
        } else {
            QCOMPARE(fileMode(zip), 0644);   // an earlier delivery's, untouched
            QVERIFY(p.opened.isEmpty());
        }
        // Counts dialogs that arrived with no handler or answer waiting. Zero means the flow
        // showed only the dialogs handled above.
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // A link at the delivery file's name, put there by someone who can write the export folder,
    // leads to another file of the user: the delivery from the main window puts its own file at
    // the name, previews and packs that file, and leaves the linked file as it was.
    void aLinkAtTheDeliveryNameLeavesTheLinkedFileAlone()
    {
        Program p;
        p.online(true);
        // A separate directory plays the user's home, with a file that must survive the delivery
        // byte for byte.
        QTemporaryDir home;
        const QString mine = home.filePath(QStringLiteral(".profile"));
        const QByteArray own("export PATH=/usr/bin\n");
        {
            QFile f(mine);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(own), own.size());
        }
        // VIR.DAT in the export directory becomes a symbolic link to that file before the delivery
        // runs.
        QVERIFY(QFile::link(mine, p.out.filePath(QStringLiteral("VIR.DAT"))));
        p.env.dialogs.answer(Button::Yes);   // "... že obstaja. Ali jo želite prepisati?"
        const double izp = p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), QString(), QStringLiteral("12345679"));
        const double zav = p.addPerson(QStringLiteral("Z"), QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        const int code = selectValue(p.db(), QStringLiteral("SELECT ID_VrstaDoh FROM VrstaDoh WHERE Sifra = '1101'")).toInt();
        // Only Znesek is given among the amounts; the other amount columns are left unset.
        p.addRow(QStringLiteral("VirDoh"), {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), izp},
                                            {QStringLiteral("ID_Zavezanec"), zav}, {QStringLiteral("ID_VrstaDoh"), code},
                                            {QStringLiteral("Znesek"), 1234.56}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        // These handlers do not check which dialog they get. Their order alone matches delivery
        // dialog, criterion and preview.
        test::onModal(p.env.dialogs, [&](QDialog *) { QTest::mouseClick(FRM022ULMO->BVredu, Qt::LeftButton); });
        test::onModal(p.env.dialogs, [&](QDialog *) {
            QVERIFY(FRM022Kvdh->DBLIzp->setKeyValue(izp));
            QTest::mouseClick(FRM022Kvdh->BitBtn1, Qt::LeftButton);
        });
        QStringList previewed;
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            previewed = RPT022SAsc->QRMemo;
            d->reject();
        });
        p.window->HandlerAction(QStringLiteral("DostavaVirDatClick"))->trigger();

        QFile mineAfter(mine);
        QVERIFY(mineAfter.open(QIODevice::ReadOnly));
        QCOMPARE(mineAfter.readAll(), own);
        const QFileInfo written(p.out.filePath(QStringLiteral("VIR.DAT")));
        // Checked before fileMode, since stat follows links. Were VIR.DAT still a link, the mode
        // read would be the target's.
        QVERIFY(!written.isSymLink());
        QCOMPARE(fileMode(written.filePath()), 0600);
        QFile delivered(written.filePath());
        QVERIFY(delivered.open(QIODevice::ReadOnly));
        const QByteArray bytes = delivered.readAll();
        // The taxpayer's line and the payer's line.
        QCOMPARE(bytes.count("\r\n"), 2);
        QVERIFY(bytes.startsWith("13" "12345679" "0000001" "76543218" "JANEZ"));
        QCOMPARE(previewed.size(), 2);
        // The zip entry equals the new VIR.DAT bytes, so the packed file is the delivery's own and
        // not the link's target.
        const auto entries = test::zipEntries(p.out.filePath(QStringLiteral("VIR.zip")));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).data, bytes);
        QCOMPARE(p.opened, QStringList{TFRM022ULMO::PortalLogin});
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // Every line refused by its test before it is written: the list says why, then the delivery
    // says that there is nothing to deliver, as for an empty selection; the file is written empty,
    // nothing is previewed or zipped and the portal stays closed.
    void deliveryWithEveryLineRefusedDeliversNothing()
    {
        Program p;
        p.online(true);
        const double izp = p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), QString(), QStringLiteral("12345679"));
        // ANA is added with role "P" and tax number 30000001. deliveryLeavesOutAFailingLine shows
        // a row with this taxpayer being refused with an error, and here it is the only row.
        const double ana = p.addPerson(QStringLiteral("P"), QStringLiteral("ANA"), QString(), QStringLiteral("30000001"));
        p.addRow(QStringLiteral("VirObr"), {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), izp},
                                            {QStringLiteral("ID_Zavezanec"), ana}, {QStringLiteral("ID_VrstaObr"), 1},
                                            {QStringLiteral("Znesek"), 12.5}});
        // The kind's row supplies the criterion dialog and its payer control, which differ by
        // kind.
        const KindRow *kind = KindTable::instance().kind(QStringLiteral("VIROBR.DAT"));
        QVERIFY(kind);
        QStringList order;
        // Each handler records the dialog's objectName, so the check below fixes both the order
        // and the count of modal dialogs.
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            order << d->objectName();
            QTest::mouseClick(FRM022ULMO->BVredu, Qt::LeftButton);
        });
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            order << d->objectName();
            QVERIFY(kind->controls.payer->setKeyValue(izp));
            QTest::mouseClick(kind->criterion->BitBtn1, Qt::LeftButton);
        });
        // Third modal: the error list is closed with its button, and any other dialog is rejected.
        // The order check then requires that no preview followed.
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            order << d->objectName();
            if (d == FRM022Napake)
                QTest::mouseClick(FRM022Napake->BBNapake, Qt::LeftButton);
            else
                d->reject();
        });
        p.window->HandlerAction(QStringLiteral("DostavaVirObrClick"))->trigger();

        QCOMPARE(order, (QStringList{FRM022ULMO->objectName(), kind->criterion->objectName(), QStringLiteral("FRM022Napake")}));
        // The only message box shown during the flow.
        QCOMPARE(p.env.dialogs.texts(), QStringList{QStringLiteral("Ni podatkov za prenos!")});
        QVERIFY(QFileInfo::exists(p.out.filePath(QStringLiteral("VIROBR.DAT"))));
        // The file exists at 0 bytes, and no zip was made, since the portal was not opened.
        QCOMPARE(QFileInfo(p.out.filePath(QStringLiteral("VIROBR.DAT"))).size(), 0);
        QVERIFY(!QFileInfo::exists(p.out.filePath(QStringLiteral("VIROBR.zip"))));
        QVERIFY(p.opened.isEmpty());
        // The criterion's button is back to "V redu" after the refused delivery, as after a
        // completed one.
        QCOMPARE(kind->criterion->BitBtn1->text(), QStringLiteral("V redu"));
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // Every delivery the shipped menu shows is there once its kind is: each kind's row carries
    // its writer.
    void shippedDeliveriesAreVisible()
    {
        Program p;
        const QList<QAction *> actions = p.window->findChildren<QAction *>();
        int checked = 0;
        // Walks the shipped menu table. It skips entries that are not deliveries or not shown, and
        // entries whose target kind is not registered in this build.
        for (const MenuEntry &e : MainMenuTable()) {
            if (e.command != Command::Delivery || !e.shown)
                continue;
            const KindRow *kind = KindTable::instance().kind(QString::fromUtf8(e.target));
            if (!kind)
                continue;
            QVERIFY2(kind->canDeliver(), e.target);
            QAction *shown = nullptr;
            // Matches the action by caption. If several actions share a caption, the last one
            // found is checked.
            for (QAction *a : actions)
                if (a->text() == QString::fromUtf8(e.caption))
                    shown = a;
            QVERIFY2(shown && shown->isVisible(), e.caption);
            ++checked;
        }
        // A floor on the count, so the test cannot pass by skipping every entry when the table or
        // the kinds change.
        QVERIFY(checked >= 15);
    }

    // One file of each template through the main window's command of its kind: the dialog
    // offers the kind's file, the kind's criterion chooses the payer, the file is written.
    void deliverEachTemplate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("caption");
        QTest::newRow("amounts") << "VIROBR.DAT" << "DostavaVirObrClick"
                                 << "FRM022ULMO - Dostava VIROBR.DAT - podatkov o  obrestih, dosežene na denarne depozite pri bankah in "
                                    "hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji";
        QTest::newRow("capital gains") << "VIR5200.DAT" << "DostavaVir41Click"
                                       << "FRM022ULMO - Dostava VIR5200.DAT - podatkov za dobiček iz kapitala ";
        QTest::newRow("VIRVDC") << "VIRVDC.DAT" << "DostavaVirVdcClick"
                                << "FRM022ULMO - Dostava VIRVDC.DAT - podatkov o medletnem uveljavljanju olajšave za vzdrževane družinske člane";
        QTest::newRow("VIRPN2") << "VIRPN2.DAT" << "DostavaVirPn2Click"
                                << "FRM022ULMO - Dostava VIRPN2.DAT - podatkov o vplačanih premijah PDPZ...";
        // No rows are added for VIRPON.DAT, so the expected file is the payer's single line.
        QTest::newRow("empty VIRPON") << "VIRPON.DAT" << "DostavaVIRPONDATClick"
                                      << "FRM022ULMO - Dostava VIRPON.DAT - podatkov o izplačanih dohodkih članom poslovodstev in "
                                         "nadzornih organov v času finančne in gospodarske krize";
    }
    void deliverEachTemplate()
    {
        QFETCH(QString, file);
        QFETCH(QString, handler);
        QFETCH(QString, caption);
        Program p;
        // Offline, so no zip is made and the portal is not opened; only the written file is
        // compared.
        p.online(false);
        const double izp = p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), QString(), QStringLiteral("12345679"));
        // A second payer gets the same rows. The expected file holds only 12345679's lines, so the
        // criterion must filter by the payer chosen in it.
        const double other = p.addPerson(QStringLiteral("P"), QStringLiteral("Drugo d.o.o."), QString(), QStringLiteral("22222222"));
        const double zav = p.addPerson(QStringLiteral("Z"), QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        const QByteArray person = "76543218" "JANEZ               " "NOVAK               ";
        QByteArray want;
        // `want` is rebuilt on each pass with the same value, so its last assignment is the
        // expected file.
        for (const double payer : {izp, other}) {
            const QVariantMap base{{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), payer},
                                   {QStringLiteral("ID_Zavezanec"), zav}};
            QVariantMap row = base;
            if (file == QLatin1String("VIROBR.DAT")) {
                row.insert(QStringLiteral("ID_VrstaObr"), 1);
                row.insert(QStringLiteral("Znesek"), 12.5);
                p.addRow(QStringLiteral("VirObr"), row);
                // 12.5 becomes "00000001250 ". As in VIR.DAT, the second line has 48 blanks where
                // the taxpayer fields stand.
                want = "13" "12345679" "0000001" + person + "5300" "00000001250 " "\r\n"
                       "13" "12345679" "0000002" + QByteArray(48, ' ') + "5300" "00000001250 " "\r\n";
            } else if (file == QLatin1String("VIR5200.DAT")) {
                row.insert(QStringLiteral("ID_VrVira"), 1);
                row.insert(QStringLiteral("Izdajatelj"), QStringLiteral("KRKA"));
                row.insert(QStringLiteral("Kol_nab"), 0.05);
                row.insert(QStringLiteral("Cena_nab"), 1.25);
                row.insert(QStringLiteral("PretDod"), QStringLiteral("R"));
                p.addRow(QStringLiteral("vir41"), row);
                // The quantity is written with four decimals and the price with two, each in 12
                // digits: 0.05 becomes 000000000500 and 1.25 becomes 000000000125.
                const QByteArray amounts = "000000000500" "000000000125" "        " "000000000000" "000000000000";
                want = "13" "12345679" "0000001" + person + "5200" "01" " " "            " "KRKA                " "        " + amounts + "R" "\r\n"
                       "13" "12345679" "0000002" + QByteArray(48, ' ') + "5200" + QByteArray(35 + 8, ' ') + amounts + " " "\r\n";
            } else if (file == QLatin1String("VIRVDC.DAT")) {
                // The member number 1234567 is written zero-padded to 8 digits as "01234567", and
                // ID_VrstaVdc 1 appears as "A1". This kind's expected file has no second line.
                row.insert(QStringLiteral("ID_Clana"), 1234567);
                row.insert(QStringLiteral("Ime_Clana"), QStringLiteral("MIHA"));
                row.insert(QStringLiteral("Priimek_Clana"), QStringLiteral("NOVAK"));
                row.insert(QStringLiteral("Od_MM"), QStringLiteral("03"));
                row.insert(QStringLiteral("Do_MM"), QStringLiteral("12"));
                row.insert(QStringLiteral("ID_VrstaVdc"), 1);
                p.addRow(QStringLiteral("VirVdc"), row);
                want = "13" "12345679" "0000001" + person + "01234567" "MIHA                " "NOVAK               " "03" "12" "A1" "\r\n";
            } else if (file == QLatin1String("VIRPN2.DAT")) {
                // VIRPN2 uses its own column names for year, payer and insured person. Its line
                // puts the payer's name and the insured person's "NOVAK JANEZ", surname first.
                // 1234.56 is written as 0000123456, ten digits of cents. The second line carries
                // OznakaPN and StevPDR.
                p.addRow(QStringLiteral("VirPN2"), {{QStringLiteral("LLLL"), QStringLiteral("2013")}, {QStringLiteral("ID_Delodajalec"), payer},
                                                    {QStringLiteral("ID_Zavarovanec"), zav}, {QStringLiteral("ZnesekPremije"), 1234.56},
                                                    {QStringLiteral("OznakaPN"), QStringLiteral("PN2")}, {QStringLiteral("StevPDR"), QStringLiteral("SI56 0123")}});
                want = "13" "12345679" "0000001" "Podjetje d.o.o.     " " " "00000000" "76543218" "NOVAK JANEZ         " "        "
                       "0000123456" "0000000000" "00000000" "00000000" "\r\n"
                       "13" "12345679" "0000002" "PN2                          " "SI56 0123                   " "        "
                       "0000123456" "0000000000" "        " "99999999" "\r\n";
            } else {
                // A payer without rows still gets the one line of its payer.
                want = "13" "12345679" "0000001" + QByteArray(48, ' ') + "9999" "00000000000 " "00000000000 " "00000000000 " "00000000000 "
                       + QByteArray(8, ' ') + "\r\n";
            }
        }
        // The kind is found by its file name, and it must have a writer.
        const KindRow *kind = KindTable::instance().kind(file);
        QVERIFY(kind && kind->canDeliver());
        // The command is found by its handler name, as the menu wires it.
        QAction *command = p.window->HandlerAction(handler);
        QVERIFY(command);

        QString offered, shownCaption;
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022ULMO));
            offered = FRM022ULMO->ELokacija->text();
            shownCaption = FRM022ULMO->windowTitle();
            QTest::mouseClick(FRM022ULMO->BVredu, Qt::LeftButton);
        });
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(kind->criterion));
            QVERIFY(kind->controls.payer->setKeyValue(izp));
            screenshot(d, qPrintable(QStringLiteral("delivery-criterion-") + file));
            QTest::mouseClick(kind->criterion->BitBtn1, Qt::LeftButton);
        });
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QVERIFY(qobject_cast<QPrintPreviewDialog *>(d));
            screenshot(d, qPrintable(QStringLiteral("delivery-preview-") + file));
            d->reject();
        });
        command->trigger();

        QCOMPARE(shownCaption, caption);
        // The single remembered export directory is offered for each kind, joined with that kind's
        // own file name.
        QCOMPARE(offered, QDir::toNativeSeparators(p.out.filePath(file)));
        QFile written(p.out.filePath(file));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), want);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }
    // A line that fails its test before it is written: the delivery from the main window shows
    // the error list with the test's text after the file is written, and the file holds the
    // other line, numbered 1.
    void deliveryLeavesOutAFailingLine()
    {
        Program p;
        p.online(false);
        const double izp = p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), QString(), QStringLiteral("12345679"));
        const double ana = p.addPerson(QStringLiteral("P"), QStringLiteral("ANA"), QString(), QStringLiteral("30000001"));
        const double zav = p.addPerson(QStringLiteral("Z"), QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        // Two rows for the same payer: ANA's is refused by the line test, and JANEZ's is written.
        for (const double taxpayer : {ana, zav})
            p.addRow(QStringLiteral("VirObr"), {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), izp},
                                                {QStringLiteral("ID_Zavezanec"), taxpayer}, {QStringLiteral("ID_VrstaObr"), 1},
                                                {QStringLiteral("Znesek"), 12.5}});
        const KindRow *kind = KindTable::instance().kind(QStringLiteral("VIROBR.DAT"));
        QVERIFY(kind);
        QStringList order;
        QString shown;
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            order << d->objectName();
            QTest::mouseClick(FRM022ULMO->BVredu, Qt::LeftButton);
        });
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            order << d->objectName();
            QVERIFY(kind->controls.payer->setKeyValue(izp));
            QTest::mouseClick(kind->criterion->BitBtn1, Qt::LeftButton);
        });
        // Third modal: the error list, whose text is kept. The fourth handler rejects the preview
        // that follows it.
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            order << d->objectName();
            if (d == FRM022Napake) {
                shown = FRM022Napake->MNapake->toPlainText();
                screenshot(d, "delivery-error-list");
                QTest::mouseClick(FRM022Napake->BBNapake, Qt::LeftButton);
            }
        });
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            order << d->objectName();
            d->reject();
        });
        p.window->HandlerAction(QStringLiteral("DostavaVirObrClick"))->trigger();

        QCOMPARE(order.at(2), QStringLiteral("FRM022Napake"));
        // The refused row is named by its taxpayer's tax number.
        QCOMPARE(shown, QStringLiteral("NAPAKA: Med podatki VIROBR.DAT - podatki o obrestih na denarne depozite pri bankah in hranilnicah "
                                       "za nerezidenta z davčno številko 30000001 ni vnešenih dohodkov!"));
        QFile written(p.out.filePath(QStringLiteral("VIROBR.DAT")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // JANEZ's line takes number 0000001, because the refused row is not counted. The payer's
        // line, 0000002, carries only JANEZ's 12.5, since ANA's row is left out of it too.
        QCOMPARE(written.readAll(), QByteArray("13" "12345679" "0000001" "76543218" "JANEZ               " "NOVAK               " "5300"
                                               "00000001250 " "\r\n"
                                               "13" "12345679" "0000002") + QByteArray(48, ' ') + "5300" "00000001250 " "\r\n");
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // VIRSKUPKM.DAT through its command: its criterion shows the community without "<< Vse" and
    // asks for a payer and a community; the file holds that payer's members of that community.
    void deliverVirSkupKM()
    {
        Program p;
        p.online(false);
        const double izp = p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), QString(), QStringLiteral("12345679"));
        const double other = p.addPerson(QStringLiteral("P"), QStringLiteral("Drugo d.o.o."), QString(), QStringLiteral("22222222"));
        const double zav = p.addPerson(QStringLiteral("Z"), QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        // Communities have their own tax numbers. The first one, with nine digits, is written as
        // it stands.
        const double sku = p.addCommunity(QStringLiteral("PASNIK VRH"), QStringLiteral("123456789"));
        const double sku2 = p.addCommunity(QStringLiteral("PLANINA DOL"), QStringLiteral("20000006"));
        // Three rows: one per pairing of the two payers and the two communities. Only the izp/sku
        // row matches the criterion below.
        for (const auto &[payer, community] : {std::pair{izp, sku}, std::pair{other, sku}, std::pair{izp, sku2}})
            p.addRow(QStringLiteral("VirSkupKm"), {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), payer},
                                                   {QStringLiteral("ID_Zavezanec"), zav}, {QStringLiteral("ID_Skupnosti"), community},
                                                   {QStringLiteral("Delez"), 60.0}, {QStringLiteral("Znesek"), 1500.0}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        auto *k = FRM022KvSkupKM;
        QStringList refused;
        test::onModal(p.env.dialogs, [&](QDialog *) { QTest::mouseClick(FRM022ULMO->BVredu, Qt::LeftButton); });
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(k));
            // For this kind the community selector is shown, while the "<< Vse" button and the
            // taxpayer selector are hidden.
            QVERIFY(k->DBLSkupnost->isVisible());
            QVERIFY(!k->BBSkupnost->isVisible());
            QVERIFY(!k->DBLDavZav->isVisible());
            QVERIFY(k->DBLIzp->setKeyValue(izp));
            // The first click has only a payer chosen and is refused with a message while the
            // criterion stays open. The second click, after the community is set, goes on to the
            // preview.
            QTest::mouseClick(k->BitBtn1, Qt::LeftButton);
            refused = p.env.dialogs.texts();
            QVERIFY(k->DBLSkupnost->setKeyValue(sku));
            screenshot(d, "delivery-criterion-VIRSKUPKM.DAT");
            QTest::mouseClick(k->BitBtn1, Qt::LeftButton);
        });
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QVERIFY(qobject_cast<QPrintPreviewDialog *>(d));
            d->reject();
        });
        // The handler name is used exactly as the menu wires it.
        p.window->HandlerAction(QStringLiteral(
            "DostavaVIRSKUPKMpodatkovolanihagrarnihskupnostiskupnihpanikovinplaninkaterimsoseizplaalidrugihdohodkihiz70lenazakonaodohodnini1Click"))->trigger();
        QCOMPARE(refused, QStringList{QStringLiteral("Skupnost mora biti obvezno izbrana!")});
        QFile written(p.out.filePath(QStringLiteral("VIRSKUPKM.DAT")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // First line: the community's number, then its name padded to 40 characters, then 1500 as
        // 12 digits of cents (000000150000). Then the member's line, with share 60.0 written as
        // 06000 (two decimals in 5 digits). Last, the blank line carrying the share again.
        const QByteArray want = "13" "12345679" "0000001" "123456789" "PASNIK VRH" + QByteArray(30, ' ') + "000000150000" "  G" "\r\n"
                                "13" "12345679" "0000002" "123456789" "76543218" "JANEZ               " "NOVAK               " "06000" "R" "A" "\r\n"
                                "13" "12345679" "0000003" "123456789" + QByteArray(48, ' ') + "06000" " " " " "\r\n";
        QCOMPARE(written.readAll(), want);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }
};

// TestDostavaGui declares Q_OBJECT in this .cpp, so the moc output included below is needed for
// its slots to be registered and run.
KQZ_TEST_MAIN(TestDostavaGui)
#include "tst_dostava_gui.moc"
