// The delivery dialog: the file offered, the export directory kept for every kind, the
// questions before a file is confirmed, the directory picker, and the zip with the portal.

#include "F022Dir.h"
#include "F022ULMO.h"
#include "help.h"
#include "registry.h"
#include "removable.h"
#include "testenv.h"
#include "ziptools.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kqz;

namespace {

// Runs the dialog through the scripted service: `act` clicks in it, the result is the
// dialog's own (0 while it stays open).
void whenShown(test::TestEnvironment &env, std::function<void(TFRM022ULMO *)> act)
{
    // Every dialog the code under test shows modally reaches this handler, and the int it returns
    // becomes that dialog's result. The cast assumes the delivery dialog is the one shown, so the
    // helper suits only tests in which that dialog is the only dialog.
    env.dialogs.onDialog([act](QDialog *d) {
        auto *dlg = qobject_cast<TFRM022ULMO *>(d);
        // The result is cleared before `act` runs. A click that neither accepts nor rejects then
        // leaves 0, which the tests read as "the dialog stayed open".
        dlg->setResult(0);
        act(dlg);
        return dlg->result();
    });
}

// QVERIFY inside a void helper returns only from the helper when it fails. The failure is still
// recorded against the running test.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Records what the program asks the browser to open; without a browser nothing opens.
struct Portal {
    // The recorder replaces the program's URL opener. It keeps every URL asked for and answers
    // with `browser`, so Portal(false) drives the program's no-browser path while still recording
    // the address it tried.
    explicit Portal(bool browser = true)
    {
        setUrlOpener([this, browser](const QUrl &u) {
            opened << u.toString();
            return browser;
        });
    }
    // Resetting the opener keeps a later test from writing into the list of a destroyed Portal.
    ~Portal() { setUrlOpener(nullptr); }
    QStringList opened;
};

} // namespace

