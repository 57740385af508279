/*
 * Drives a three-page modal wizard over the TDMUmik data module: the list page shows the stored
 * withdrawal requests, the entry page appends and posts one row to tblUmik, and the delivery page
 * writes one payer's requests of one type to a file. Pages change only through stran, which raises
 * m_pageChange and stores the target index in the tab widget's "page" property. The currentChanged
 * handler and eventFilter turn back any other switch. Each button handler ends with gumbi or
 * omogociPoPregledu to set which buttons are live for the next step. Pokazi runs the dialog and
 * then calls FormClose, while showEvent calls FormShow to open the data sets.
 */
#include "UfrmUmik.h"

#include "F022ULMO.h"
#include "KQZmsg.h"
#include "R022SAsc.h"
#include "dbwidgets.h"
#include "dialogs.h"
#include "errors.h"
#include "guard.h"
#include "help.h"
#include "uDMUmik.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kqz {

TfrmUmik *frmUmik = nullptr;

// Indexed by tab index, so the order must match the order the pages are added in the constructor:
// list, entry, delivery.
const QString TfrmUmik::Naslovi[3] = {
    QStringLiteral("Pregled podatkov za VIRUMIK.DAT"),
    QStringLiteral("Vnos podatkov za VIRUMIK.DAT"),
    QStringLiteral("Dostava podatkov za VIRUMIK.DAT"),
};
// Returned by the help key that the constructor registers with addHelpKey.
const QString TfrmUmik::PomocTema = QStringLiteral("Podatki\\Podatki dohodnine\\Umik podatkov.htm");

