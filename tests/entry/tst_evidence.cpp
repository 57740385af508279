// The registers' windows as the user meets them: reached through the main window's register
// commands, typed into, saved, listed, searched and deleted.

#include "D022Osebe.h"
#include "D022PodrejeniPosebe.h"
#include "dbwidgets.h"
#include "F022DOsebe.h"
#include "F022DSkupnosti.h"
#include "F022Dir.h"
#include "F022Napake.h"
#include "F022SOsebe.h"
#include "F022SSkupnosti.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "KQZSeznam.h"
#include "Morvik2013.h"
#include "U022Vrste.h"
#include "U022Dostava.h"
#include "UPoseba.h"
#include "OAppl.h"
#include "bandreport.h"
#include "database.h"
#include "guard.h"
#include "registry.h"
#include "registerfixture.h"
#include "../framework/testwindows.h"
#include "../shell/menutools.h"
#include "../delivery/writerrun.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QProcess>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

using namespace kqz;

namespace {

// The prefix of the error lines that the program adds to its error lists. Warning lines start with
// "OPOZORILO: " instead.
const QString kNapaka = QStringLiteral("NAPAKA: ");

using test::type;
using test::typeAndLeave;

// Reads one column as the user sees it. The visual position is mapped to the model's logical
// column through the header, so a moved column is still read at its shown place. Hidden sections
// still count as positions, so column(FRM022SIzp, 4) reads the fifth visual section.
QStringList column(TFRM000Sxxx *list, int visualColumn)
{
    QStringList out;
    QAbstractItemModel *m = list->DBGTabela->model();
    const int logical = list->DBGTabela->horizontalHeader()->logicalIndex(visualColumn);
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, logical)).toString();
    return out;
}

// Collects the header titles of the visible columns in visual order. Hidden sections are skipped,
// so the result matches what the grid shows.
QStringList titles(TFRM000Sxxx *list)
{
    QStringList out;
    QHeaderView *h = list->DBGTabela->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            out << list->DBGTabela->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
    return out;
}

// Types into the grid's incremental search. Each character is sent as a key event whose text is
// that character; Key_A is only a carrier key code. The helper then waits up to 3000 ms for Timer1
// to stop, so the search has moved the current row before the caller reads it. A failed QVERIFY
// returns from this helper only, but the test is still marked failed.
void typeInGrid(TFRM000Sxxx *list, const QString &text)
{
    list->DBGTabela->setFocus();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, list->DBGTabela, Qt::Key_A, QString(c), Qt::NoModifier);
    QVERIFY(QTest::qWaitFor([list] { return !list->Timer1->isActive(); }, 3000));
}

// The main window with the registers in its kind table, on the registers' database.
struct Program : test::RegisterFixture {
    // Creates the three windows the main window relies on and sets their globals. DodajEvidence
    // puts the registers into the kind table, and UpdateMenu then builds the register menu entries
    // from that table, which is why it must run after DodajEvidence.
    Program()
    {
        FRM022XLeto = new TFRM022XLeto;
        FRM022Dir = new TFRM022Dir;
        window = new TFRM022XMni;
        FRM022XMni = window;
        DodajEvidence();
        window->UpdateMenu();
    }
    // Empties the kind table before the main window goes, then deletes the windows in the reverse
    // order of creation. Each global is reset to nullptr so that a later fixture starts from none.
    ~Program()
    {
        KindTable::instance().clear();
        delete window;
        FRM022XMni = nullptr;
        delete FRM022Dir;
        FRM022Dir = nullptr;
        delete FRM022XLeto;
        FRM022XLeto = nullptr;
    }
    // Triggers the menu action bound to the handler name, as a user choosing the menu entry would.
    void command(const char *handler) { window->HandlerAction(QLatin1String(handler))->trigger(); }
    QString field(DataSet &t, const char *name) { return t.fieldByName(QLatin1String(name)).value().toString(); }
    TFRM022XMni *window;
};

// Handler names of the register menu commands. The kVnos names open the entry windows and the
// kPregled names open the list windows; the communities' list is opened with "Skupnosti2Click"
// directly in listSettings.
const char *kVnosZav = "ZavezanciZavarovanci3Click";
const char *kVnosIzp = "IzplaevalciIzvajalciDelodajalci3Click";
const char *kVnosSkupnosti = "Skupnosti1Click";
const char *kPregledZav = "ZavezanciZavarovanci2Click";
const char *kPregledIzp = "IzplaevalciIzvajalciDelodajalci2Click";

} // namespace

class TestEvidence : public QObject {
    Q_OBJECT

private slots:
    // The shipped register entries show once the registers are in the kind table.
    void menu()
    {
        // test::reachable lists the menu paths reachable from the menu bar, written as "A / B /
        // C". Each of the six register entries must be among them.
        Program p;
        const QStringList r = test::reachable(p.window->menuBar());
        for (const char *e : {"Evidence / Vnos / Zavezanci / Zavarovanci", "Evidence / Vnos / Zavezanci za dajanje podatkov", "Evidence / Vnos / Skupnosti",
                              "Evidence / Pregled / Zavezanci / Zavarovanci", "Evidence / Pregled / Zavezanci za dajanje podatkov",
                              "Evidence / Pregled / Skupnosti"})
            QVERIFY2(r.contains(QLatin1String(e)), e);
    }

