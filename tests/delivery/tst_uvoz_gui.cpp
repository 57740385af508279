// The import window on the main window's import command: the criterion with "Uvozi", the
// window's texts following the chosen file, the last file kept in the registry, the summary.

#include "F022KVir.h"
#include "F022Kvvdc.h"
#include "F022Napake.h"
#include "F022Uvoz.h"
#include "UUvozVrstice.h"
#include "codepage.h"
#include "dbwidgets.h"
#include "database.h"
#include "importlines.h"
#include "mainwindowfixture.h"
#include "registry.h"
#include "testwindows.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kqz;
using namespace kqz::test;

namespace {

// Drives the import window TFRM022Uvoz in two ways: through the main window's import commands, and
// by building it directly with a payer key and a kind (0 for VIR.DAT, 7 for VIRVDC.DAT). The
// Program fixture adds the import commands, registers a payer whose key izp selects it, and writes
// lines in code page 1250 with CR LF ends into a temporary folder. The menu tests queue onModal
// handlers in the order the dialogs open: first the criterion window, then the import window, then
// an Ok answer for the closing message. summaries calls IzvediUvoz again and again on one window,
// so a report left unrepaired by a failed run carries into the calls that follow.
struct Program : MainWindowFixture {
    Program()
    {
        DodajUvoz();
        window->UpdateMenu();
        izp = addPerson(QStringLiteral("P"), QStringLiteral("PODJETJE"), QString(), QStringLiteral("12345679"));
    }
    QString file(const QString &name = QStringLiteral("VIR.DAT")) const { return out.filePath(name); }
    // The file is truncated on open, so a test can write the same name again and get only the new
    // lines. A failed open is recorded by QVERIFY and ends only this helper.
    void write(const QStringList &lines, const QString &name = QStringLiteral("VIR.DAT"))
    {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString &l : lines)
            f.write(toCp1250(l) + "\r\n");
    }
    // The payer's key is kept as a double. The tests cast it to int when they pass it to the
    // window and when they compare it with Izplacevalec().
    double izp = 0;
    // Every path a test uses is resolved inside this folder, so the report files the import
    // derives from the source name (for example VIR_napake_uvoza.dat) are written beside it.
    QTemporaryDir out;
};

} // namespace