namespace {

// Shared by BBShraniClick and BBDostaviEndClick, which both check the payer first and the type
// second.
const QString kBrezIzplacevalca = QStringLiteral("Zavezanca za dajanje podatkov je potrebno izbrati!");
const QString kBrezTipa = QStringLiteral("Tip Vira je potrebno izbrati!");
// Passed to BeriIzvozniDir together with the "VSIVIRI" key when the delivery page opens.
const QString kPrivzetaPot = QStringLiteral("C:\\VIRUMIK.DAT");
// Set as OknoULMO().TipDatoteke before each use of that window, both for reading the path and for
// browsing.
constexpr int kKodaUmika = 12;

// Runs a step whose failure the user need not hear of: the wizard shows what the database holds.
template <typename F>
void tiho(F &&f)
{
    // Only Error is swallowed; any other exception type still leaves the call.
    try {
        f();
    } catch (const Error &) {
    }
}

// The button is created with a parent, so the widget tree deletes it with the dialog.
QPushButton *gumb(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// Builds the pages in the fixed order that Naslovi and stran rely on, then wires every button and
// box through guarded.
TfrmUmik::TfrmUmik(TDMUmik &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmUmik"));
    setWindowTitle(QStringLiteral("Čarovnik - \"Umik podatkov za odmero dohodnine\""));
    setModal(true);
    setFixedSize(640, 440);

    auto *layout = new QVBoxLayout(this);
    lblNaslov = new QLabel(this);
    lblNaslov->setObjectName(QStringLiteral("lblNaslov"));
    QFont big = lblNaslov->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lblNaslov->setFont(big);
    lblNaslov2 = new QLabel(this);
    lblNaslov2->setObjectName(QStringLiteral("lblNaslov2"));
    layout->addWidget(lblNaslov);
    layout->addWidget(lblNaslov2);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    // The list page.
    tsPregled = new QWidget;
    tsPregled->setObjectName(QStringLiteral("tsPregled"));
    auto *pregled = new QVBoxLayout(tsPregled);
    dbgPregled = new DBGrid(tsPregled);
    dbgPregled->setObjectName(QStringLiteral("dbgPregled"));
    // The grid shows only the columns that OdpriPregled leaves visible, and osveziPregled reloads
    // them after each reopen.
    dbgPregled->setDataSet(&m_dm.queryPregledUmik);
    pregled->addWidget(dbgPregled);
    PageControl->addTab(tsPregled, QStringLiteral("Pregled"));
    // the table fills its page: a screen reader reads it by the page's tab
    dbgPregled->setAccessibleName(QStringLiteral("Pregled"));

    // The entry page.
    tsVnos = new QWidget;
    tsVnos->setObjectName(QStringLiteral("tsVnos"));
    auto *vnos = new QFormLayout(tsVnos);
    DBComboIzplacevalec = new DBLookupCombo(tsVnos);
    DBComboIzplacevalec->setObjectName(QStringLiteral("DBComboIzplacevalec"));
    // Writes the chosen QIzpl Id_Posebe into tblUmik's ID_POsebe and shows P_oseba as its text.
    DBComboIzplacevalec->bind(&m_dm.tblUmik, QStringLiteral("ID_POsebe"));
    DBComboIzplacevalec->setList(&m_dm.QIzpl, QStringLiteral("Id_Posebe"), QStringLiteral("P_oseba"));
    EditIzpDs = new QLineEdit(tsVnos);
    EditIzpDs->setObjectName(QStringLiteral("EditIzpDs"));
    // Filled only by IzplacevalecIzbran from the chosen payer's DavSt.
    EditIzpDs->setReadOnly(true);
    cbTipVira = new QComboBox(tsVnos);
    cbTipVira->setObjectName(QStringLiteral("cbTipVira"));
    // The leading empty entry makes index 0 mean "no type", so TipiVirov index i sits at box index
    // i+1. For example, "VIRODIV" (index 0) is entry 1.
    cbTipVira->addItems(QStringList{QString()} + TipiVirov());
    DBComboVirDoh = new DBLookupCombo(tsVnos);
    DBComboVirDoh->setObjectName(QStringLiteral("DBComboVirDoh"));
    DBComboVirDoh->bind(&m_dm.tblUmik, QStringLiteral("Oznaka_Vrste"));
    // The list is QVrste, which NastaviVrste points at a different code table for each type.
    DBComboVirDoh->setList(&m_dm.QVrste, QStringLiteral("SIFRA"), QStringLiteral("SIFRA;NAZIV"));
    vnos->addRow(QStringLiteral("Zavezanec za dajanje podatkov:"), DBComboIzplacevalec);
    vnos->addRow(QStringLiteral("Davčna številka:"), EditIzpDs);
    vnos->addRow(QStringLiteral("Tip vira:"), cbTipVira);
    vnos->addRow(QStringLiteral("Oznaka vrste dohodka:"), DBComboVirDoh);
    PageControl->addTab(tsVnos, QStringLiteral("Vnos"));

    // The delivery page.
    tsDostava = new QWidget;
    tsDostava->setObjectName(QStringLiteral("tsDostava"));
    auto *dostava = new QFormLayout(tsDostava);
    dblucbDostava = new DBLookupCombo(tsDostava);
    dblucbDostava->setObjectName(QStringLiteral("dblucbDostava"));
    // The delivery payer goes into the one-field memory set TVsi and not into tblUmik, so choosing
    // it never edits a request.
    dblucbDostava->bind(&m_dm.TVsi, QStringLiteral("IdIzp"));
    dblucbDostava->setList(&m_dm.QIzpl, QStringLiteral("Id_Posebe"), QStringLiteral("P_oseba"));
    cbTipDostava = new QComboBox(tsDostava);
    cbTipDostava->setObjectName(QStringLiteral("cbTipDostava"));
    cbTipDostava->addItems(QStringList{QString()} + TipiVirov());
    auto *pot = new QHBoxLayout;
    ELokacija = new QLineEdit(tsDostava);
    ELokacija->setObjectName(QStringLiteral("ELokacija"));
    // Read-only, so the path changes only through BBDostaviClick and BPrebrskajClick.
    ELokacija->setReadOnly(true);
    BPrebrskaj = gumb("BPrebrskaj", QStringLiteral("Prebrskaj"), tsDostava);
    pot->addWidget(ELokacija, 1);
    pot->addWidget(BPrebrskaj);
    dostava->addRow(QStringLiteral("Zavezanec za dajanje podatkov:"), dblucbDostava);
    dostava->addRow(QStringLiteral("Tip vira:"), cbTipDostava);
    // the row's label stands for the path box beside the button
    auto *lokacija = new QLabel(QStringLiteral("Lokacija podatkov:"), tsDostava);
    lokacija->setBuddy(ELokacija);
    dostava->addRow(lokacija, pot);
    PageControl->addTab(tsDostava, QStringLiteral("Dostava"));

    // The user does not switch the pages: the buttons lead through them.
    PageControl->tabBar()->setFocusPolicy(Qt::NoFocus);
    // Both objects are filtered. On the bar, eventFilter eats clicks, the wheel and keys. On the
    // tab widget, it eats Ctrl key presses, which QTabWidget would otherwise use to cycle tabs.
    PageControl->tabBar()->installEventFilter(this);
    PageControl->installEventFilter(this);
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) {
        // False whenever the change did not come from stran.
        if (!m_pageChange) {
            // Refused: back to the page the wizard stands on.
            const QSignalBlocker block(PageControl);
            // The signal blocker keeps this setCurrentWidget from firing currentChanged back into
            // this handler.
            PageControl->setCurrentWidget(PageControl->widget(PageControl->property("page").toInt()));
            return;
        }
        lblNaslov->setText(Naslovi[i]);
        lblNaslov2->setText(Naslovi[i]);
    });

