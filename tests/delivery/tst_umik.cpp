// The withdrawal wizard on the real windows: its pages and buttons, its messages, the requests
// it saves, and VIRUMIK.DAT written, previewed and, online, packed for the portal.

#include "F022Dir.h"
#include "F022ULMO.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "R022SAsc.h"
#include "U022Dostava.h"
#include "U022Vir.h"
#include "U022Viri.h"
#include "U022Vrste.h"
#include "UfrmUmik.h"
#include "database.h"
#include "dbwidgets.h"
#include "help.h"
#include "menutools.h"
#include "registerfixture.h"
#include "registry.h"
#include "uDMUmik.h"
#include "ziptools.h"
#include "../framework/testwindows.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace kqz;

namespace {

using test::screenshot;

// The file's rights as `ls -l` shows them (0644), -1 when it is missing.
int fileMode(const QString &path)
{
    // stat() fills st only on success, so a missing path returns -1. Masking with 07777 keeps the
    // permission bits and drops the file-type bits. For example, a regular file whose st_mode is
    // 0100600 gives 0600.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Fixture for the wizard tests. It creates the global windows and data module the wizard uses and
// points the export directory at a temporary folder. It also registers two payers, so every test
// starts with an empty request list.
struct Wizard : test::RegisterFixture {
    Wizard()
    {
        // Saved requests must carry this working year. savesWithTheWorkingYearAndAKey reads back
        // LL "2013", and rows of another year are left out of the delivery.
        NastaviDelovnoLeto([] { return QStringLiteral("2013"); });
        FRM022Dir = new TFRM022Dir;
        FRM022ULMO = new TFRM022ULMO;
        RPT022SAsc = new TRPT022SAsc;
        DMUmik = new TDMUmik;
        // The wizard is built on the data module, so DMUmik must exist before it. The destructor
        // deletes them in the opposite order.
        frmUmik = new TfrmUmik(*DMUmik);
        // URLs are recorded instead of opened. An online delivery is then checked by the single
        // entry in `opened`.
        setUrlOpener([this](const QUrl &u) {
            opened << u.toString();
            return true;
        });
        // The trailing separator matters. The delivery page offers this directory joined with
        // VIRUMIK.DAT, which must equal file().
        Registry::instance().writeString(QStringLiteral("\\Software\\KQZ\\Morvik2013\\Direktoriji\\Izvoz"), QStringLiteral("VSIVIRI"),
                                         QDir::toNativeSeparators(out.path() + QLatin1Char('/')));
        // The payer's tax number 12345679 is what the written VIRUMIK.DAT lines carry after their
        // first two characters.
        payer = addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), QString(), QStringLiteral("12345679"));
        other = addPerson(QStringLiteral("P"), QStringLiteral("Drugo d.d."), QString(), QStringLiteral("87654321"));
    }
    ~Wizard()
    {
        // The opener lambda captures this, so it is removed before the fixture's members go away.
        setUrlOpener(nullptr);
        delete frmUmik;
        frmUmik = nullptr;
        delete DMUmik;
        DMUmik = nullptr;
        delete RPT022SAsc;
        RPT022SAsc = nullptr;
        delete FRM022ULMO;
        FRM022ULMO = nullptr;
        delete FRM022Dir;
        FRM022Dir = nullptr;
    }
    // Inserts a request straight into VirUmik, bypassing the wizard. It is used to set up lists,
    // duplicates and other years' rows.
    void request(double izp, const QString &tip, double code, const QString &year = QStringLiteral("2013"))
    {
        // Static, so keys keep rising across every Wizard in the run. The first call gets 101, the
        // next 102, and so on, and no two inserted rows share an ID_VirUmik.
        static int key = 100;
        addRow(QStringLiteral("VirUmik"), {{QStringLiteral("ID_VirUmik"), ++key},
                                           {QStringLiteral("LL"), year},
                                           {QStringLiteral("ID_POsebe"), izp},
                                           {QStringLiteral("Tip_Vira"), tip},
                                           {QStringLiteral("Oznaka_Vrste"), code}});
    }
    // Shows the wizard (as the main window does) and runs the steps on it.
    // With `preview`, the preview that follows is answered too.
    void run(bool online, const std::function<void()> &steps, bool preview = false)
    {
        // Pokazi opens the wizard modally and blocks, so the handler must be registered before the
        // call. The steps then run while the dialog is up, and each test ends them with reject().
        test::onModal(env.dialogs, [&](QDialog *) { steps(); });
        // Registered after the wizard's handler, so it answers the next modal: the print preview
        // that a delivery opens.
        if (preview)
            expectPreview();
        frmUmik->Pokazi(online);
    }
    // The button states in the order Zbriši, Dostavi, Nov, Shrani, Prekliči, Dostavi (end).
    static QString buttons()
    {
        QString s;
        for (QPushButton *b : {frmUmik->BBZbrisi, frmUmik->BBDostavi, frmUmik->BBNov, frmUmik->BBShrani, frmUmik->BBZapri,
                               frmUmik->BBDostaviEnd})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    static QString title() { return frmUmik->lblNaslov->text(); }
    // Enters a request on the entry page and saves it, as the user does; back on the list page.
    static void save(double izp, const QString &tip, const QString &code)
    {
        // Static helpers reach the wizard through the global frmUmik, which exists only while a
        // Wizard is alive.
        auto *f = frmUmik;
        click(f->BBNov);
        QVERIFY(f->DBComboIzplacevalec->setKeyValue(izp));
        f->cbTipVira->setCurrentText(tip);
        QVERIFY(f->DBComboVirDoh->setKeyValue(code));
        click(f->BBShrani);
        // A save that passed its checks returns to the list page. A failing check would leave
        // tsVnos here and fail the test.
        QCOMPARE(f->PageControl->currentWidget(), f->tsPregled);
    }
    static void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Native separators, because ELokacija shows the path in that form.
    QString file() const { return QDir::toNativeSeparators(out.filePath(QStringLiteral("VIRUMIK.DAT"))); }
    QByteArray written() const
    {
        QFile f(file());
        // An empty array also stands for a missing file. Tests that need to tell the two apart
        // check QFileInfo::exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Answers the preview, keeping what it showed.
    void expectPreview()
    {
        test::onModal(env.dialogs, [this](QDialog *d) {
            // Only the print preview is expected here. Another dialog would fail the check.
            QVERIFY(qobject_cast<QPrintPreviewDialog *>(d));
            // QRMemo is copied before reject(), so the lines the preview showed can be compared
            // after the dialog closes.
            previewed = RPT022SAsc->QRMemo;
            d->reject();
        });
    }

    // Keys returned by addPerson, set in the constructor. They are what DBComboIzplacevalec and
    // dblucbDostava take as key values.
    double payer = 0, other = 0;
    // Removed with the fixture, together with VIRUMIK.DAT and VIRUMIK.zip written into it.
    QTemporaryDir out;
    QStringList opened;
    QStringList previewed;
};

} // namespace

class TestUmik : public QObject {
    Q_OBJECT

private slots:
    // Walks every page with the buttons each page allows. It saves one request, cancels a new one,
    // opens the delivery page and deletes the request, and expects the deletion to be the only
    // question asked.
    void pagesAndButtons()
    {
        Wizard w;
        QStringList seen;
        w.run(false, [&] {
            auto *f = frmUmik;
            QCOMPARE(f->windowTitle(), QStringLiteral("Čarovnik - \"Umik podatkov za odmero dohodnine\""));
            // An empty list: only "Nov".
            QCOMPARE(f->PageControl->currentWidget(), f->tsPregled);
            QCOMPARE(Wizard::title(), QStringLiteral("Pregled podatkov za VIRUMIK.DAT"));
            QCOMPARE(f->lblNaslov2->text(), Wizard::title());
            QCOMPARE(Wizard::buttons(), QStringLiteral("001000"));
            // The tabs do not change the page.
            QTest::mouseClick(f->PageControl->tabBar(), Qt::LeftButton, {}, f->PageControl->tabBar()->tabRect(2).center());
            QCOMPARE(f->PageControl->currentWidget(), f->tsPregled);

            Wizard::click(f->BBNov);
            QCOMPARE(f->PageControl->currentWidget(), f->tsVnos);
            QCOMPARE(Wizard::title(), QStringLiteral("Vnos podatkov za VIRUMIK.DAT"));
            QCOMPARE(Wizard::buttons(), QStringLiteral("000010"));
            QVERIFY(f->DBComboIzplacevalec->setKeyValue(w.payer));
            QCOMPARE(f->EditIzpDs->text(), QStringLiteral("12345679"));
            // Choosing a payer alone enables Shrani: "000010" becomes "000110".
            QCOMPARE(Wizard::buttons(), QStringLiteral("000110"));
            f->cbTipVira->setCurrentText(QStringLiteral("VIROPR"));
            QVERIFY(f->DBComboVirDoh->isEnabled());
            QVERIFY(f->DBComboVirDoh->count() > 0);
            f->cbTipVira->setCurrentText(QStringLiteral("VIRPN2"));
            // VIRPN2 takes no code, so the code box is disabled. It was enabled for VIROPR.
            QVERIFY(!f->DBComboVirDoh->isEnabled());
            screenshot(f, "withdrawal-entry");
            Wizard::click(f->BBShrani);
            QCOMPARE(f->PageControl->currentWidget(), f->tsPregled);
            QCOMPARE(Wizard::buttons(), QStringLiteral("111000"));
            // After the save, the entry fields are cleared and the type box returns to index 0 for
            // the next request.
            QVERIFY(f->EditIzpDs->text().isEmpty());
            QCOMPARE(f->cbTipVira->currentIndex(), 0);
            screenshot(f, "withdrawal-list");

            // "Prekliči" discards a new row.
            Wizard::click(f->BBNov);
            // Nov followed by Prekliči must leave the list as it was. The buttons stay "111000",
            // so no second row was kept.
            Wizard::click(f->BBZapri);
            QCOMPARE(f->PageControl->currentWidget(), f->tsPregled);
            QCOMPARE(Wizard::buttons(), QStringLiteral("111000"));

            Wizard::click(f->BBDostavi);
            QCOMPARE(f->PageControl->currentWidget(), f->tsDostava);
            QCOMPARE(Wizard::title(), QStringLiteral("Dostava podatkov za VIRUMIK.DAT"));
            QCOMPARE(Wizard::buttons(), QStringLiteral("000011"));
            // The list's request is preselected, the last export directory offered.
            QCOMPARE(f->dblucbDostava->keyValue().toDouble(), w.payer);
            QCOMPARE(f->cbTipDostava->currentText(), QStringLiteral("VIRPN2"));
            QCOMPARE(f->ELokacija->text(), w.file());
            screenshot(f, "withdrawal-delivery");
            Wizard::click(f->BBZapri);
            QCOMPARE(Wizard::buttons(), QStringLiteral("111000"));

            // Deleting the one request leaves only "Nov".
            w.env.dialogs.answer(Button::Yes);
            Wizard::click(f->BBZbrisi);
            QCOMPARE(Wizard::buttons(), QStringLiteral("001000"));
            // The messages are read while the wizard is still open, before reject() ends the
            // steps.
            seen = w.env.dialogs.texts();
            f->reject();
        });
        // The deletion reached the database: no VirUmik row is left once the dialog is closed.
        QCOMPARE(w.count(QStringLiteral("VirUmik")), 0);
        // the deletion was asked for, and nothing else
        QCOMPARE(seen, QStringList{QStringLiteral("Želite zbrisati zapis oziroma podatke? ")});
        QCOMPARE(w.env.dialogs.unexpected, 0);
    }