class TestUvozGui : public QObject {
    Q_OBJECT

private slots:
    void importThroughTheMenu()
    {
        Program p;
        Vir good, bad;
        // The two lines differ only in residency. The import is therefore expected to take one
        // record and send one to the errors file.
        bad.rez = QStringLiteral("N");
        p.write({good.text(), bad.text()});
        // The registry value under "Vir" is what the import window proposes as its location.
        Registry::instance().writeString(TFRM022Uvoz::UvozKey, QStringLiteral("Vir"), p.file());

        // The criterion: "Uvozi", no "<< Vsi"; the payer chosen.
        QString button;
        bool allShown = true;
        // Each handler only records values. The assertions run after command() returns, because a
        // failed QCOMPARE inside a lambda returns from the lambda only.
        onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022Kvdh));
            button = FRM022Kvdh->BitBtn1->text();
            allShown = FRM022Kvdh->BBIzp->isVisible();
            // The criterion window must have the payer chosen before BitBtn1 is clicked. The
            // import window is then built for that payer, which the Izplacevalec() check below
            // confirms.
            QVERIFY(FRM022Kvdh->DBLIzp->setKeyValue(p.izp));
            QTest::mouseClick(FRM022Kvdh->BitBtn1, Qt::LeftButton);
        });
        // The import window proposes the last file and runs the import.
        QString caption, proposed;
        bool vdcMemoShown = true;
        QString memo;
        int progressMaximum = 0;
        onModal(p.env.dialogs, [&](QDialog *d) {
            auto *w = qobject_cast<TFRM022Uvoz *>(d);
            QVERIFY(w);
            caption = w->windowTitle();
            proposed = w->ELokacija->text();
            vdcMemoShown = w->Memo2->isVisible();
            memo = w->Memo1->toPlainText();
            QCOMPARE(w->Izplacevalec(), int(p.izp));
            QCOMPARE(w->Vrsta(), 0);
            screenshot(w, "import-window");
            QTest::mouseClick(w->BVredu, Qt::LeftButton);
            // This is read after BVredu is clicked, once the run has set the bar. Its value of 2
            // matches the two lines in the file.
            progressMaximum = w->PB1->maximum();
        });
        // This queues the answer for the message box that reports the summary. texts() collects
        // what that box showed.
        p.env.dialogs.answer(Button::Ok);
        p.command("UvozVIRDATClick");

        QCOMPARE(button, QStringLiteral("Uvozi"));
        QVERIFY(!allShown);
        // Once the command returns, the criterion window's button is back to "V redu". The "Uvozi"
        // caption holds only while the import command runs.
        QCOMPARE(FRM022Kvdh->BitBtn1->text(), QStringLiteral("V redu"));
        QCOMPARE(caption, QStringLiteral("Uvoz podatkov VIR.DAT"));
        QCOMPARE(proposed, p.file());
        QVERIFY(!vdcMemoShown);
        // The errors file name is the source's base name with "_napake_uvoza.dat" appended:
        // VIR.DAT gives VIR_napake_uvoza.dat.
        QVERIFY(memo.endsWith(QStringLiteral("Zapise z napako pa bo program posebej shranil v datoteko z imenom:\n")
                              + p.file(QStringLiteral("VIR_napake_uvoza.dat"))));
        QCOMPARE(progressMaximum, 2);
        // The message box shows the summary with line feeds, while IzvediUvoz, checked in
        // summaries, returns the same text with CR separators.
        QCOMPARE(p.env.dialogs.texts(),
                 QStringList{QStringLiteral("V bazo uvoženo zapisov: 1\niz datoteke ") + p.file() + QStringLiteral(" . \n\nPreglejte napake v datoteki ")
                             + p.file(QStringLiteral("VIR_napake_uvoza.dat")) + QLatin1Char('!')});
        QCOMPARE(p.count(QStringLiteral("VirDoh")), 1);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    void vdcThroughTheMenu()
    {
        Program p;
        Vdc line, wrong;
        // A "from" month of 13 fails the month check, leaving one valid line.
        wrong.from = QStringLiteral("13");
        p.write({line.text(), wrong.text()}, QStringLiteral("VIRVDC.DAT"));
        // The VIRVDC.DAT location has its own registry value, "VirVdc", separate from "Vir".
        Registry::instance().writeString(TFRM022Uvoz::UvozKey, QStringLiteral("VirVdc"), p.file(QStringLiteral("VIRVDC.DAT")));
        onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022Kvvdc));
            QCOMPARE(FRM022Kvvdc->BitBtn1->text(), QStringLiteral("Uvozi"));
            QVERIFY(FRM022Kvvdc->DBLIzp->setKeyValue(p.izp));
            QTest::mouseClick(FRM022Kvvdc->BitBtn1, Qt::LeftButton);
        });
        QString caption;
        onModal(p.env.dialogs, [&](QDialog *d) {
            auto *w = qobject_cast<TFRM022Uvoz *>(d);
            QVERIFY(w);
            caption = w->windowTitle();
            // Kind 7 is the VIRVDC.DAT import, which the menu command opens after the Kvvdc
            // criterion window.
            QCOMPARE(w->Vrsta(), 7);
            screenshot(w, "import-window-vdc");
            QTest::mouseClick(w->BVredu, Qt::LeftButton);
        });
        p.env.dialogs.answer(Button::Ok);
        p.command("UvozVIRVDCDATClick");
        QCOMPARE(caption, QStringLiteral("Uvoz podatkov VIRVDC.DAT"));
        QCOMPARE(p.env.dialogs.texts(), QStringList{QStringLiteral("V bazo uvoženo zapisov: 1\niz datoteke ") + p.file(QStringLiteral("VIRVDC.DAT"))
                                                    + QStringLiteral(" . \n\nPreglejte napake v datoteki ")
                                                    + p.file(QStringLiteral("VIRVDC_napake_uvoza.dat")) + QLatin1Char('!')});
        QCOMPARE(p.count(QStringLiteral("VirVdc")), 1);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    void memosFollowTheLocation()
    {
        Program p;
        // The window is built directly from parent, payer key and kind, with no criterion window
        // in front of it.
        TFRM022Uvoz w(p.window, int(p.izp), 0);
        w.show();
        // Nothing stored yet: the delivery's own default.
        QVERIFY(w.ELokacija->text().endsWith(QStringLiteral("VIR.DAT")));
        // Label1's buddy is the location field, so the label's shortcut moves focus there.
        QCOMPARE(w.Label1->buddy(), w.ELokacija);
        w.ELokacija->clear();
        // keyClicks types character by character, and the memo text follows each edit. All three
        // report names below keep the folder and base name Vir2013, drop the .txt extension and
        // end in .dat.
        QTest::keyClicks(w.ELokacija, QStringLiteral("/tmp/x/Vir2013.txt"));
        const QStringList lines = w.Memo1->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 26);
        QCOMPARE(lines.at(0), QStringLiteral("V podatkovno bazo aplikacije lahko uvozite podate za posamezen vir iz datoteke,"));
        QCOMPARE(lines.at(18), QStringLiteral("/tmp/x/Vir2013_uvozeni.dat"));
        QCOMPARE(lines.at(22), QStringLiteral("/tmp/x/Vir2013_opozorila_uvoza.dat"));
        QCOMPARE(lines.at(25), QStringLiteral("/tmp/x/Vir2013_napake_uvoza.dat"));
        // Memo2 holds the VIRVDC.DAT text and follows the location too, even though kind 0 hides
        // it. It names the errors file but no warnings file.
        QCOMPARE(w.Memo2->toPlainText().split(QLatin1Char('\n')).mid(11, 7),
                 (QStringList{QStringLiteral("POZOR!"),
                              QStringLiteral("Če v bazi programa obstaja zapis za istega zavezanca in istega vzdrževanega člana,"),
                              QStringLiteral("program preveri prekrivanje obdobij."),
                              QStringLiteral("Če se novo obdobje vzdrževanja ne prekriva z morebitnimi obstoječimi, potem program"),
                              QStringLiteral("uvozi zapis, sicer pa ne."),
                              QStringLiteral("Po končani obdelavi vas program obvesti o poteku prenosa."), QString()}));
        QVERIFY(w.Memo2->toPlainText().endsWith(QStringLiteral("imenom:\n/tmp/x/Vir2013_napake_uvoza.dat")));
        QVERIFY(!w.Memo2->toPlainText().contains(QStringLiteral("opozorila")));
        QVERIFY(w.Memo1->isReadOnly());
        QVERIFY(w.Memo1->font().bold());
        w.close();
    }

    void browseCancelledStillStoresTheLocation()
    {
        Program p;
        // With kind 7, Memo2 is shown and Memo1 hidden, the reverse of kind 0.
        TFRM022Uvoz w(p.window, int(p.izp), 7);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Uvoz podatkov VIRVDC.DAT"));
        QVERIFY(w.Memo2->isVisible());
        QVERIFY(!w.Memo1->isVisible());
        QVERIFY(w.ELokacija->text().endsWith(QStringLiteral("VIRVDC.DAT")));
        w.ELokacija->setText(p.file(QStringLiteral("VIRVDC.DAT")));
        // An empty file name from the dialog means the browse was cancelled. The click still
        // stores the current location, and only under "VirVdc".
        p.env.dialogs.onFileName(QString());   // cancelled
        QTest::mouseClick(w.BPrebrskaj, Qt::LeftButton);
        QCOMPARE(Registry::instance().readString(TFRM022Uvoz::UvozKey, QStringLiteral("VirVdc")).value_or(QString()),
                 p.file(QStringLiteral("VIRVDC.DAT")));
        QVERIFY(!Registry::instance().valueExists(TFRM022Uvoz::UvozKey, QStringLiteral("Vir")));
        // A file picked replaces the location.
        p.env.dialogs.onFileName(p.file(QStringLiteral("VirVdc2.DAT")));
        QTest::mouseClick(w.BPrebrskaj, Qt::LeftButton);
        // The picked file is put in the field with native separators.
        QCOMPARE(w.ELokacija->text(), QDir::toNativeSeparators(p.file(QStringLiteral("VirVdc2.DAT"))));
        w.close();
    }

    void summaries()
    {
        Program p;
        TFRM022Uvoz w(p.window, int(p.izp), 0);
        // A missing file.
        w.ELokacija->setText(p.file(QStringLiteral("NI.DAT")));
        // The file is missing, and the summary gives the path in parentheses after a CR.
        QCOMPARE(w.IzvediUvoz(), QStringLiteral("Ni datoteke za uvoz.\r(") + p.file(QStringLiteral("NI.DAT")) + QLatin1Char(')'));
#ifdef Q_OS_UNIX
        // A device or a pipe is no file to import: reading it would never end, or never begin.
        w.ELokacija->setText(QStringLiteral("/dev/null"));
        // /dev/null exists but is not a regular file, so it gets the same summary as a missing
        // file.
        QCOMPARE(w.IzvediUvoz(), QStringLiteral("Ni datoteke za uvoz.\r(/dev/null)"));
#endif
        // Another payer's line, a rejected one and one with a warning.
        Vir other, warned, bad;
        // The other payer's line gives the mismatch text, the two-digit year rejects the third
        // line, and the warned line is the one record imported.
        other.payer = QStringLiteral("87654321");
        warned.znesek = amount(100);
        warned.prispevki = amount(100);
        warned.akRS = amount(0);
        bad.year = QStringLiteral("12");
        p.write({other.text(), warned.text(), bad.text()});
        w.ELokacija->setText(p.file());
        QCOMPARE(w.IzvediUvoz(), QStringLiteral("V bazo uvoženo zapisov: 1\riz datoteke ") + p.file() + QStringLiteral(" . \r\r")
                                     + PayerMismatchText(QStringLiteral("87654321"), QStringLiteral("12345679"))
                                     + QStringLiteral(".\rPreglejte napake v datoteki ") + p.file(QStringLiteral("VIR_napake_uvoza.dat"))
                                     + QStringLiteral("!\rPreglejte opozorila v datoteki ")
                                     + p.file(QStringLiteral("VIR_opozorila_uvoza.dat")) + QLatin1Char('!'));
        // The bar's value is 3: it advanced for each of the three lines, whether imported, refused
        // or another payer's.
        QCOMPARE(w.PB1->value(), 3);
        // Another program holds the database: the run ends before its first row, in Slovene.
        {
            // A second connection to the same database file holds a write lock with BEGIN
            // IMMEDIATE. The import must stop before its first row with the busy text.
            QSqlDatabase other = openDatabaseFile(QStringLiteral("other"), openConnection(QStringLiteral("MORVIK")).databaseName());
            execSql(other, QStringLiteral("BEGIN IMMEDIATE"));
            const QString summary = w.IzvediUvoz();
            execSql(other, QStringLiteral("ROLLBACK"));
            // The handle is released before closeDatabase, so that no QSqlDatabase copy still uses
            // the connection when it is removed.
            other = QSqlDatabase();
            closeDatabase(QStringLiteral("other"));
            QCOMPARE(summary, QStringLiteral("V bazo je do napake uvoženo zapisov: 0 iz datoteke ") + p.file()
                                  + QStringLiteral("\rNapaka: \rIste podatke že spreminja ali pregleduje nekdo drug."));
        }
        // A run that ends on an error: the line that could not be named as imported is not
        // imported either.
        QVERIFY(QDir(p.out.path()).mkdir(QStringLiteral("X_uvozeni.dat")));
        // A folder named X_uvozeni.dat stands where the imported-lines report should go. Writing
        // it fails, and the one warned line is not kept in the database.
        p.write({warned.text()}, QStringLiteral("X.DAT"));
        w.ELokacija->setText(p.file(QStringLiteral("X.DAT")));
        QCOMPARE(w.IzvediUvoz(), QStringLiteral("V bazo je do napake uvoženo zapisov: 0 iz datoteke ") + p.file(QStringLiteral("X.DAT"))
                                     + QStringLiteral("\rNapaka: \rDatoteke ") + QDir::toNativeSeparators(p.file(QStringLiteral("X_uvozeni.dat")))
                                     + QStringLiteral(" ni mogoče zapisati: Ime pripada mapi, ne datoteki."));
        // That file could not be cut back either: the next import goes on and its summary says
        // which file still waits; once the way is clear, nothing is said.
        p.write({Vir().text()});
        w.ELokacija->setText(p.file());
        // This notice names the report of the broken run that could not be repaired. It is
        // appended to the summaries of later imports for as long as that report waits.
        const QString waiting = QStringLiteral("\r\rDatotek poročil prekinjenega uvoza ni bilo mogoče popraviti, zato lahko še naštevajo "
                                               "zapise, ki jih v bazi ni:\r")
                                + QDir::toNativeSeparators(p.file(QStringLiteral("X_uvozeni.dat")))
                                + QStringLiteral(" (Ime pripada mapi, ne datoteki.)\r"
                                                 "Program jih bo popravil ob naslednjem uvozu ali zagonu, ko bodo dosegljive.");
        const QString plain = QStringLiteral("V bazo uvoženo zapisov: 1\riz datoteke ") + p.file() + QStringLiteral(" . \r");
        // The import of VIR.DAT itself succeeds. Its summary is the plain one followed by the
        // notice.
        QCOMPARE(w.IzvediUvoz(), plain + waiting);
        // The file whose report waits is not imported again: its record would be lost.
        w.ELokacija->setText(p.file(QStringLiteral("X.DAT")));
        // X.DAT is refused while its report waits. The reason is the notice without its two
        // leading CRs, with CR turned into LF.
        QCOMPARE(w.IzvediUvoz(), QStringLiteral("V bazo je do napake uvoženo zapisov: 0 iz datoteke ") + p.file(QStringLiteral("X.DAT"))
                                     + QStringLiteral("\rNapaka: \r") + waiting.mid(2).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        // Once the way is clear the file is missing, which is no file cut (its folder could be
        // an empty mount point): it still waits, until X.DAT, whose folder that is, is imported
        // again; then nothing is said.
        w.ELokacija->setText(p.file());
        // With the folder gone, the report file is now missing. Only the reason in the notice
        // changes, and the file still waits.
        QVERIFY(QDir(p.out.path()).rmdir(QStringLiteral("X_uvozeni.dat")));
        QCOMPARE(w.IzvediUvoz(), plain + QString(waiting).replace(QStringLiteral("Ime pripada mapi, ne datoteki."),
                                                                  QStringLiteral("Datoteke ni; morda je na nosilcu podatkov, ki ni priključen.")));
        w.ELokacija->setText(p.file(QStringLiteral("X.DAT")));
        // Importing X.DAT again clears the waiting report, so the next VIR.DAT summary below is
        // the plain text alone.
        QVERIFY(w.IzvediUvoz().startsWith(QStringLiteral("V bazo uvoženo zapisov: 1\riz datoteke ") + p.file(QStringLiteral("X.DAT"))
                                          + QStringLiteral(" . \r")));
        w.ELokacija->setText(p.file());
        QCOMPARE(w.IzvediUvoz(), plain);
    }
};

KQZ_TEST_MAIN(TestUvozGui)
#include "tst_uvoz_gui.moc"