    auto *buttons = new QHBoxLayout;
    BBZbrisi = gumb("BBZbrisi", QStringLiteral("Zbriši"), this);
    BBDostavi = gumb("BBDostavi", QStringLiteral("Dostavi"), this);
    BBNov = gumb("BBNov", QStringLiteral("Nov"), this);
    BBShrani = gumb("BBShrani", QStringLiteral("Shrani"), this);
    BBZapri = gumb("BBZapri", QStringLiteral("Prekliči"), this);
    BBDostaviEnd = gumb("BBDostaviEnd", QStringLiteral("Dostavi"), this);
    for (QPushButton *b : {BBZbrisi, BBDostavi, BBNov, BBShrani, BBZapri, BBDostaviEnd}) {
        // With autoDefault off, pressing Enter in a field does not press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    addHelpKey(this, [] { return PomocTema; });

    // Connects a click to the member function, called on this inside guarded.
    auto on = [this](QPushButton *b, void (TfrmUmik::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); });
    };
    on(BBNov, &TfrmUmik::BBNovClick);
    on(BBShrani, &TfrmUmik::BBShraniClick);
    on(BBZapri, &TfrmUmik::BBZapriClick);
    on(BBZbrisi, &TfrmUmik::BBZbrisiClick);
    on(BBDostavi, &TfrmUmik::BBDostaviClick);
    on(BBDostaviEnd, &TfrmUmik::BBDostaviEndClick);
    on(BPrebrskaj, &TfrmUmik::BPrebrskajClick);
    connect(DBComboIzplacevalec, &DBLookupCombo::keyChanged, this, [this] { guarded(this, [this] { IzplacevalecIzbran(); }); });
    // Both type boxes share cbTipViraChange, and the box that changed tells it which page acted.
    connect(cbTipVira, &QComboBox::currentIndexChanged, this, [this] { guarded(this, [this] { cbTipViraChange(cbTipVira); }); });
    connect(cbTipDostava, &QComboBox::currentIndexChanged, this, [this] { guarded(this, [this] { cbTipViraChange(cbTipDostava); }); });
}

// Sets the titles itself as well, because setCurrentWidget emits no currentChanged when the page
// is already current. For example, FormShow on the list page needs this, since the list page is
// the first tab. The flag is cleared again so that only this call may switch pages.
void TfrmUmik::stran(QWidget *page)
{
    m_pageChange = true;
    PageControl->setProperty("page", PageControl->indexOf(page));
    PageControl->setCurrentWidget(page);
    const int i = PageControl->indexOf(page);
    lblNaslov->setText(Naslovi[i]);
    lblNaslov2->setText(Naslovi[i]);
    m_pageChange = false;
}