    void savesWithTheWorkingYearAndAKey()
    {
        Wizard w;
        // The exemptions' list names its code Oznaka.
        const QString code = selectValue(w.db(), QStringLiteral("SELECT Oznaka FROM VrstaOpro ORDER BY Oznaka LIMIT 1")).toString();
        QVERIFY(!code.isEmpty());
        w.run(false, [&] {
            auto *f = frmUmik;
            Wizard::save(w.payer, QStringLiteral("VIROPR"), code);
            f->reject();
        });
        QSqlQuery r = execSql(w.db(), QStringLiteral("SELECT ID_VirUmik, LL, ID_POsebe, Tip_Vira, Oznaka_Vrste FROM VirUmik"));
        QVERIFY(r.next());
        // The saved row got a key. Only its sign is checked, not its value.
        QVERIFY(r.value(0).toDouble() > 0);
        QCOMPARE(r.value(1).toString(), QStringLiteral("2013"));
        QCOMPARE(r.value(2).toDouble(), w.payer);
        QCOMPARE(r.value(3).toString(), QStringLiteral("VIROPR"));
        // Oznaka_Vrste is compared as a number, because the column stores the code numerically.
        QCOMPARE(r.value(4).toDouble(), code.toDouble());
        QVERIFY(!r.next());
    }

