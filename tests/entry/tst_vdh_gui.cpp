// VIR.DAT as its user meets it: from the main window's commands, rows typed into the real entry
// window (tax numbers, a new payer created on the way, amounts in the Slovene form), then
// reviewed, sorted, searched and printed from the list window.

#include "D022Vir.h"
#include "D022vdh.h"
#include "F022DOsebe.h"
#include "F022DVir.h"
#include "F022Dir.h"
#include "F022KVir.h"
#include "F022Napake.h"
#include "F022SVir.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "KQZSeznam.h"
#include "Morvik2013.h"
#include "U022Viri.h"
#include "U022Vrste.h"
#include "bandreport.h"
#include "database.h"
#include "dbwidgets.h"
#include "mainwindowfixture.h"
#include "registerfixture.h"
#include "../framework/testwindows.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

using namespace kqz;

namespace {

using test::typeAndLeave;
using test::choose;
using test::screenshot;

// The column whose title begins with the text, top to bottom.
QStringList column(TFRM000Sxxx *list, const QString &title)
{
    // Collects the cells of every column whose header starts with the title, one column after
    // another, from the grid's model as it is now sorted; it returns an empty list when no header
    // matches.
    QStringList out;
    QAbstractItemModel *m = list->DBGTabela->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        // A prefix is enough, so a short title such as "Zavezanec za dajanje" matches the grid's
        // full header text.
        if (!m->headerData(c, Qt::Horizontal).toString().startsWith(title))
            continue;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, c)).toString();
    }
    return out;
}

using Program = test::MainWindowFixture;

// Finds an amount box of the entry window by its object name; DBEdit2, DBEdit3, DBEdit6 and
// DBEdit4 hold Znesek, Stroski, Prispevki and AkontacijaRS, and a wrong name gives a null pointer.
DBEdit *box(const char *name) { return FRM022DVdh->findChild<DBEdit *>(QLatin1String(name)); }

} // namespace