// The arguments follow the button row from left to right. For example, gumbi(false, false, true,
// false, false, false) leaves only Nov live.
void TfrmUmik::gumbi(bool zbrisi, bool dostavi, bool nov, bool shrani, bool zapri, bool dostaviEnd)
{
    BBZbrisi->setEnabled(zbrisi);
    BBDostavi->setEnabled(dostavi);
    BBNov->setEnabled(nov);
    BBShrani->setEnabled(shrani);
    BBZapri->setEnabled(zapri);
    BBDostaviEnd->setEnabled(dostaviEnd);
}

// Columns are reloaded even when the reopen failed and was swallowed.
void TfrmUmik::osveziPregled()
{
    tiho([this] { m_dm.OdpriPregled(); });
    dbgPregled->reloadColumns();
}

// Zbriši and Dostavi are live only when the list is open and holds a row. A swallowed error leaves
// rows false, so both are turned off.
void TfrmUmik::omogociPoPregledu()
{
    bool rows = false;
    tiho([&] { rows = m_dm.queryPregledUmik.active() && !m_dm.queryPregledUmik.isEmpty(); });
    BBZbrisi->setEnabled(rows);
    BBDostavi->setEnabled(rows);
}

// Index 0 is the empty entry, so cbTipViraChange sees empty text and returns without touching the
// code list.
void TfrmUmik::ponastaviTip(QComboBox *box)
{
    box->setCurrentIndex(0);
}

// exec blocks until the dialog closes, so FormClose runs after every showing however it ends.
void TfrmUmik::Pokazi(bool povezava)
{
    Povezava = povezava;
    DialogService::current().exec(this);
    FormClose();
}

// QIzpl is closed and reopened so the payer lists are read again on each show.
void TfrmUmik::FormShow()
{
    stran(tsPregled);
    osveziPregled();
    tiho([this] {
        m_dm.QIzpl.close();
        m_dm.QIzpl.open();
    });
    gumbi(false, false, true, false, false, false);
    omogociPoPregledu();
}

void TfrmUmik::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example on restore. Centering and
    // FormShow run only when the program shows the dialog.
    if (!event->spontaneous()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
        guarded(this, [this] { FormShow(); });
    }
}

// Opens tblUmik if needed and appends a row in Insert state. Only Prekliči is left live until
// IzplacevalecIzbran turns on Shrani.
void TfrmUmik::BBNovClick()
{
    stran(tsVnos);
    tiho([this] {
        if (!m_dm.tblUmik.active())
            m_dm.tblUmik.open();
        m_dm.tblUmik.append();
    });
    gumbi(false, false, false, false, true, false);
}

// A null key clears the tax number but leaves Shrani as it was. A payer that QIzpl cannot locate
// gives an empty tax number, yet still turns Shrani on.
void TfrmUmik::IzplacevalecIzbran()
{
    const QVariant key = DBComboIzplacevalec->keyValue();
    if (key.isNull()) {
        EditIzpDs->clear();
        return;
    }
    QString davSt;
    tiho([&] {
        if (m_dm.QIzpl.locateKey(key))
            davSt = m_dm.QIzpl.fieldByName(QStringLiteral("DavSt")).asString();
    });
    EditIzpDs->setText(davSt);
    BBShrani->setEnabled(true);
}

void TfrmUmik::cbTipViraChange(QComboBox *box)
{
    const QString tip = box->currentText();
    // An empty type, such as after ponastaviTip, leaves the code list and the code box as they
    // were.
    if (tip.isEmpty())
        return;
    // False for a type without codes, which disables the code box. For example, "VIRSUB" disables
    // it and sets the code to 0, while "VIRODIV" enables it and clears the code.
    const bool sVrstami = m_dm.NastaviVrste(tip);
    DBComboVirDoh->setEnabled(sVrstami);
    // The delivery page's box goes the same way; only a request being entered takes the code:
    // none for a type with codes (the code of the type chosen before, or the 0 of a type without
    // codes, is no code of this one's list), 0 for the others.
    if (box == cbTipVira) {
        DataSet &t = m_dm.tblUmik;
        if (t.state() == DataSetState::Insert || t.state() == DataSetState::Edit)
            t.fieldByName(QStringLiteral("Oznaka_Vrste")).setValue(sVrstami ? QVariant() : QVariant(0.0));
    }
}