    // The register lists as designed: refresh on demand is never left on and has no button, and
    // their settings menu is hidden.
    void listSettings()
    {
        Program p;
        p.addPerson(QStringLiteral("Z"), QStringLiteral("Ana"), QStringLiteral("Novak"), QStringLiteral("00000060"));
        // Stores OsvezujNaZahtevo as true in each list's view settings before the lists open. The
        // later "0" in the checked position therefore shows that the lists do not take this stored
        // value.
        for (TFRM000Sxxx *list : {static_cast<TFRM000Sxxx *>(FRM022SZav), static_cast<TFRM000Sxxx *>(FRM022SIzp), static_cast<TFRM000Sxxx *>(FRM022SSkupnosti)})
            Registry::instance().writeBool(ViewSettingsKey(list->RegistryKey, list), QStringLiteral("OsvezujNaZahtevo"), true);
        QStringList seen;
        // Records, in this order: the window title, the record menu's title, whether refresh on
        // demand is checked, whether it is on the toolbar, whether the settings menu is visible,
        // the minimum width, and the status note. The booleans appear as 0 or 1. The handler then
        // closes the list.
        const auto look = [&](QDialog *d) {
            auto *list = qobject_cast<TFRM000Sxxx *>(d);
            seen << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                        .arg(d->windowTitle(), list->MIZapis->title())
                        .arg(list->AOsvezuj->isChecked())
                        .arg(list->ToolBar1->actions().contains(list->AOsvezuj))
                        .arg(list->MINastavitve->menuAction()->isVisible())
                        .arg(list->minimumWidth())
                        .arg(list->PStatusOpombe->text());
            QTest::mouseClick(list->BBZapri, Qt::LeftButton);
        };
        // One modal handler is registered before each command, because each command opens exactly
        // one modal list.
        test::onModal(p.env.dialogs, look);
        p.command(kPregledZav);
        test::onModal(p.env.dialogs, look);
        p.command(kPregledIzp);
        test::onModal(p.env.dialogs, look);
        p.command("Skupnosti2Click");
        // Only the taxpayers' list counts a record, namely the one person added above. The payers'
        // list and the communities' list show 0.
        QCOMPARE(seen, (QStringList{QStringLiteral("FRM022SZav - Pregled zavezancev/zavarovancev|Zavezanec|0|0|0|406|Število zapisov: 1"),
                                    QStringLiteral("FRM022SIzp - Pregled zavezancev za dajanje podatkov|Zavezanec za dajanje podatkov|0|0|0|406|Število zapisov: 0"),
                                    QStringLiteral("FRM022SSkupnosti - Pregled skupnosti|Skupnost|0|0|0|406|Število zapisov: 0")}));
        QCOMPARE(FRM022SZav->PrintTitle, QStringLiteral("Seznam zavezancev"));
        QCOMPARE(FRM022SIzp->PrintTitle, QStringLiteral("Seznam zavezancev za dajanje podatkov"));
        QCOMPARE(FRM022SSkupnosti->PrintTitle, QStringLiteral("Seznam skupnosti"));
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // A payer and two taxpayers typed in through the register commands, the list in Slovene
    // order, found by typing, and the payer without a tax office in the payers' list.
    void enterListAndSearch()
    {
        Program p;
        // Four taxpayers are stored directly with the non-resident number 00000000, which several
        // taxpayers may share. Their surnames are used to check the ordering with Slovene letters.
        for (const char *s : {"Cvetko", "Sever", "Šuštar", "Zupan"})
            p.addPerson(QStringLiteral("Z"), QStringLiteral("Ime"), QString::fromUtf8(s), QStringLiteral("00000000"));

        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022DIzp));
            QCOMPARE(d->windowTitle(), QStringLiteral("FRM022DIzp - Vnos zavezancev za dajanje podatkov"));
            QCOMPARE(FRM022DIzp->focusWidget(), static_cast<QWidget *>(FRM022DIzp->DBENaziv));
            typeAndLeave(FRM022DIzp->DBENaziv, QStringLiteral("Kmetijska zadruga"));
            typeAndLeave(FRM022DIzp->DBESedez, QStringLiteral("Celje"));
            typeAndLeave(FRM022DIzp->DBEDavSt, QStringLiteral("12345679"));
            typeAndLeave(FRM022DIzp->DBEMatSt, QStringLiteral("5000009"));
            QTest::mouseClick(FRM022DIzp->BBShrani, Qt::LeftButton);
            QTest::mouseClick(FRM022DIzp->BBZapri, Qt::LeftButton);
        });
        p.command(kVnosIzp);
        // The count of 5 is the four stored taxpayers plus the payer typed in the window.
        QCOMPARE(p.count(QStringLiteral("POsebe")), 5);
        // COALESCE turns a null ID_davcna into "brez". The payer was saved without a tax office
        // being chosen.
        QCOMPARE(selectValue(p.db(), QStringLiteral("SELECT P_Oseba || '|' || Sedez || '|' || DavSt || '|' || MatSt || '|' || PF || '|' || "
                                                    "COALESCE(ID_davcna, 'brez') FROM POsebe WHERE PF = 'P'"))
                     .toString(),
                 QStringLiteral("Kmetijska zadruga|Celje|12345679|5000009|P|brez"));

        // Two taxpayers are entered in one visit: BBNov after the first save starts a second new
        // row in the same window.
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022DZav));
            typeAndLeave(FRM022DZav->DBEPriimek, QStringLiteral("Žagar"));
            typeAndLeave(FRM022DZav->DBEIme, QStringLiteral("Marta"));
            typeAndLeave(FRM022DZav->DBESedez, QStringLiteral("Maribor"));
            typeAndLeave(FRM022DZav->DBEDavSt, QStringLiteral("00000060"));
            QTest::mouseClick(FRM022DZav->BBShrani, Qt::LeftButton);
            QTest::mouseClick(FRM022DZav->BBNov, Qt::LeftButton);
            typeAndLeave(FRM022DZav->DBEPriimek, QStringLiteral("Čebular"));
            typeAndLeave(FRM022DZav->DBEIme, QStringLiteral("Jože"));
            typeAndLeave(FRM022DZav->DBESedez, QStringLiteral("Ptuj"));
            typeAndLeave(FRM022DZav->DBEDavSt, QStringLiteral("12345679"));
            QTest::mouseClick(FRM022DZav->BBShrani, Qt::LeftButton);
            QTest::mouseClick(FRM022DZav->BBZapri, Qt::LeftButton);
        });
        p.command(kVnosZav);
        // The expected order is the order in which the people were added, with the two typed ones
        // last. The list window below must show them sorted instead.
        QCOMPARE(p.names(QStringLiteral("Z")),
                 (QStringList{QStringLiteral("Cvetko"), QStringLiteral("Sever"), QStringLiteral("Šuštar"), QStringLiteral("Zupan"), QStringLiteral("Žagar"),
                              QStringLiteral("Čebular")}));

        QString current;
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022SZav));
            QCOMPARE(titles(FRM022SZav), (QStringList{QStringLiteral("Priimek *"), QStringLiteral("Ime *"), QStringLiteral("Naslov *"),
                                                      QStringLiteral("Davčna št.")}));
            // Slovene order puts Č right after C and Š, Ž right after S, Z. Plain code-point order
            // would put all three after every ASCII letter.
            QCOMPARE(column(FRM022SZav, 0), (QStringList{QStringLiteral("Cvetko"), QStringLiteral("Čebular"), QStringLiteral("Sever"),
                                                         QStringLiteral("Šuštar"), QStringLiteral("Zupan"), QStringLiteral("Žagar")}));
            // Typing "šu" finds Šuštar without regard to case. The 800 ms pause lets the search
            // start afresh: the expected "Čebular" shows that "Č" was searched on its own, not
            // appended to "šu".
            typeInGrid(FRM022SZav, QStringLiteral("šu"));
            current = DM022Zav->QZav.fieldByName(QStringLiteral("Priimek")).asString();
            QTest::qWait(800);
            typeInGrid(FRM022SZav, QStringLiteral("Č"));
            current += QLatin1Char('/') + DM022Zav->QZav.fieldByName(QStringLiteral("Priimek")).asString();
            // Ctrl+P prints the list as it is shown
            QTest::keyClick(FRM022SZav->DBGTabela, Qt::Key_P, Qt::ControlModifier);
            QTest::mouseClick(FRM022SZav->BBZapri, Qt::LeftButton);
        });
        // Printing is redirected into a PDF under the test root and list printing is installed
        // before the command. Both are reset afterwards, so later tests do not print into this
        // file.
        const QString pdf = p.env.root() + QStringLiteral("/zavezanci.pdf");
        InstallKQZSeznam();
        BandReport::redirectPrinting(pdf);
        p.command(kPregledZav);
        BandReport::redirectPrinting(QString());
        InstallListPrinting({});
        QCOMPARE(current, QStringLiteral("Šuštar/Čebular"));
        QProcess text;
        // pdftotext with -layout keeps each printed row on its own text line, so the first word of
        // a line is the surname in that row.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QStringList printed = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n'));
        QVERIFY2(printed.join(QLatin1Char('\n')).contains(QStringLiteral("Seznam zavezancev")), qPrintable(printed.join(QLatin1Char('\n'))));
        QStringList printedSurnames;
        // Keeps the first word of each printed line only when it is one of the six surnames.
        // Headers and other lines drop out, and the printed order can be compared with the order
        // shown on screen.
        for (const QString &line : printed) {
            const QString first = line.simplified().section(QLatin1Char(' '), 0, 0);
            if (QStringList{QStringLiteral("Cvetko"), QStringLiteral("Čebular"), QStringLiteral("Sever"), QStringLiteral("Šuštar"), QStringLiteral("Zupan"),
                            QStringLiteral("Žagar")}
                    .contains(first))
                printedSurnames << first;
        }
        QCOMPARE(printedSurnames, (QStringList{QStringLiteral("Cvetko"), QStringLiteral("Čebular"), QStringLiteral("Sever"), QStringLiteral("Šuštar"),
                                               QStringLiteral("Zupan"), QStringLiteral("Žagar")}));
        QVERIFY(printed.join(QLatin1Char('\n')).contains(QStringLiteral("Davčna št.")));

        // A payer without a tax office is listed with an empty one.
        QStringList payers;
        test::onModal(p.env.dialogs, [&](QDialog *) {
            // Column 0 holds the payer's name and column 4 its tax office. With one payer this
            // gives two items, the name and an empty office.
            payers = column(FRM022SIzp, 0) + column(FRM022SIzp, 4);
            QTest::mouseClick(FRM022SIzp->BBZapri, Qt::LeftButton);
        });
        p.command(kPregledIzp);
        QCOMPARE(payers, (QStringList{QStringLiteral("Kmetijska zadruga"), QString()}));
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // A number that another person of the same register has takes the window to that person.
    void typedNumberOfAnotherPerson()
    {
        Program p;
        // Both people share 00000060, one in each register. Typing that number into a new row
        // moves the window to the existing person of the same register: the data set is back in
        // Browse and the edits show that person.
        const double ana = p.addPerson(QStringLiteral("Z"), QStringLiteral("Ana"), QStringLiteral("Novak"), QStringLiteral("00000060"));
        const double firm = p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje"), {}, QStringLiteral("00000060"));
        test::onModal(p.env.dialogs, [&](QDialog *) {
            typeAndLeave(FRM022DZav->DBEPriimek, QStringLiteral("Kovač"));
            typeAndLeave(FRM022DZav->DBEDavSt, QStringLiteral("00000060"));
            QCOMPARE(DM022Zav->TOsebe.state(), DataSetState::Browse);
            QCOMPARE(DM022Zav->TOsebe.fieldByName(QStringLiteral("ID_POsebe")).asFloat(), ana);
            QCOMPARE(FRM022DZav->DBEPriimek->text(), QStringLiteral("Novak"));
            QCOMPARE(FRM022DZav->PStatusStanje->text(), QStringLiteral("Odpri"));
            QTest::mouseClick(FRM022DZav->BBZapri, Qt::LeftButton);
        });
        p.command(kVnosZav);
        test::onModal(p.env.dialogs, [&](QDialog *) {
            typeAndLeave(FRM022DIzp->DBENaziv, QStringLiteral("Drugo podjetje"));
            typeAndLeave(FRM022DIzp->DBEDavSt, QStringLiteral("00000060"));
            QCOMPARE(DM022Izp->TOsebe.fieldByName(QStringLiteral("ID_POsebe")).asFloat(), firm);
            QCOMPARE(FRM022DIzp->DBENaziv->text(), QStringLiteral("Podjetje"));
            QTest::mouseClick(FRM022DIzp->BBZapri, Qt::LeftButton);
        });
        p.command(kVnosIzp);
        // Still two people: neither window saved the row typed before the move.
        QCOMPARE(p.count(QStringLiteral("POsebe")), 2);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // Leaving the box with a wrong number shows the error, empties the box and keeps the focus.
    // Text pasted into the taxpayers' register is taken as the user sees it: letters with their
    // marks apart are stored composed and reach VIR.DAT as the code page's letters; a pair beyond
    // a box's room is left out whole, never halved; what the code page cannot hold is refused on
    // leaving the box with the field's name, and the field keeps what it held.
    void pastedTextInTheTaxpayersRegister_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");          // in the box after the paste
        QTest::addColumn<QStringList>("messages");   // boxes and error lists on leaving it
        QTest::addColumn<QByteArray>("delivered");   // the surname's 20 bytes in VIR.DAT; empty: not saved
        // The combining caron U+030C and acute U+0301 follow their base letters, so the pasted
        // text is decomposed, as some sources supply it.
        const QString caron(QChar(0x030C)), acute(QChar(0x0301));
        // The emoji is a surrogate pair of two UTF-16 units. "Priimek" already fills 7 of the tax
        // number box's 8 places, so the pair is dropped whole rather than cut to one unit, and
        // leaving reports an invalid tax number.
        QTest::newRow("pair beyond the room for 8") << "DBEDavSt" << QStringLiteral("Priimek😀") << QStringLiteral("Priimek")
                                                     << QStringList{kNapaka + QStringLiteral("Nepravilna davčna številka! Za NEREZIDENTE je lahko 00000000!")}
                                                     << QByteArray();
        // "Priimek😀" is 9 units and fits the surname's 20. It is therefore shown whole, then
        // refused on leaving because the code page has no such character.
        QTest::newRow("pair within the room for 20") << "DBEPriimek" << QStringLiteral("Priimek😀") << QStringLiteral("Priimek😀")
                                                      << QStringList{QStringLiteral("V polje Priimek ni mogoče vnesti znakov: 😀")} << QByteArray();
        QTest::newRow("Č") << "DBEPriimek" << QStringLiteral("C") + caron + QStringLiteral("ebular") << QStringLiteral("Čebular") << QStringList()
                           << QByteArray("\xC8" "ebular             ");
        QTest::newRow("Š") << "DBEPriimek" << QStringLiteral("S") + caron + QStringLiteral("us") + QStringLiteral("t") + QStringLiteral("ar")
                           << QStringLiteral("Šustar") << QStringList() << QByteArray("\x8A" "ustar              ");
        // Z, caron, "agar " counts 7 characters twice and Z, caron, "agar-Ro" counts 9, giving 23.
        // Each Z with caron composes into one Ž, so 20 letters fill the 20 bytes exactly, with no
        // padding.
        QTest::newRow("Ž, twenty letters from 23 characters")
            << "DBEPriimek" << QStringLiteral("Z") + caron + QStringLiteral("agar Z") + caron + QStringLiteral("agar Z") + caron + QStringLiteral("agar-Ro")
            << QStringLiteral("Žagar Žagar Žagar-Ro") << QStringList() << QByteArray("\x8E" "agar \x8E" "agar \x8E" "agar-Ro");
        QTest::newRow("ć") << "DBEPriimek" << QStringLiteral("Kovac") + acute << QStringLiteral("Kovać") << QStringList()
                           << QByteArray("Kova\xE6" "               ");
        QTest::newRow("đ") << "DBEPriimek" << QStringLiteral("Đurđić") << QStringLiteral("Đurđić") << QStringList()
                           << QByteArray("\xD0" "ur\xF0" "i\xE6" "              ");
        // Unicode has no decomposed đ: a d with a stroke laid over it is no letter of the code page
        QTest::newRow("d with a stroke overlay") << "DBEPriimek" << QStringLiteral("Gad") + QChar(0x0335) + QStringLiteral("ur")
                                                 << QStringLiteral("Gad") + QChar(0x0335) + QStringLiteral("ur")
                                                 << QStringList{QStringLiteral("V polje Priimek ni mogoče vnesti znakov: U+0335")} << QByteArray();
    }
    void pastedTextInTheTaxpayersRegister()
    {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        QFETCH(QByteArray, delivered);
        Program p;
        // The scope guard clears the installed exception handler when the test leaves, including
        // an early return from a failed QCOMPARE.
        TAppl appl(nullptr);
        appl.install();   // a refused text is shown as the running program shows it
        auto restore = qScopeGuard([] { setExceptionHandler({}); });
        QStringList seen;
        test::onModal(p.env.dialogs, [&](QDialog *) {
            auto *edit = FRM022DZav->findChild<DBEdit *>(box);
            QVERIFY(edit);
            Field *f = edit->link().field();
            edit->setFocus();
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), shown);
            // Only "NAPAKA: " findings arrive through an error list, so an error list is expected
            // only for them. "V polje" refusals arrive as dialog boxes.
            if (!messages.isEmpty() && messages.first().startsWith(kNapaka))
                p.expectErrorList();
            QTest::keyClick(edit, Qt::Key_Tab);
            // Dialog texts come first, then error lists. The result is compared with messages only
            // after the command returns, so a mismatch fails outside the handler.
            seen = p.env.dialogs.texts() + p.lists;
            // A refused or cut paste must leave the field null. Yes is queued for the question
            // that closing a window with an unsaved row may raise.
            if (delivered.isEmpty()) {
                QVERIFY(f->isNull());   // nothing half or refused was kept
                p.env.dialogs.answer(Button::Yes);
                QTest::mouseClick(FRM022DZav->BBZapri, Qt::LeftButton);
                return;
            }
            QCOMPARE(f->value().toString(), shown);
            typeAndLeave(FRM022DZav->DBEIme, QStringLiteral("Ana"));
            typeAndLeave(FRM022DZav->DBESedez, QStringLiteral("Kranj"));
            // 76543218 is a valid taxpayer number, so the row can be saved with the pasted
            // surname.
            typeAndLeave(FRM022DZav->DBEDavSt, QStringLiteral("76543218"));
            QTest::mouseClick(FRM022DZav->BBShrani, Qt::LeftButton);
            QTest::mouseClick(FRM022DZav->BBZapri, Qt::LeftButton);
        });
        p.command(kVnosZav);
        QCOMPARE(seen, messages);
        if (delivered.isEmpty()) {
            QCOMPARE(p.count(QStringLiteral("POsebe")), 0);
            return;
        }
        QCOMPARE(p.names(QStringLiteral("Z")), QStringList{shown});
        // An income row of the taxpayer, delivered as the delivery command writes it.
        QObject owner;
        UstvariPisce(&owner);
        const double payer = p.addPerson(QStringLiteral("P"), QStringLiteral("PODJETJE"), QString(), QStringLiteral("12345679"));
        const double taxpayer = selectValue(p.db(), QStringLiteral("SELECT ID_POsebe FROM POsebe WHERE PF = 'Z'")).toDouble();
        p.addRow(QStringLiteral("VirDoh"),
                 {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), payer}, {QStringLiteral("ID_Zavezanec"), taxpayer},
                  {QStringLiteral("ID_VrstaDoh"), selectValue(p.db(), QStringLiteral("SELECT ID_VrstaDoh FROM VrstaDoh WHERE Sifra = '1101'"))},
                  {QStringLiteral("Znesek"), 100.0}, {QStringLiteral("Stroski"), 0.0}, {QStringLiteral("Prispevki"), 0.0},
                  {QStringLiteral("AkontacijaRS"), 0.0}, {QStringLiteral("AkontacijaEU"), 0.0}, {QStringLiteral("Rezident"), QStringLiteral("R")}});
        const QString file = QDir(p.env.root()).filePath(QStringLiteral("VIR.DAT"));
        // The two WHERE lines are merged into the writer's query to limit it to the year 2013 and
        // to this payer. The query's designed text is restored afterwards.
        test::writeWithCriterion(*Pisec(QStringLiteral("VIR.DAT")),
                                 {QStringLiteral("WHERE VIR.LL='2013'"), QStringLiteral("WHERE VIR.ID_POsebe=%1").arg(payer)}, file, int(payer));
        QFile out(file);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray line = out.readLine();
        // In a VIR.DAT line, bytes 25 to 44 hold the first name and bytes 45 to 64 the surname,
        // each padded to 20.
        QCOMPARE(line.mid(25, 20), QByteArray("Ana                 "));
        QCOMPARE(line.mid(45, 20), delivered);
    }

    void wrongNumberOnLeaving_data()
    {
        QTest::addColumn<bool>("payer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // 00000000 is refused for a payer, while a taxpayer may use it as a non-resident. A quote
        // in the number must fail the check like any other non-digit.
        QTest::newRow("payer 00000000") << true << "00000000" << "Nepravilna davčna številka!";
        QTest::newRow("payer 12000005") << true << "12000005" << "Nepravilna davčna številka!";
        QTest::newRow("taxpayer 12345678") << false << "12345678" << "Nepravilna davčna številka! Za NEREZIDENTE je lahko 00000000!";
        QTest::newRow("taxpayer with a quote") << false << "1234'679" << "Nepravilna davčna številka! Za NEREZIDENTE je lahko 00000000!";
    }
    void wrongNumberOnLeaving()
    {
        QFETCH(bool, payer);
        QFETCH(QString, number);
        QFETCH(QString, message);
        Program p;
        // The two windows differ in type but share TFRM022DEvidenca, so the same checks run on
        // either.
        TFRM022DEvidenca *w = payer ? static_cast<TFRM022DEvidenca *>(FRM022DIzp) : FRM022DZav;
        DBEdit *box = payer ? FRM022DIzp->DBEDavSt : FRM022DZav->DBEDavSt;
        test::onModal(p.env.dialogs, [&](QDialog *) {
            p.expectErrorList();
            typeAndLeave(box, number);
            QCOMPARE(p.lists, QStringList{kNapaka + message});
            // A wrong number is wiped from the box and the field stays null. The focus stays in
            // the box so that the user corrects it there.
            QCOMPARE(box->text(), QString());
            QVERIFY(w->DSData()->fieldByName(QStringLiteral("DavSt")).isNull());
            QCOMPARE(w->focusWidget(), static_cast<QWidget *>(box));
            p.env.dialogs.answer(Button::Yes);
            QTest::mouseClick(w->BBZapri, Qt::LeftButton);
        });
        p.command(payer ? kVnosIzp : kVnosZav);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // Ctrl+S straight from the box: a wrong or taken number is refused and nothing is posted;
    // "00000000" may belong to several taxpayers.
    void shortcutSave_data()
    {
        QTest::addColumn<bool>("payer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("payer wrong") << true << "12345678" << "Nepravilna davčna številka!";
        QTest::newRow("payer 00000000") << true << "00000000" << "Nepravilna davčna številka!";
        QTest::newRow("payer taken") << true << "12345679" << "Davčna številka (že) pripada izplačevalcu/delodajalcu!";
        QTest::newRow("taxpayer wrong") << false << "00000061" << "Nepravilna davčna številka! Za NEREZIDENTE je lahko 00000000!";
        QTest::newRow("taxpayer taken") << false << "00000060" << "Davčna številka (že) pripada zavezancu/zavarovancu!";
        QTest::newRow("taxpayer SQL") << false << "';DROP--" << "Nepravilna davčna številka! Za NEREZIDENTE je lahko 00000000!";
        // An empty message means the save succeeds. 00000000 may repeat among taxpayers, and
        // 00000060, although a taxpayer's number, is free among payers.
        QTest::newRow("another non-resident") << false << "00000000" << "";
        QTest::newRow("payer free number") << true << "00000060" << "";
    }
    void shortcutSave()
    {
        QFETCH(bool, payer);
        QFETCH(QString, number);
        QFETCH(QString, message);
        Program p;
        p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje"), {}, QStringLiteral("12345679"));
        p.addPerson(QStringLiteral("Z"), QStringLiteral("Ana"), QStringLiteral("Novak"), QStringLiteral("00000060"));
        p.addPerson(QStringLiteral("Z"), QStringLiteral("John"), QStringLiteral("Smith"), QStringLiteral("00000000"));
        TFRM022DEvidenca *w = payer ? static_cast<TFRM022DEvidenca *>(FRM022DIzp) : FRM022DZav;
        test::onModal(p.env.dialogs, [&](QDialog *) {
            if (payer) {
                typeAndLeave(FRM022DIzp->DBENaziv, QStringLiteral("Novo podjetje"));
                typeAndLeave(FRM022DIzp->DBESedez, QStringLiteral("Kranj"));
                type(FRM022DIzp->DBEDavSt, number);
            } else {
                typeAndLeave(FRM022DZav->DBEPriimek, QStringLiteral("Mlakar"));
                typeAndLeave(FRM022DZav->DBEIme, QStringLiteral("Eva"));
                typeAndLeave(FRM022DZav->DBESedez, QStringLiteral("Kranj"));
                type(FRM022DZav->DBEDavSt, number);
            }
            if (!message.isEmpty())
                p.expectErrorList();
            // Ctrl+S goes to the focus widget, which is still the tax number box, so the number is
            // checked by the save without the box having been left.
            QTest::keyClick(w->focusWidget(), Qt::Key_S, Qt::ControlModifier);
            if (!message.isEmpty()) {
                QCOMPARE(w->DSData()->state(), DataSetState::Insert);
                p.env.dialogs.answer(Button::Yes);
            }
            // closed without leaving the box
            w->reject();
        });
        p.command(payer ? kVnosIzp : kVnosZav);
        QCOMPARE(p.lists, message.isEmpty() ? QStringList() : QStringList{kNapaka + message});
        // Three people are stored beforehand. A fourth appears only when the save is accepted.
        QCOMPARE(p.count(QStringLiteral("POsebe")), message.isEmpty() ? 4 : 3);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // The registration number's findings are warnings, shown when the box is left.
    void registrationNumber()
    {
        Program p;
        // The stored payer already holds the registration number 5000009.
        p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje"), {}, QStringLiteral("12345679"), QStringLiteral("5000009"));
        test::onModal(p.env.dialogs, [&](QDialog *) {
            p.expectErrorList();
            // 1234567 fails the registration number check and gives the first warning. 5000009
            // then passes that check but is already held by the stored payer. Being warnings,
            // neither empties the box.
            typeAndLeave(FRM022DIzp->DBEMatSt, QStringLiteral("1234567"));
            p.expectErrorList();
            typeAndLeave(FRM022DIzp->DBEMatSt, QStringLiteral("5000009"));
            QCOMPARE(FRM022DIzp->DBEMatSt->text(), QStringLiteral("5000009"));
            p.env.dialogs.answer(Button::Yes);
            QTest::mouseClick(FRM022DIzp->BBZapri, Qt::LeftButton);
        });
        p.command(kVnosIzp);
        QCOMPARE(p.lists, (QStringList{QStringLiteral("OPOZORILO: Preveri pravilnost matične številke"),
                                       QStringLiteral("OPOZORILO: Matična številka je že vnešena drugemu zavezancu")}));
    }

    // Required fields and the placeholder tax office refuse the save.
    void requiredFields()
    {
        Program p;
        // Tax office 1 is renamed to "-", so choosing it counts as no office having been chosen.
        execSql(p.db(), QStringLiteral("UPDATE davcna SET Naziv = '-' WHERE ID_Davcna = 1"));
        test::onModal(p.env.dialogs, [&](QDialog *) {
            typeAndLeave(FRM022DIzp->DBENaziv, QStringLiteral("Podjetje"));
            FRM022DIzp->DSData()->fieldByName(QStringLiteral("ID_davcna")).setValue(1);
            p.expectErrorList();
            QTest::mouseClick(FRM022DIzp->BBShrani, Qt::LeftButton);
            p.env.dialogs.answer(Button::Yes);
            QTest::mouseClick(FRM022DIzp->BBZapri, Qt::LeftButton);
        });
        p.command(kVnosIzp);
        test::onModal(p.env.dialogs, [&](QDialog *) {
            typeAndLeave(FRM022DZav->DBEIme, QStringLiteral("Eva"));
            p.expectErrorList();
            QTest::mouseClick(FRM022DZav->BBShrani, Qt::LeftButton);
            p.env.dialogs.answer(Button::Yes);
            QTest::mouseClick(FRM022DZav->BBZapri, Qt::LeftButton);
        });
        p.command(kVnosZav);
        // Each refused save shows one error list with all its findings joined by newlines. The
        // payer lacks the address and tax number and has the "-" office; the taxpayer lacks the
        // surname, address and tax number.
        QCOMPARE(p.lists, (QStringList{QStringList{kNapaka + QStringLiteral("Polje Naslov ne sme biti prazno!"),
                                                   kNapaka + QStringLiteral("Polje Davčna številka ne sme biti prazno!"),
                                                   kNapaka + QStringLiteral("Davčna izpostava mora biti izbrana")}
                                           .join(QLatin1Char('\n')),
                                       QStringList{kNapaka + QStringLiteral("Polje Priimek ne sme biti prazno!"),
                                                   kNapaka + QStringLiteral("Polje Naslov ne sme biti prazno!"),
                                                   kNapaka + QStringLiteral("Polje Davčna številka ne sme biti prazno!")}
                                           .join(QLatin1Char('\n'))}));
        QCOMPARE(p.count(QStringLiteral("POsebe")), 0);
    }

    // The delete of a person with rows: one line per table, nothing deleted; the highest key is
    // never given again while rows refer to it.
    void deleteGuarded()
    {
        Program p;
        const double firm = p.addPerson(QStringLiteral("P"), QStringLiteral("Podjetje"), {}, QStringLiteral("12345679"));
        const double pon = p.addPerson(QStringLiteral("P"), QStringLiteral("Uprava"), {}, QStringLiteral("00000060"));
        // The firm has rows in virdoh and virpn2, and the second payer has one in VirPon. Each
        // table that refers to a person adds its own line to the refusal.
        p.addRow(QStringLiteral("virdoh"), {{QStringLiteral("ID_POsebe"), firm}});
        p.addRow(QStringLiteral("virpn2"), {{QStringLiteral("ID_Delodajalec"), firm}});
        p.addRow(QStringLiteral("VirPon"), {{QStringLiteral("ID_POsebe"), pon}});

        // The delete runs once the window has appeared.
        for (double key : {firm, pon}) {
            test::onModal(p.env.dialogs, [&](QDialog *) {
                // The delete runs only after the window appears, so the test waits for its list.
                // Lists accumulate across both passes: 1 after the firm and 2 after the second
                // payer.
                QTRY_COMPARE(p.lists.size(), key == firm ? 1 : 2);
                QCOMPARE(FRM022DIzp->PStatusStanje->text(), QStringLiteral("Odpri"));
                QTest::mouseClick(FRM022DIzp->BBZapri, Qt::LeftButton);
            });
            p.expectErrorList();
            // Mode 2 asks ShowRecord to delete the row with the given key.
            FRM022DIzp->ShowRecord(true, 2, key);
        }
        QCOMPARE(p.lists, (QStringList{kNapaka + QStringLiteral("Brisanje ni mogoče. Vnešeni so podatki navedeni v datoteki VIR.DAT.\n") + kNapaka
                                           + QStringLiteral("Brisanje ni mogoče. Vnešeni so podatki navedeni v datoteki VIRPN2.DAT."),
                                       kNapaka + QStringLiteral("Brisanje ni mogoče. Vnešeni so podatki navedeni v datoteki VIRPON.DAT.")}));
        QCOMPARE(p.count(QStringLiteral("POsebe")), 2);

        // A new payer takes the next key; no row is waiting for it.
        test::onModal(p.env.dialogs, [&](QDialog *) {
            typeAndLeave(FRM022DIzp->DBENaziv, QStringLiteral("Novo"));
            typeAndLeave(FRM022DIzp->DBESedez, QStringLiteral("Kranj"));
            typeAndLeave(FRM022DIzp->DBEDavSt, QStringLiteral("10000003"));
            QTest::mouseClick(FRM022DIzp->BBShrani, Qt::LeftButton);
            QTest::mouseClick(FRM022DIzp->BBZapri, Qt::LeftButton);
        });
        p.command(kVnosIzp);
        // The second payer holds the highest key, and the new payer takes the next one, pon + 1.
        QCOMPARE(FRM022DIzp->RecordIdent, pon + 1);

        // Deleting one without rows asks and deletes.
        p.env.dialogs.answer(Button::Yes);
        test::onModal(p.env.dialogs, [&](QDialog *) {
            QTRY_COMPARE(p.count(QStringLiteral("POsebe")), 2);
            QTest::mouseClick(FRM022DIzp->BBZapri, Qt::LeftButton);
        });
        FRM022DIzp->ShowRecord(true, 2, pon + 1);
        // The delete question must be the only dialog text seen.
        QCOMPARE(p.env.dialogs.texts(), QStringList{QStringLiteral("Želite zbrisati zapis oziroma podatke? ")});
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // A payer that no longer exists: the window tells the user through the program's handler and
    // stays shown but disabled; the failure never unwinds through Qt's event code.
    void missingPayerDisablesTheWindow()
    {
        Program p;
        TAppl appl(nullptr);
        appl.install();
        auto restore = qScopeGuard([] { setExceptionHandler({}); });
        // The count of escaped exceptions must stay the same: a missing record is reported through
        // the installed handler, not thrown out of Qt's event processing.
        const int escaped = GuardedApplication::escapedExceptions();
        QCOMPARE(FRM022DIzp->ShowRecord(false, 1, 9999), 0);
        QCOMPARE(GuardedApplication::escapedExceptions(), escaped);
        QCOMPARE(p.env.dialogs.texts(), QStringList{QStringLiteral("EF000Dxxx: Ni ustreznega zapisa")});
        QVERIFY(FRM022DIzp->isVisible());
        // The edits and the close button are disabled, so the test closes the window with reject.
        QVERIFY(!FRM022DIzp->DBENaziv->isEnabled());
        QVERIFY(!FRM022DIzp->BBZapri->isEnabled());
        FRM022DIzp->reject();
        QVERIFY(!FRM022DIzp->isVisible());
    }

    // The person lookup's new payer: the register opens on a new payer with the number filled in.
    void newPersonThroughLookup()
    {
        Program p;
        // With true, PoisciIzp may offer a new payer for an unknown number. The queued Yes accepts
        // the offer, and the register opens on a new row with the number already in the box.
        TPoseba lookup;
        p.env.dialogs.answer(Button::Yes);
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022DIzp));
            QCOMPARE(FRM022DIzp->DBEDavSt->text(), QStringLiteral("00000060"));
            typeAndLeave(FRM022DIzp->DBENaziv, QStringLiteral("Nova firma"));
            typeAndLeave(FRM022DIzp->DBESedez, QStringLiteral("Koper"));
            QTest::mouseClick(FRM022DIzp->BBShrani, Qt::LeftButton);
            QTest::mouseClick(FRM022DIzp->BBZapri, Qt::LeftButton);
        });
        const double key = lookup.PoisciIzp(QStringLiteral("00000060"), true);
        // The payer saved in the window is the first person, so its key is 1. With false the
        // lookup only searches, and it finds that payer.
        QCOMPARE(key, 1.0);
        QCOMPARE(lookup.PoisciIzp(QStringLiteral("00000060"), false), 1.0);

        // Closed without saving: 0, and the number does not linger for the next new payer.
        test::onModal(p.env.dialogs, [&](QDialog *) {
            QCOMPARE(FRM022DZav->DBEDavSt->text(), QStringLiteral("12345679"));
            QTest::mouseClick(FRM022DZav->BBZapri, Qt::LeftButton);
        });
        // Closing the taxpayers' window without saving makes NovZav return 0. PendingTaxNumber is
        // emptied, so 12345679 would not reappear on the next new row.
        QCOMPARE(lookup.NovZav(QStringLiteral("12345679")), 0.0);
        QVERIFY(DM022Zav->PendingTaxNumber().isEmpty());
        QCOMPARE(p.count(QStringLiteral("POsebe")), 1);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }

    // A community's identifier: nine characters pass unchecked, a short one is a tax number.
    void communities()
    {
        Program p;
        test::onModal(p.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(FRM022DSkupnosti));
            p.expectErrorList();
            // An identifier of 8 characters is checked as a tax number. 12345678 fails and is
            // wiped, whereas 9 characters pass without any check.
            typeAndLeave(FRM022DSkupnosti->DBEKmgMid, QStringLiteral("12345678"));
            QCOMPARE(FRM022DSkupnosti->DBEKmgMid->text(), QString());
            typeAndLeave(FRM022DSkupnosti->DBEKmgMid, QStringLiteral("A1B2C3D4E"));
            typeAndLeave(FRM022DSkupnosti->DBENaziv, QStringLiteral("Pašna skupnost"));
            QTest::mouseClick(FRM022DSkupnosti->BBShrani, Qt::LeftButton);
            QTest::mouseClick(FRM022DSkupnosti->BBNov, Qt::LeftButton);
            typeAndLeave(FRM022DSkupnosti->DBENaziv, QStringLiteral("Agrarna skupnost"));
            // Seven characters are typed and saved straight from the box with Ctrl+S. The check
            // refuses the save and leaves the row in Insert, which gives the second "wrong" list.
            type(FRM022DSkupnosti->DBEKmgMid, QStringLiteral("1234567"));
            p.expectErrorList();
            QTest::keyClick(FRM022DSkupnosti->DBEKmgMid, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(FRM022DSkupnosti->DSData()->state(), DataSetState::Insert);
            p.env.dialogs.answer(Button::Yes);
            FRM022DSkupnosti->reject();
        });
        p.command(kVnosSkupnosti);
        const QString wrong = kNapaka + QStringLiteral("Nepravilna davčna številka! Za NEREZIDENTE je lahko 00000000!");
        QCOMPARE(p.lists, (QStringList{wrong, wrong}));
        // Only the first community was saved. group_concat joins every row, so a second row would
        // show as well.
        QCOMPARE(selectValue(p.db(), QStringLiteral("SELECT group_concat(CAST(ID_Skupnosti AS INTEGER) || '|' || Naziv || '|' || KmgMid) FROM skupnosti")).toString(),
                 QStringLiteral("1|Pašna skupnost|A1B2C3D4E"));

        // "Nova sku." of the members' entry window: the new community's key, or 0.
        test::onModal(p.env.dialogs, [&](QDialog *) {
            QCOMPARE(FRM022DSkupnosti->PStatusStanje->text(), QStringLiteral("Nov"));
            typeAndLeave(FRM022DSkupnosti->DBEKmgMid, QStringLiteral("00000000"));
            typeAndLeave(FRM022DSkupnosti->DBENaziv, QStringLiteral("Skupni pašnik"));
            QTest::mouseClick(FRM022DSkupnosti->BBShrani, Qt::LeftButton);
            QTest::mouseClick(FRM022DSkupnosti->BBZapri, Qt::LeftButton);
        });
        QCOMPARE(NovaSkupnost(), 2.0);
        test::onModal(p.env.dialogs, [&](QDialog *) { QTest::mouseClick(FRM022DSkupnosti->BBZapri, Qt::LeftButton); });
        QCOMPARE(NovaSkupnost(), 0.0);
        QCOMPARE(p.count(QStringLiteral("skupnosti")), 2);
        QCOMPARE(p.env.dialogs.unexpected, 0);
    }
};

KQZ_TEST_MAIN(TestEvidence)
#include "tst_evidence.moc"