class TestVdhGui : public QObject {
    Q_OBJECT

private slots:
    // Enters three rows through the entry window opened by a main-window command, then opens the
    // list window, reads two of its orders, searches it, prints it to a PDF and checks the printed
    // text.
    void enterReviewPrint()
    {
        Program p;
        p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), QString(), QStringLiteral("12345679"));
        p.addPerson(QStringLiteral("Z"), QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        p.addPerson(QStringLiteral("Z"), QStringLiteral("Marija"), QStringLiteral("Kranjc"), QStringLiteral("10000020"));
        QVERIFY(KindTable::instance().kind(QStringLiteral("VIR.DAT")));

        // The handler is registered before the command that opens the window, and it runs while
        // the entry window is shown modally.
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022DVdh));
            QCOMPARE(d->windowTitle(), QStringLiteral("FRM022Ddoh - Vnos in pregled VIR.DAT - podatkov o izplačanih dohodkih"));
            // a payer that is not registered yet: the question, then its entry window
            p.env.dialogs.answer(Button::Yes);
            test::onModal(p.env.dialogs, [&](QDialog *payer) {
                QCOMPARE(payer, static_cast<QDialog *>(FRM022DIzp));
                QCOMPARE(FRM022DIzp->DBEDavSt->text(), QStringLiteral("10000038"));
                typeAndLeave(FRM022DIzp->DBENaziv, QStringLiteral("Žaga Čretnik s.p."));
                typeAndLeave(FRM022DIzp->DBESedez, QStringLiteral("Šoštanj"));
                QTest::mouseClick(FRM022DIzp->BBShrani, Qt::LeftButton);
                QTest::mouseClick(FRM022DIzp->BBZapri, Qt::LeftButton);
            });
            // 10000038 is not yet registered, so leaving the box asks the question and opens the
            // payer window; the combo afterwards shows the payer just created.
            typeAndLeave(FRM022DVdh->EditIzpDs, QStringLiteral("10000038"));
            QCOMPARE(p.env.dialogs.texts().value(0), QStringLiteral("Nov zavezanec za dajanje podatkov? "));
            QCOMPARE(FRM022DVdh->DBComboIzplacevalec->currentText(), QStringLiteral("Žaga Čretnik s.p."));
            // back in the income row, as the window manager makes it active again
            QVERIFY(test::activate(FRM022DVdh));
            typeAndLeave(FRM022DVdh->EditZavDS, QStringLiteral("76543218"));
            QCOMPARE(FRM022DVdh->DBComboZavezanec->currentText(), QStringLiteral("NOVAK JANEZ"));
            choose(FRM022DVdh->DBComboVirDoh, QStringLiteral("1101"));
            QVERIFY(FRM022DVdh->EVirDoh->text().startsWith(QStringLiteral("Plače")));
            // Code 1101 hides the normative costs box, so only income, contributions and the
            // advance tax are typed.
            QVERIFY(!box("DBEdit3")->isVisible());
            // Amounts are typed with a decimal comma, so 1234,56 is stored as 1234.56.
            typeAndLeave(box("DBEdit2"), QStringLiteral("1234,56"));
            typeAndLeave(box("DBEdit6"), QStringLiteral("100"));
            typeAndLeave(box("DBEdit4"), QStringLiteral("250,5"));
            screenshot(FRM022DVdh, "vir-vnos");
            QTest::mouseClick(FRM022DVdh->BBShrani, Qt::LeftButton);
            QCOMPARE(p.count(QStringLiteral("VirDoh")), 1);
            QVERIFY(FRM022DVdh->DBGrid1->isVisible());

            // the next row keeps the pair
            QTest::mouseClick(FRM022DVdh->BBNov, Qt::LeftButton);
            QCOMPARE(FRM022DVdh->EditIzpDs->text(), QStringLiteral("10000038"));
            QCOMPARE(FRM022DVdh->EditZavDS->text(), QStringLiteral("76543218"));
            choose(FRM022DVdh->DBComboVirDoh, QStringLiteral("2210"));
            typeAndLeave(box("DBEdit2"), QStringLiteral("800"));
            typeAndLeave(box("DBEdit4"), QStringLiteral("200"));
            QTest::mouseClick(FRM022DVdh->BBShrani, Qt::LeftButton);
            // The grid lists the rows of the remembered pair: two rows after this second save.
            QCOMPARE(DM022vdh->QVsiViri.recordCount(), 2);
            screenshot(FRM022DVdh, "vir-vnos-mreza");

            // another taxpayer by the registered payer's number
            QTest::mouseClick(FRM022DVdh->BBNov, Qt::LeftButton);
            typeAndLeave(FRM022DVdh->EditIzpDs, QStringLiteral("12345679"));
            typeAndLeave(FRM022DVdh->EditZavDS, QStringLiteral("10000020"));
            choose(FRM022DVdh->DBComboVirDoh, QStringLiteral("1101"));
            typeAndLeave(box("DBEdit2"), QStringLiteral("2500,75"));
            QTest::mouseClick(FRM022DVdh->BBShrani, Qt::LeftButton);
            // A new pair shows only its own row, so the count falls back to one.
            QCOMPARE(DM022vdh->QVsiViri.recordCount(), 1);
            QTest::mouseClick(FRM022DVdh->BBZapri, Qt::LeftButton);
        });
        p.command("Vnospodatkovvserazenvir411Click");
        QCOMPARE(p.count(QStringLiteral("VirDoh")), 3);
        // 1234.56 + 800 + 2500.75 gives 4535.31, and the first saved row holds the 250,5 typed
        // into DBEdit4.
        QCOMPARE(selectValue(p.db(), QStringLiteral("SELECT SUM(Znesek) FROM VirDoh")).toDouble(), 4535.31);
        QCOMPARE(selectValue(p.db(), QStringLiteral("SELECT AkontacijaRS FROM VirDoh WHERE ID_VIRDOH = 1")).toDouble(), 250.5);
        QCOMPARE(p.env.dialogs.unexpected, 0);

        const QString pdf = p.env.root() + QStringLiteral("/vir.pdf");
        QStringList byPayer, byTaxpayer, found;
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022SVdh));
            byPayer = column(FRM022SVdh, QStringLiteral("Zavezanec za dajanje"));
            // Index 1 is the order by taxpayer; activated is emitted by hand because
            // setCurrentIndex does not emit it.
            FRM022SVdh->CBUredi->setCurrentIndex(1);
            emit FRM022SVdh->CBUredi->activated(1);
            byTaxpayer = column(FRM022SVdh, QStringLiteral("Davčni zavezanec"));
            // typing finds a taxpayer in this order
            FRM022SVdh->DBGTabela->setFocus();
            // Typing K starts the grid's search; the current row is read only after Timer1 stops,
            // and here it lands on Kranjc.
            QTest::sendKeyEvent(QTest::Click, FRM022SVdh->DBGTabela, Qt::Key_A, QStringLiteral("K"), Qt::NoModifier);
            QVERIFY(QTest::qWaitFor([] { return !FRM022SVdh->Timer1->isActive(); }, 3000));
            found << DM022vdh->QVdh.fieldByName(QStringLiteral("NazZa")).asString();
            screenshot(FRM022SVdh, "vir-seznam");
            // Ctrl+P prints the list, which goes to the PDF while printing is redirected.
            QTest::keyClick(FRM022SVdh->DBGTabela, Qt::Key_P, Qt::ControlModifier);
            QTest::mouseClick(FRM022SVdh->BBZapri, Qt::LeftButton);
        });
        // List printing is installed and printing is redirected before the command; both are reset
        // afterwards so later printing is not sent to this file.
        InstallKQZSeznam();
        BandReport::redirectPrinting(pdf);
        p.command("Pregledvsehvirovdohodniverazenvira411Click");
        BandReport::redirectPrinting(QString());
        InstallListPrinting({});
        // In the payer order Podjetje comes before both Žaga rows; in the taxpayer order Kranjc
        // comes before both NOVAK rows.
        QCOMPARE(byPayer, (QStringList{QStringLiteral("Podjetje d.o.o."), QStringLiteral("Žaga Čretnik s.p."), QStringLiteral("Žaga Čretnik s.p.")}));
        QCOMPARE(byTaxpayer, (QStringList{QStringLiteral("Kranjc Marija"), QStringLiteral("NOVAK JANEZ"), QStringLiteral("NOVAK JANEZ")}));
        QCOMPARE(found, QStringList{QStringLiteral("Kranjc Marija")});

        QProcess text;
        // pdftotext keeps the page layout, writes UTF-8 and sends the text to standard output,
        // given by "-".
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // Printed amounts use a thousands dot and two decimals, so 1234.56 appears as 1.234,56 and
        // 250.5 as 250,50; a failure shows the whole printed text.
        for (const char *expected : {"Seznam izplačanih dohodkov", "Leto : 2013", "Žaga Čretnik s.p.", "Kranjc Marija", "1.234,56", "2.500,75", "250,50"})
            QVERIFY2(printed.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + QStringLiteral("\n") + printed));
        // Every dialog that came up had a queued answer or a handler.
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }
};

KQZ_TEST_MAIN(TestVdhGui)
#include "tst_vdh_gui.moc"