// Checks in this order: payer, type, code, duplicate in the working year, then post. The first
// failure shows its message and leaves the row open for editing. Outside Insert or Edit it does
// nothing.
void TfrmUmik::BBShraniClick()
{
    DataSet &t = m_dm.tblUmik;
    if (t.state() != DataSetState::Insert && t.state() != DataSetState::Edit)
        return;
    Field &izp = t.fieldByName(QStringLiteral("ID_POsebe"));
    Field &vrsta = t.fieldByName(QStringLiteral("Oznaka_Vrste"));
    const QString tip = cbTipVira->currentText();
    if (izp.isNull()) {
        ShowError(kBrezIzplacevalca);
        return;
    }
    if (tip.isEmpty()) {
        ShowError(kBrezTipa);
        return;
    }
    // A type with codes is never asked for code 0: no list of its codes holds it.
    if (!TabelaVrst(tip).isEmpty() && (vrsta.isNull() || vrsta.asFloat() == 0)) {
        ShowError(QStringLiteral("Oznako vrst dohodka je potrebno izbrati!"));
        return;
    }
    // The type box is not data-bound, so the type is copied into the row before the duplicate
    // check and the post.
    t.fieldByName(QStringLiteral("Tip_Vira")).setValue(tip);
    if (m_dm.Obstaja(izp.asFloat(), tip, vrsta.asFloat())) {
        ShowError(QStringLiteral("Zapis že obstaja!"));
        return;
    }
    // Zero makes the BeforePost hook of TDMUmik assign a fresh key from Ident.
    t.fieldByName(QStringLiteral("ID_VirUmik")).setValue(0.0);
    try {
        t.post();
    } catch (const Error &e) {
        // The request is not in the list: the user must know, and the row stays for another try.
        ShowError(QStringLiteral("Zapisa ni bilo mogoče shraniti!\n") + e.message());
        return;
    }
    EditIzpDs->clear();
    ponastaviTip(cbTipVira);
    // Nov is re-enabled here, and omogociPoPregledu then sets Zbriši and Dostavi again from the
    // reopened list.
    gumbi(true, true, true, false, false, false);
    stran(tsPregled);
    osveziPregled();
    omogociPoPregledu();
}

// Cancels either the entry or the delivery page: it resets both type boxes, closes tblUmik and
// TVsi, and returns to the list with only Nov live, plus the list-driven buttons.
void TfrmUmik::BBZapriClick()
{
    EditIzpDs->clear();
    ponastaviTip(cbTipVira);
    ponastaviTip(cbTipDostava);
    tiho([this] { m_dm.tblUmik.close(); });
    tiho([this] { m_dm.TVsi.close(); });
    gumbi(false, false, true, false, false, false);
    omogociPoPregledu();
    stran(tsPregled);
}

// Deletes the list's current row by its ID_VIRUMIK. A failed delete is reported, and the list is
// refreshed either way.
void TfrmUmik::BBZbrisiClick()
{
    DataSet &q = m_dm.queryPregledUmik;
    if (!q.active() || q.isEmpty())
        return;
    if (ConfirmRecordDelete() != Button::Yes)
        return;
    try {
        m_dm.Brisi(q.fieldByName(QStringLiteral("ID_VIRUMIK")).asFloat());
    } catch (const Error &) {
        ShowError(QStringLiteral("Brisanje ni možno!"));
    }
    osveziPregled();
    omogociPoPregledu();
}