class TestF022ULMO : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a TipDatoteke value with the caption, the name of the single visible memo and
    // the file name the dialog should offer.
    void captionMemoAndPathPerKind_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("file");
        QTest::newRow("VIR.DAT") << 0 << QStringLiteral("FRM022ULMO - Dostava VIR.DAT - podatkov o izplačanih dohodkih ")
                                 << QStringLiteral("MVir") << QStringLiteral("VIR.DAT");
        QTest::newRow("VIROBR.DAT")
            << 8
            << QStringLiteral("FRM022ULMO - Dostava VIROBR.DAT - podatkov o  obrestih, dosežene na denarne depozite pri bankah in "
                              "hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji")
            << QStringLiteral("MVirObr") << QStringLiteral("VIROBR.DAT");
        QTest::newRow("VIRSUB.DAT") << 17 << QStringLiteral("FRM022ULMO - Dostava VIRSUB.DAT - ") << QStringLiteral("MVirSub")
                                    << QStringLiteral("VIRSUB.DAT");
    }
    void captionMemoAndPathPerKind()
    {
        QFETCH(int, code);
        QFETCH(QString, caption);
        QFETCH(QString, memo);
        QFETCH(QString, file);
        test::TestEnvironment env;
        TFRM022ULMO dlg;
        dlg.TipDatoteke = code;
        QString shownMemo, offered;
        // Every visible memo's name is appended to shownMemo. Exactly one visible memo yields just
        // its name, while two would join into a string that matches no row.
        whenShown(env, [&](TFRM022ULMO *d) {
            for (QPlainTextEdit *m : d->Memos)
                if (!m->isHidden())
                    shownMemo += m->objectName();
            offered = d->ELokacija->text();
            // The dialog is cancelled, so IzberiDatoteko must report false and leave Datoteka
            // empty.
            d->BPreklici->click();
        });
        QVERIFY(!dlg.IzberiDatoteko());
        QCOMPARE(dlg.windowTitle(), caption);
        QCOMPARE(shownMemo, memo);
        // No export directory is saved yet, so the offered path is the home directory, a slash and
        // the kind's file name, in native separators.
        QCOMPARE(offered, QDir::toNativeSeparators(QDir::homePath() + QLatin1Char('/') + file));
        QVERIFY(dlg.Datoteka.isEmpty());
        const QString text = dlg.memo(memo)->toPlainText();
        QVERIFY(text.contains(QStringLiteral("Podatki se bodo pripravili v obliki datoteke ") + file + QLatin1Char('.')));
        QVERIFY(text.contains(QStringLiteral("Pri izbiri kriterijev se morate obvezno odločiti za omejitev po zavezancu za dajanje podatkov.")));
    }

    void oneExportDirectoryForEveryKind()
    {
        test::TestEnvironment env;
        QTemporaryDir out;
        // The trailing separator is part of the expected directory. It is compared exactly as
        // stored in the registry and as the prefix of the offered path.
        const QString dir = QDir::toNativeSeparators(out.path() + QLatin1Char('/'));
        TFRM022ULMO dlg;
        dlg.TipDatoteke = 0;
        // The picker chooses the directory; the kind's file name is appended.
        FRM022Dir = new TFRM022Dir;
        QString preset;
        env.dialogs.onDialog([&](QDialog *d) {
            auto *u = qobject_cast<TFRM022ULMO *>(d);
            // This handler is registered from inside the outer one so that it catches the picker
            // that BPrebrskaj opens. It returns 1 (accept) only for FRM022Dir itself and 2 for
            // anything else.
            env.dialogs.onDialog([&](QDialog *picker) {
                // The text is read before it is overwritten, which shows what the picker was
                // preset to for kind 0.
                preset = FRM022Dir->EDir->text();
                FRM022Dir->EDir->setText(dir);
                return picker == FRM022Dir ? 1 : 2;
            });
            u->BPrebrskaj->click();
            u->BVredu->click();
            return u->result();
        });
        QVERIFY(dlg.IzberiDatoteko());
        delete FRM022Dir;
        FRM022Dir = nullptr;
        QCOMPARE(preset, QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/Vir.dat")));
        QCOMPARE(dlg.Datoteka, dir + QStringLiteral("VIR.DAT"));
        // The chosen directory is kept under the single value name VSIVIRI rather than one name
        // per kind, so the next kind starts from it.
        QCOMPARE(Registry::instance().readString(QStringLiteral("\\Software\\KQZ\\Morvik2013\\Direktoriji\\Izvoz"), QStringLiteral("VSIVIRI")),
                 std::optional<QString>(dir));

        // Kind 8 now offers the saved directory with its own file name without any picker. The
        // zero count of unexpected dialogs confirms that no other dialog appeared.
        dlg.TipDatoteke = 8;
        QString offered;
        whenShown(env, [&](TFRM022ULMO *d) {
            offered = d->ELokacija->text();
            d->BVredu->click();
        });
        QVERIFY(dlg.IzberiDatoteko());
        QCOMPARE(offered, dir + QStringLiteral("VIROBR.DAT"));
        QCOMPARE(env.dialogs.unexpected, 0);
    }

    void anExistingFileIsOverwrittenOnlyOnYes()
    {
        test::TestEnvironment env;
        QTemporaryDir out;
        const QString file = QDir::toNativeSeparators(out.filePath(QStringLiteral("VIR.DAT")));
        writeFile(file, "old");
        TFRM022ULMO dlg;
        // Saving the file's full path as the export location makes the dialog offer a file that
        // already exists.
        dlg.ShraniIzvozniDir(dlg.Vrednost, file);
        int afterNo = -1;
        whenShown(env, [&](TFRM022ULMO *d) {
            // Answers are queued before the click that asks. "No" keeps the dialog open with
            // result 0, and the second click, answered "Yes", accepts it.
            env.dialogs.answer(Button::No);
            d->BVredu->click();
            afterNo = d->result();
            env.dialogs.answer(Button::Yes);
            d->BVredu->click();
        });
        QVERIFY(dlg.IzberiDatoteko());
        QCOMPARE(afterNo, 0);
        QCOMPARE(dlg.Datoteka, file);
        const QString question = QStringLiteral("Datoteka ") + file + QStringLiteral(" že obstaja. Ali jo želite prepisati?");
        // The same overwrite question is asked once per OK click, so two clicks give two identical
        // texts.
        QCOMPARE(env.dialogs.texts(), (QStringList{question, question}));
    }

    void aRemovableMediumIsAskedForUntilItIsThere()
    {
        test::TestEnvironment env;
        QTemporaryDir media;
        const QString stick = media.filePath(QStringLiteral("STICK"));
        // The stick path is registered as a removable root but is never created before the first
        // round, so the medium is missing.
        setRemovableMediaRoots(QStringList{stick});
        TFRM022ULMO dlg;
        dlg.ShraniIzvozniDir(dlg.Vrednost, QDir::toNativeSeparators(stick + QStringLiteral("/VIR.DAT")));
        int afterCancel = -1;
        whenShown(env, [&](TFRM022ULMO *d) {
            // First round: the question is answered OK while the medium is still absent, so it is
            // asked again. The Cancel answer then leaves the dialog open with result 0.
            env.dialogs.answer(Button::Ok);
            env.dialogs.answer(Button::Cancel);
            d->BVredu->click();
            afterCancel = d->result();
            // The medium arrives while the second question is open.
            env.dialogs.answer(Button::Ok);
            env.dialogs.answer(Button::Ok);
            int asked = 0;
            // Second round: the directory is created while the second question is showing. After
            // that OK the medium exists and the dialog accepts, which brings the total to four
            // identical questions.
            env.dialogs.duringAsk = [&](const Message &) {
                if (++asked == 2)
                    QDir().mkpath(stick);
            };
            d->BVredu->click();
            env.dialogs.duringAsk = nullptr;
        });
        QVERIFY(dlg.IzberiDatoteko());
        // Passing nullopt clears the removable roots, so later tests see no removable medium.
        setRemovableMediaRoots(std::nullopt);
        QCOMPARE(afterCancel, 0);
        QCOMPARE(env.dialogs.texts(), QStringList(4, QStringLiteral("Vstavite disketo.")));
    }

    void archiveAtTheLimitOpensThePortal()
    {
        test::TestEnvironment env;
        Portal portal;
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("VIR.DAT"));
        const QString zip = out.filePath(QStringLiteral("VIR.zip"));
        // The helper writes a file whose archive comes out at exactly 1000000 bytes. The archive
        // is then removed so that ZapakirajInOdpri builds it itself.
        QVERIFY(test::makeFileForArchiveSize(file, zip, 1000000));
        QFile::remove(zip);
        TFRM022ULMO dlg;
        dlg.ZapakirajInOdpri(file, zip);
        // An archive of exactly 1000000 bytes is kept and the portal login page is opened with no
        // message, so the limit is inclusive.
        QCOMPARE(QFileInfo(zip).size(), 1000000);
        QCOMPARE(portal.opened, QStringList{QStringLiteral("https://osmira.kqz.example/PersonalPortal/Pages/Login/Login.aspx")});
        QCOMPARE(env.dialogs.texts(), QStringList());
    }

    void archiveOverTheLimitIsDeleted()
    {
        test::TestEnvironment env;
        Portal portal;
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("VIR.DAT"));
        const QString zip = out.filePath(QStringLiteral("VIR.zip"));
        // One byte over the limit: the archive is deleted, the data file stays, no portal opens
        // and the user is told about the 1MB limit.
        QVERIFY(test::makeFileForArchiveSize(file, zip, 1000001));
        TFRM022ULMO dlg;
        dlg.ZapakirajInOdpri(file, zip);
        QVERIFY(!QFileInfo::exists(zip));
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(portal.opened.isEmpty());
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Datoteka ") + file + QStringLiteral(" ne sme biti večja od 1MB!")});
    }

    void aFailedPackingKeepsThePortalClosed()
    {
        test::TestEnvironment env;
        Portal portal;
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("VIR.DAT"));
        TFRM022ULMO dlg;
        // The data file was never written, so packing fails. The error message is shown and no URL
        // is requested.
        dlg.ZapakirajInOdpri(file, out.filePath(QStringLiteral("VIR.zip")));
        QVERIFY(portal.opened.isEmpty());
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Pri arhiviranju datoteke ") + file + QStringLiteral(" je prišlo do napake!")});
    }

    void aSecondDeliveryZipsOnlyItsOwnFile()
    {
        test::TestEnvironment env;
        Portal portal;
        QTemporaryDir out;
        const QString zip = out.filePath(QStringLiteral("OUT.zip"));
        writeFile(out.filePath(QStringLiteral("VIR.DAT")), "1\r\n");
        writeFile(out.filePath(QStringLiteral("VIROBR.DAT")), "2\r\n");
        TFRM022ULMO dlg;
        dlg.ZapakirajInOdpri(out.filePath(QStringLiteral("VIR.DAT")), zip);
        // Both deliveries pack into the same zip path. The single VIROBR.DAT entry shows that the
        // second packing replaces the earlier archive rather than adding to it.
        dlg.ZapakirajInOdpri(out.filePath(QStringLiteral("VIROBR.DAT")), zip);
        const auto entries = test::zipEntries(zip);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).name, QStringLiteral("VIROBR.DAT"));
        QCOMPARE(portal.opened.size(), 2);
    }

    // Without a browser the user learns the portal's address and where the file and its
    // archive are, in a box whose text can be selected and copied.
    void withoutABrowserTheAddressAndTheFilesAreNamed()
    {
        test::TestEnvironment env;
        // With the opener reporting failure, the program still asks for the login URL and then
        // warns once with the address and both file paths.
        Portal portal(false);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("VIR5900.DAT"));
        const QString zip = out.filePath(QStringLiteral("VIR5900.zip"));
        writeFile(file, "1\r\n");
        const QString expected = QStringLiteral("Prijavne strani portala ni bilo mogoče odpreti, ker ni programa za prikaz spletnih strani.\n"
                                                "Odprite jo sami na naslovu:\n"
                                                "https://osmira.kqz.example/PersonalPortal/Pages/Login/Login.aspx\n\n"
                                                "Datoteka in njen arhiv za oddajo na portalu sta zapisana:\n")
                                 + QDir::toNativeSeparators(file) + QLatin1Char('\n') + QDir::toNativeSeparators(zip);
        TFRM022ULMO dlg;
        dlg.ZapakirajInOdpri(file, zip);
        QCOMPARE(test::zipEntries(zip).size(), 1);
        QCOMPARE(portal.opened, QStringList{QStringLiteral("https://osmira.kqz.example/PersonalPortal/Pages/Login/Login.aspx")});
        QCOMPARE(env.dialogs.messages.size(), 1);
        QCOMPARE(env.dialogs.messages.first().kind, MessageKind::Warning);
        QCOMPARE(env.dialogs.messages.first().text, expected);

        // The same through the real box: the address is text the user can select and copy.
        DialogService::install(nullptr);
        const auto restore = qScopeGuard([&env] { DialogService::install(&env.dialogs); });
        QString shownText;
        Qt::TextInteractionFlags flags;
        QString shownButton;
        QTimer poll;
        poll.setInterval(20);
        // The modal box blocks ZapakirajInOdpri, so a 20 ms timer finds it as the active modal
        // widget. The timer records its text, interaction flags and first button, then closes it
        // with done(0).
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            shownText = box->text();
            flags = box->textInteractionFlags();
            if (!box->buttons().isEmpty())
                shownButton = box->buttons().first()->text();
            // Setting KQZ_SCREENSHOTS to a directory saves a picture of the box there. When the
            // variable is unset, nothing is written.
            const QString shots = qEnvironmentVariable("KQZ_SCREENSHOTS");
            if (!shots.isEmpty())
                box->grab().save(shots + QStringLiteral("/portal_brez_brskalnika.png"));
            box->done(0);
            box->close();
        });
        poll.start();
        // The archive from the first call is removed so that packing succeeds again and reaches
        // the message box.
        QFile::remove(zip);
        dlg.ZapakirajInOdpri(file, zip);
        QCOMPARE(shownText, expected);
        QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));
        QVERIFY(flags.testFlag(Qt::TextSelectableByKeyboard));
        QCOMPARE(shownButton, QStringLiteral("V redu"));
    }

    void theLinkOpensThePortalsHome()
    {
        test::TestEnvironment env;
        Portal portal;
        TFRM022ULMO dlg;
        // Clicking Label2 requests the portal's home address rather than the login page, and shows
        // no message when a browser opens it.
        QTest::mouseClick(dlg.Label2, Qt::LeftButton);
        QCOMPARE(portal.opened, QStringList{QStringLiteral("https://osmira.kqz.example/")});
        QCOMPARE(env.dialogs.texts(), QStringList());
    }

    void withoutABrowserTheLinkShowsItsAddress()
    {
        test::TestEnvironment env;
        Portal portal(false);
        TFRM022ULMO dlg;
        // When no browser opens the home address, a message gives the address so the user can open
        // it by hand.
        QTest::mouseClick(dlg.Label2, Qt::LeftButton);
        QCOMPARE(portal.opened, QStringList{QStringLiteral("https://osmira.kqz.example/")});
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Spletne strani ni bilo mogoče odpreti, ker ni programa za prikaz "
                                                                 "spletnih strani.\nOdprite jo sami na naslovu:\nhttps://osmira.kqz.example/")});
    }
};

KQZ_TEST_MAIN(TestF022ULMO)
#include "tst_f022ulmo.moc"