    // A type with codes lists its own kind's code list; the other types take none.
    void codeListOfEachType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("codes");
        // Each type with codes reads its own table's first column. An empty query (VIRSUB) means
        // the type has no code list.
        QTest::newRow("VIRODIV") << QStringLiteral("VIRODIV") << QStringLiteral("SELECT Sifra FROM VrstaOdiv ORDER BY 1");
        QTest::newRow("VIROPR") << QStringLiteral("VIROPR") << QStringLiteral("SELECT Oznaka FROM VrstaOpro ORDER BY 1");
        QTest::newRow("VIRPON") << QStringLiteral("VIRPON") << QStringLiteral("SELECT Sifra FROM VrstaPon ORDER BY 1");
        QTest::newRow("VIR6600") << QStringLiteral("VIR6600") << QStringLiteral("SELECT Sifra FROM Vrsta6600 ORDER BY 1");
        QTest::newRow("VIRSUB") << QStringLiteral("VIRSUB") << QString();
    }
    void codeListOfEachType()
    {
        QFETCH(QString, type);
        QFETCH(QString, codes);
        Wizard w;
        QStringList expected;
        // No query leaves `expected` empty. The code box must then be disabled, and the field 0.
        if (!codes.isEmpty())
            for (QSqlQuery q = execSql(w.db(), codes); q.next();)
                expected << q.value(0).toString();
        w.run(false, [&] {
            auto *f = frmUmik;
            Wizard::click(f->BBNov);
            f->cbTipVira->setCurrentText(type);
            QCOMPARE(f->DBComboVirDoh->isEnabled(), !expected.isEmpty());
            if (!expected.isEmpty()) {
                QCOMPARE(f->DBComboVirDoh->count(), expected.size());
                // Choosing the first code and then the last shows that the field follows the
                // latest choice, not the first.
                QVERIFY(f->DBComboVirDoh->setKeyValue(expected.first()));
                QVERIFY(f->DBComboVirDoh->setKeyValue(expected.last()));
                QCOMPARE(DMUmik->tblUmik.fieldByName(QStringLiteral("Oznaka_Vrste")).asFloat(), expected.last().toDouble());
            } else {
                // A type without codes stores 0 as its code, not null.
                QCOMPARE(DMUmik->tblUmik.fieldByName(QStringLiteral("Oznaka_Vrste")).asFloat(), 0.0);
            }
            f->reject();
        });
    }