// TVsi is reopened and appended so the delivery payer box has a record to write IdIzp into. The
// current list row preselects payer and type. For example, "VIRPON" is TipiVirov index 2, so it
// becomes box index 3, and an unknown type gives -1+1, which is 0, the empty entry.
void TfrmUmik::BBDostaviClick()
{
    gumbi(false, false, false, false, true, true);
    stran(tsDostava);
    tiho([this] {
        m_dm.TVsi.close();
        m_dm.TVsi.open();
        m_dm.TVsi.append();
    });
    // Must be set before BeriIzvozniDir is called.
    OknoULMO().TipDatoteke = kKodaUmika;
    ELokacija->setText(OknoULMO().BeriIzvozniDir(QStringLiteral("VSIVIRI"), kPrivzetaPot));
    DataSet &q = m_dm.queryPregledUmik;
    tiho([&] {
        if (!q.active() || q.isEmpty())
            return;
        dblucbDostava->setKeyValue(q.fieldByName(QStringLiteral("ID_POsebe")).value());
        cbTipDostava->setCurrentIndex(std::max(0, int(TipiVirov().indexOf(q.fieldByName(QStringLiteral("Tip_Vira")).asString())) + 1));
    });
}

// Round-trips the path through the ULMO window's own path box and browse handler, then copies back
// whatever it ends with.
void TfrmUmik::BPrebrskajClick()
{
    OknoULMO().TipDatoteke = kKodaUmika;
    OknoULMO().ELokacija->setText(ELokacija->text());
    OknoULMO().BPrebrskajClick();
    ELokacija->setText(OknoULMO().ELokacija->text());
}

// Validates payer and type, asks before overwriting an existing file, stores the folder, selects
// the rows, writes and previews the file, and, with Povezava set, packs it beside the file. For
// example, C:\VIRUMIK.DAT is packed as C:\VIRUMIK.zip. A payer key of 0 counts as no payer.
void TfrmUmik::BBDostaviEndClick()
{
    const QVariant izp = dblucbDostava->keyValue();
    const QString tip = cbTipDostava->currentText();
    if (izp.isNull() || izp.toDouble() == 0) {
        ShowError(kBrezIzplacevalca);
        return;
    }
    if (tip.isEmpty()) {
        ShowError(kBrezTipa);
        return;
    }
    const QString path = ELokacija->text();
    if (QFileInfo::exists(path)
        && askUser(MessageKind::Warning, QStringLiteral("Datoteka ") + path + QStringLiteral(" že obstaja. Ali jo želite prepisati?"),
                   {Button::Yes, Button::No})
               != Button::Yes)
        return;
    // The folder is stored before the rows are selected, so it is kept even when the query finds
    // none.
    OknoULMO().ShraniIzvozniDir(QStringLiteral("VSIVIRI"), path);
    if (!m_dm.PripraviDostavo(izp.toDouble(), tip)) {
        m_dm.queryDostavaUmik.close();
        showMessage(MessageKind::Information, QStringLiteral("Ni podatkov za prenos!"));
        return;
    }
    m_dm.Pisec->PripraviDatoteko(m_dm.queryDostavaUmik, path);
    RPT022SAsc->IzpisiDatoteko(path, 0);
    if (Povezava) {
        const QFileInfo info(path);
        OknoULMO().ZapakirajInOdpri(path, QDir::toNativeSeparators(info.dir().filePath(info.completeBaseName() + QStringLiteral(".zip"))));
    }
    tiho([this] { m_dm.TVsi.close(); });
    m_dm.queryDostavaUmik.close();
    // One delivery per visit to the page: only Prekliči stays live afterwards.
    BBDostaviEnd->setEnabled(false);
}

// Closes the list, payer and request sets and resets the entry page. TVsi is closed only by
// BBZapriClick and BBDostaviEndClick.
void TfrmUmik::FormClose()
{
    tiho([this] {
        m_dm.queryPregledUmik.close();
        m_dm.QIzpl.close();
        m_dm.tblUmik.close();
    });
    EditIzpDs->clear();
    ponastaviTip(cbTipVira);
}

// Events on the tab bar are eaten for mouse presses, releases, double clicks, the wheel and keys.
// On the tab widget, only key presses with Ctrl held are eaten. Every other event goes to QDialog.
bool TfrmUmik::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PageControl->tabBar()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            return true;
        default:
            break;
        }
    }
    if (watched == PageControl && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->modifiers() & Qt::ControlModifier)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kqz