    // A code picked with the mouse in the open list is shown as one picked with the keyboard,
    // and is the request's code.
    void codePickedWithTheMouseIsShown_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("mouse");
        QTest::newRow("VIR6600, mouse") << QStringLiteral("VIR6600") << true;
        QTest::newRow("VIR6600, keyboard") << QStringLiteral("VIR6600") << false;
        QTest::newRow("VIROPR, mouse") << QStringLiteral("VIROPR") << true;
        QTest::newRow("VIROPR, keyboard") << QStringLiteral("VIROPR") << false;
    }
    void codePickedWithTheMouseIsShown()
    {
        QFETCH(QString, type);
        QFETCH(bool, mouse);
        Wizard w;
        QString shown, entry;
        double stored = -1;
        w.run(false, [&] {
            auto *f = frmUmik;
            Wizard::click(f->BBNov);
            QVERIFY(f->DBComboIzplacevalec->setKeyValue(w.payer));
            f->cbTipVira->setCurrentText(type);
            QComboBox *combo = f->DBComboVirDoh;
            QVERIFY(combo->count() > 0);
            // Picks the third entry, or the last one when the list is shorter. A count of 5 gives
            // row 2, and a count of 1 gives row 0. Both are visible in the open list.
            const int row = std::min(2, combo->count() - 1);   // an entry the open list shows
            entry = combo->itemText(row);
            combo->setFocus();
            if (mouse) {
                combo->showPopup();
                QAbstractItemView *view = combo->view();
                // The popup must be on screen before visualRect can give a clickable rectangle.
                QVERIFY(QTest::qWaitForWindowExposed(view->window()));
                const QRect r = view->visualRect(view->model()->index(row, combo->modelColumn()));
                QVERIFY(r.isValid());
                // The hover comes first, so the row under the pointer is the current one when the
                // click lands.
                QTest::mouseMove(view->viewport(), r.center());
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                // The popup closes asynchronously after the click, so the check retries until it
                // is hidden.
                QTRY_VERIFY(!view->isVisible());
            } else {
                // Home followed by `row` presses of Down reaches the same row the mouse case
                // clicks.
                QTest::keyClick(combo, Qt::Key_Home);
                for (int i = 0; i < row; ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
            }
            // Lets queued signals from the pick reach the data field before it is read.
            QCoreApplication::processEvents();
            shown = combo->currentText();
            stored = DMUmik->tblUmik.fieldByName(QStringLiteral("Oznaka_Vrste")).asFloat();
            f->reject();
        });
        QVERIFY(!entry.isEmpty());
        QCOMPARE(shown, entry);
        // The stored code is the entry text's first space-separated word. An entry "1101 ..." must
        // store 1101.
        QCOMPARE(stored, entry.section(QLatin1Char(' '), 0, 0).toDouble());
    }

    // The code box shows the new request's code: none until the user chooses one, not the code
    // of the request saved before.
    void newRequestShowsNoCode()
    {
        Wizard w;
        const QString code = selectValue(w.db(), QStringLiteral("SELECT Oznaka FROM VrstaOpro ORDER BY Oznaka LIMIT 1")).toString();
        w.run(false, [&] {
            auto *f = frmUmik;
            // The first request is saved with a code, so the next new row could pick up that code
            // if it were carried over.
            Wizard::save(w.payer, QStringLiteral("VIROPR"), code);

            Wizard::click(f->BBNov);
            QVERIFY(f->DBComboIzplacevalec->setKeyValue(w.other));
            f->cbTipVira->setCurrentText(QStringLiteral("VIROPR"));
            // No entry is selected and the field is null: nothing is inherited from the saved row.
            QCOMPARE(f->DBComboVirDoh->currentIndex(), -1);
            QVERIFY(DMUmik->tblUmik.fieldByName(QStringLiteral("Oznaka_Vrste")).isNull());
            // chosen, the code is the row's
            QVERIFY(f->DBComboVirDoh->setKeyValue(code));
            QCOMPARE(DMUmik->tblUmik.fieldByName(QStringLiteral("Oznaka_Vrste")).asFloat(), code.toDouble());
            Wizard::click(f->BBShrani);
            QCOMPARE(f->PageControl->currentWidget(), f->tsPregled);
            f->reject();
        });
        // No message at all: neither save hit a check.
        QVERIFY(w.env.dialogs.texts().isEmpty());
        QCOMPARE(w.count(QStringLiteral("VirUmik")), 2);
    }

    void saveMessages_data()
    {
        QTest::addColumn<bool>("choosePayer");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("no payer") << false << QStringLiteral("VIRPN2") << QStringLiteral("Zavezanca za dajanje podatkov je potrebno izbrati! ");
        QTest::newRow("no type") << true << QString() << QStringLiteral("Tip Vira je potrebno izbrati! ");
        QTest::newRow("no code") << true << QStringLiteral("VIRODIV") << QStringLiteral("Oznako vrst dohodka je potrebno izbrati! ");
        QTest::newRow("no code 6600") << true << QStringLiteral("VIR6600") << QStringLiteral("Oznako vrst dohodka je potrebno izbrati! ");
        QTest::newRow("duplicate") << true << QStringLiteral("VIRSUB") << QStringLiteral("Zapis že obstaja! ");
    }
    void saveMessages()
    {
        QFETCH(bool, choosePayer);
        QFETCH(QString, type);
        QFETCH(QString, message);
        Wizard w;
        // The existing VIRSUB request of the payer in 2013. It makes the "duplicate" row fail and
        // adds one to the final count.
        w.request(w.payer, QStringLiteral("VIRSUB"), 0);
        w.run(false, [&] {
            auto *f = frmUmik;
            Wizard::click(f->BBNov);
            if (choosePayer)
                QVERIFY(f->DBComboIzplacevalec->setKeyValue(w.payer));
            f->cbTipVira->setCurrentText(type);
            // Forced enabled, so the save's own checks run even where the wizard would have
            // disabled the button, as with no payer chosen.
            f->BBShrani->setEnabled(true);
            Wizard::click(f->BBShrani);
            // The row stays open on the entry page.
            QCOMPARE(f->PageControl->currentWidget(), f->tsVnos);
            // A refused save keeps the row being inserted, so the user can correct it without
            // starting over.
            QCOMPARE(DMUmik->tblUmik.state(), DataSetState::Insert);
            f->reject();
        });
        QCOMPARE(w.env.dialogs.texts(), QStringList{message});
        // Only the request inserted beforehand: the refused one was not stored.
        QCOMPARE(w.count(QStringLiteral("VirUmik")), 1);
    }

    // A type chosen before leaves its code behind for none of the types with codes: neither the
    // 0 of a type without codes nor a code of another kind's list. "Shrani" then asks for the
    // code, and a request for code 0 of such a type is never saved.
    void aTypeWithCodesStartsWithoutOne_data()
    {
        QTest::addColumn<QString>("first");
        // An empty firstCode means no code is chosen under the first type.
        QTest::addColumn<QString>("firstCode");   // chosen in the first type's list, or none
        QTest::addColumn<QString>("then");
        QTest::newRow("VIRSUB, then VIR6600") << QStringLiteral("VIRSUB") << QString() << QStringLiteral("VIR6600");
        QTest::newRow("VIRPN2, then VIRODIV") << QStringLiteral("VIRPN2") << QString() << QStringLiteral("VIRODIV");
        QTest::newRow("VIROPR 1101, then VIRPON") << QStringLiteral("VIROPR") << QStringLiteral("1101") << QStringLiteral("VIRPON");
    }
    void aTypeWithCodesStartsWithoutOne()
    {
        QFETCH(QString, first);
        QFETCH(QString, firstCode);
        QFETCH(QString, then);
        Wizard w;
        bool cleared = false;
        w.run(false, [&] {
            auto *f = frmUmik;
            Wizard::click(f->BBNov);
            QVERIFY(f->DBComboIzplacevalec->setKeyValue(w.payer));
            f->cbTipVira->setCurrentText(first);
            if (!firstCode.isEmpty())
                QVERIFY(f->DBComboVirDoh->setKeyValue(firstCode));
            f->cbTipVira->setCurrentText(then);
            // Read right after the type change. The old type's code, or the 0 of a type without
            // codes, must already be gone.
            cleared = DMUmik->tblUmik.fieldByName(QStringLiteral("Oznaka_Vrste")).isNull();
            QCOMPARE(f->DBComboVirDoh->currentIndex(), -1);
            screenshot(f, "withdrawal-coded-type-without-code");
            Wizard::click(f->BBShrani);
            QCOMPARE(f->PageControl->currentWidget(), f->tsVnos);
            // Code 0 set some other way is refused all the same.
            DMUmik->tblUmik.fieldByName(QStringLiteral("Oznaka_Vrste")).setValue(0.0);
            Wizard::click(f->BBShrani);
            QCOMPARE(f->PageControl->currentWidget(), f->tsVnos);
            f->reject();
        });
        QVERIFY(cleared);
        const QString ask = QStringLiteral("Oznako vrst dohodka je potrebno izbrati! ");
        // Two identical messages, one for each Shrani click.
        QCOMPARE(w.env.dialogs.texts(), QStringList({ask, ask}));
        QCOMPARE(w.count(QStringLiteral("VirUmik")), 0);
    }

    void anotherYearDoesNotBlock()
    {
        Wizard w;
        // The same payer and type, but in 2012. The duplicate check is per year, so the 2013 save
        // goes through.
        w.request(w.payer, QStringLiteral("VIRSUB"), 0, QStringLiteral("2012"));
        w.run(false, [&] {
            auto *f = frmUmik;
            Wizard::click(f->BBNov);
            QVERIFY(f->DBComboIzplacevalec->setKeyValue(w.payer));
            f->cbTipVira->setCurrentText(QStringLiteral("VIRSUB"));
            Wizard::click(f->BBShrani);
            QCOMPARE(f->PageControl->currentWidget(), f->tsPregled);
            f->reject();
        });
        QVERIFY(w.env.dialogs.texts().isEmpty());
        QCOMPARE(w.count(QStringLiteral("VirUmik")), 2);
    }

    void failedSaveIsReported()
    {
        Wizard w;
        w.run(false, [&] {
            auto *f = frmUmik;
            Wizard::click(f->BBNov);
            QVERIFY(f->DBComboIzplacevalec->setKeyValue(w.payer));
            f->cbTipVira->setCurrentText(QStringLiteral("VIRSUB"));
            // The database refuses the row.
            execSql(w.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON VirUmik BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
            Wizard::click(f->BBShrani);
            QCOMPARE(f->PageControl->currentWidget(), f->tsVnos);
            f->reject();
        });
        const QStringList texts = w.env.dialogs.texts();
        QCOMPARE(texts.size(), 1);
        // The message starts with the wizard's words and carries the database's text.
        QVERIFY2(texts.at(0).startsWith(QStringLiteral("Zapisa ni bilo mogoče shraniti!")) && texts.at(0).contains(QStringLiteral("disk I/O error")),
                 qPrintable(texts.at(0)));
        // The refused insert left no row, and the wizard stayed on the entry page.
        QCOMPARE(w.count(QStringLiteral("VirUmik")), 0);
    }

    void deliverMessages_data()
    {
        QTest::addColumn<bool>("choosePayer");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("no payer") << false << QStringLiteral("VIROPR") << QStringLiteral("Zavezanca za dajanje podatkov je potrebno izbrati! ");
        QTest::newRow("no type") << true << QString() << QStringLiteral("Tip Vira je potrebno izbrati! ");
        // VIRPON has no request of the payer in 2013, so nothing is left to write.
        QTest::newRow("nothing") << true << QStringLiteral("VIRPON") << QStringLiteral("Ni podatkov za prenos!");
        // The other year's request is not delivered in this one.
        QTest::newRow("other year") << true << QStringLiteral("VIRSUB") << QStringLiteral("Ni podatkov za prenos!");
    }
    void deliverMessages()
    {
        QFETCH(bool, choosePayer);
        QFETCH(QString, type);
        QFETCH(QString, message);
        Wizard w;
        // A request of the other payer, and one of the payer in 2012. Neither matches the payer's
        // 2013 requests, so the "other year" row finds nothing.
        w.request(w.other, QStringLiteral("VIROPR"), 1101);
        w.request(w.payer, QStringLiteral("VIRSUB"), 0, QStringLiteral("2012"));
        w.run(false, [&] {
            auto *f = frmUmik;
            Wizard::click(f->BBDostavi);
            // A null QVariant clears the payer box for the "no payer" row.
            f->dblucbDostava->setKeyValue(choosePayer ? QVariant(w.payer) : QVariant());
            f->cbTipDostava->setCurrentText(type);
            Wizard::click(f->BBDostaviEnd);
            f->reject();
        });
        QCOMPARE(w.env.dialogs.texts(), QStringList{message});
        // A refused delivery writes no file.
        QVERIFY(!QFileInfo::exists(w.file()));
    }

    void writesVirUmik_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void writesVirUmik()
    {
        QFETCH(bool, online);
        // The requests name the payer by its tax number: the file and its zip are its owner's
        // alone, whatever the umask and whatever rights an earlier file had.
        const mode_t umaskBefore = ::umask(022);
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        Wizard w;
        // Five requests, of which only 1105 and 1101 are the payer's VIROPR of 2013. 1103 is of
        // 2012, 1102 is of the other payer and the last is VIRPN2. Only two lines may be written.
        w.request(w.payer, QStringLiteral("VIROPR"), 1105);
        w.request(w.payer, QStringLiteral("VIROPR"), 1101);
        w.request(w.payer, QStringLiteral("VIROPR"), 1103, QStringLiteral("2012"));
        w.request(w.other, QStringLiteral("VIROPR"), 1102);
        w.request(w.payer, QStringLiteral("VIRPN2"), 0);
        // An earlier file is replaced when the user agrees.
        QFile old(w.file());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The old file is 0644. The rewritten file must still end at 0600, so it takes none of the
        // old rights.
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // Answers the overwrite question Yes.
        w.env.dialogs.answer(Button::Yes);
        w.run(online, [&] {
            auto *f = frmUmik;
            Wizard::click(f->BBDostavi);
            QVERIFY(f->dblucbDostava->setKeyValue(w.payer));
            f->cbTipDostava->setCurrentText(QStringLiteral("VIROPR"));
            Wizard::click(f->BBDostaviEnd);
            // After a delivery that went through, the final Dostavi is disabled.
            QVERIFY(!f->BBDostaviEnd->isEnabled());
            f->reject();
        }, true);
        QCOMPARE(w.env.dialogs.texts(),
                 QStringList{QStringLiteral("Datoteka ") + w.file() + QStringLiteral(" že obstaja. Ali jo želite prepisati?")});
        const QByteArray bytes = w.written();
        // Ordered by code, not by insertion: 1101 is written before 1105. The lines are numbered
        // 0000001 and 0000002, and each ends in CRLF.
        QCOMPARE(bytes, QByteArray("13123456790000001UMIK  VIROPR              1101\r\n"
                                   "13123456790000002UMIK  VIROPR              1105\r\n"));
        // The preview shows the same lines without their line ends.
        QCOMPARE(w.previewed, QStringList({QStringLiteral("13123456790000001UMIK  VIROPR              1101"),
                                           QStringLiteral("13123456790000002UMIK  VIROPR              1105")}));
        QCOMPARE(fileMode(w.out.filePath(QStringLiteral("VIRUMIK.DAT"))), 0600);
        const QString zip = w.out.filePath(QStringLiteral("VIRUMIK.zip"));
        if (online) {
            QCOMPARE(fileMode(zip), 0600);
            // The zip holds one entry, VIRUMIK.DAT, with exactly the bytes written to disk.
            const auto entries = test::zipEntries(zip);
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.at(0).name, QStringLiteral("VIRUMIK.DAT"));
            QCOMPARE(entries.at(0).data, bytes);
            // Online, the portal login page is opened once after packing.
            QCOMPARE(w.opened, QStringList{TFRM022ULMO::PortalLogin});
        } else {
            // Offline, there is neither a zip nor an opened URL.
            QVERIFY(!QFileInfo::exists(zip));
            QVERIFY(w.opened.isEmpty());
        }
        QCOMPARE(w.env.dialogs.unexpected, 0);
    }

    void writesCodeZeroAndDeclinedOverwrite()
    {
        Wizard w;
        w.request(w.payer, QStringLiteral("VIRPN2"), 0);
        w.run(false, [&] {
            auto *f = frmUmik;
            Wizard::click(f->BBDostavi);
            // The only request, VIRPN2, is preselected. The delivery then runs without any choice.
            QCOMPARE(f->cbTipDostava->currentText(), QStringLiteral("VIRPN2"));
            Wizard::click(f->BBDostaviEnd);
            f->reject();
        }, true);
        // Code 0 is written as four zeros.
        QCOMPARE(w.written(), QByteArray("13123456790000001UMIK  VIRPN2              0000\r\n"));
        // A second time, the user keeps the file.
        w.env.dialogs.clear();
        // No keeps the earlier file. The second run opens no preview, so none is expected.
        w.env.dialogs.answer(Button::No);
        w.run(false, [&] {
            Wizard::click(frmUmik->BBDostavi);
            Wizard::click(frmUmik->BBDostaviEnd);
            // A declined overwrite leaves the final Dostavi enabled for another try.
            QVERIFY(frmUmik->BBDostaviEnd->isEnabled());
            frmUmik->reject();
        });
        QCOMPARE(w.env.dialogs.texts().size(), 1);
        // The file still holds the first run's bytes.
        QCOMPARE(w.written(), QByteArray("13123456790000001UMIK  VIRPN2              0000\r\n"));
    }

    // "Prebrskaj" goes through the delivery dialog's directory picker; a cancel keeps the path.
    void browse()
    {
        Wizard w;
        w.request(w.payer, QStringLiteral("VIRSUB"), 0);
        QTemporaryDir other;
        const QString dir = QDir::toNativeSeparators(other.path() + QLatin1Char('/'));
        QString chosen, kept;
        w.run(false, [&] {
            Wizard::click(frmUmik->BBDostavi);
            // Registered inside the steps, so it answers the directory picker that Prebrskaj
            // opens, not the wizard. done(1) accepts the directory set in EDir.
            test::onModal(w.env.dialogs, [&](QDialog *d) {
                QCOMPARE(d, static_cast<QDialog *>(FRM022Dir));
                FRM022Dir->EDir->setText(dir);
                d->done(1);
            });
            Wizard::click(frmUmik->BPrebrskaj);
            chosen = frmUmik->ELokacija->text();
            // done(0) cancels the picker, and the path shown must not change.
            test::onModal(w.env.dialogs, [&](QDialog *d) { d->done(0); });
            Wizard::click(frmUmik->BPrebrskaj);
            kept = frmUmik->ELokacija->text();
            frmUmik->reject();
        });
        // The chosen directory is joined with the file name VIRUMIK.DAT.
        QCOMPARE(chosen, dir + QStringLiteral("VIRUMIK.DAT"));
        QCOMPARE(kept, chosen);
    }

    // From the main window's menu entry, as the user reaches the wizard, with its online flag.
    void fromTheMenu()
    {
        Wizard w;
        w.request(w.payer, QStringLiteral("VIRSUB"), 0);
        // The main window and the year window are globals the menu path needs, and are deleted at
        // the end.
        FRM022XLeto = new TFRM022XLeto;
        auto *window = new TFRM022XMni;
        FRM022XMni = window;
        // After DodajDostavo and UpdateMenu, the withdrawal entry must be reachable from the menu
        // bar.
        DodajDostavo();
        window->UpdateMenu();
        QVERIFY(test::reachable(window->menuBar()).contains(QStringLiteral("Podatki dohodnine / Umik podatkov")));
        // Povezava set means the menu opens the wizard online, so a delivery packs and opens the
        // portal.
        window->Povezava = true;
        QString caption;
        test::onModal(w.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(frmUmik));
            caption = d->windowTitle();
            screenshot(d, "withdrawal-from-menu");
            // The one request is preselected, so the delivery needs only these two clicks.
            Wizard::click(frmUmik->BBDostavi);
            Wizard::click(frmUmik->BBDostaviEnd);
            d->reject();
        });
        // Registered after the wizard's handler, so it answers the preview that follows the
        // delivery.
        w.expectPreview();
        // Runs the menu action by its handler name, as a click on the menu entry does.
        window->HandlerAction(QStringLiteral("UmikpodatkovClick"))->trigger();
        QCOMPARE(caption, QStringLiteral("Čarovnik - \"Umik podatkov za odmero dohodnine\""));
        QCOMPARE(w.written(), QByteArray("13123456790000001UMIK  VIRSUB              0000\r\n"));
        QCOMPARE(w.opened, QStringList{TFRM022ULMO::PortalLogin});
        QCOMPARE(w.env.dialogs.unexpected, 0);
        // KindTable is cleared and the globals are deleted and nulled. This happens before the
        // fixture deletes its own objects.
        KindTable::instance().clear();
        delete window;
        FRM022XMni = nullptr;
        delete FRM022XLeto;
        FRM022XLeto = nullptr;
    }
};

KQZ_TEST_MAIN(TestUmik)
#include "tst_umik.moc"
