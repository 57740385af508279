/*
 * Shows a bound query in a grid, where the user picks a sort order from sortable columns and
 * searches by typing. The user can narrow the rows through an optional criterion dialog, and open,
 * add or delete rows through an optional detail form. SetDSData must come first: it keeps the
 * designed SQL and builds the sort orders. Each IzvediQuery rebuilds the SQL from that copy plus
 * the sort, criterion conditions and ExtraConditions, then reopens, counts and reshapes columns.
 * In select mode 2, V redu stores the current key in SelectedIdent and ends with 1.
 */
#include "F000Sxxx.h"

#include "Dovoljen.h"
#include "F000Dxxx.h"
#include "F000Kxxx.h"
#include "KQZLib.h"
#include "KQZStr.h"
#include "Uporabnk.h"
#include "Ushrani.h"
#include "Uzlijsql.h"
#include "dbwidgets.h"
#include "dialogs.h"
#include "guard.h"
#include "help.h"
#include "records.h"
#include "registry.h"

#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace kqz {

namespace {
// The pause after the last keystroke before the incremental search runs. Each change of the search
// text restarts Timer1, so a quick run of keys searches once.
constexpr int kSearchDelayMs = 700;

// This function-local static holds one printing hook shared by every list window. It is created on
// first use, so it can be installed before any window exists.
ListPrinting &printingSlot()
{
    static ListPrinting printing;
    return printing;
}

// A key typed in the grid that belongs to the search text.
bool isSearchKey(const QKeyEvent *e)
{
    // Tab and Enter keep their meaning in the grid. Backspace has no printable text but still
    // edits the search.
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    case Qt::Key_Backspace:
        return true;
    default:
        break;
    }
    // Ctrl and Alt combinations are left to shortcuts.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString t = e->text();
    // Example: 'a' gives true, while an arrow key has empty text and gives false, so the grid
    // still navigates with it.
    return !t.isEmpty() && t.at(0).isPrint();
}
} // namespace

// The hook is replaced for every list window, including open ones, because printList and the
// enabled checks read it at each call.
void InstallListPrinting(ListPrinting printing) { printingSlot() = std::move(printing); }

const ListPrinting &InstalledListPrinting() { return printingSlot(); }

// ---------------------------------------------------------------------------------------------

TFRM000Sxxx::TFRM000Sxxx(QWidget *parent) : FormFrame(parent)
{
    setObjectName(QStringLiteral("FStdSObr"));
    setWindowTitle(QStringLiteral("FStdSObr - Seznam"));

    // These predicates are shared by the action table. open needs a bound, active query, rows adds
    // that it has at least one row, and select means Mode 2.
    const auto open = [this] { return m_query && m_query->active(); };
    const auto rows = [this, open] { return open() && !m_query->isEmpty(); };
    const auto select = [this] { return Mode == 2; };
    const auto printing = [open] { return open() && bool(InstalledListPrinting().print); };
    // Builds a navigation handler for one DataSet step. It does nothing while no query is open, so
    // the arrows can be pressed before binding without effect.
    const auto move = [this](void (DataSet::*step)()) {
        return [this, step] {
            if (m_query && m_query->active())
                (m_query->*step)();
        };
    };
    const QKeySequence none;
    constexpr Menu Zapis = Menu::Zapis, Pogled = Menu::Pogled, Nastavitve = Menu::Nastavitve, Pomoc = Menu::Pomoc, NoMenu = Menu::None;
    // Switch actions start checked. NastavitveIzRegs may change them from stored settings through
    // ViewSwitches.
    constexpr int Switch = Checkable | Checked;
    // clang-format off
    BuildFrame({
        // action              name                   caption                  shortcut                            icon                          flags            menu, place  tool  own button     view row
        //                     handler; when enabled
        {&ANov,                "ANov",                "Nov",                   QKeySequence(Qt::CTRL | Qt::Key_N), kNoIcon,                      Hidden,          Zapis, 10,      10,   nullptr, nullptr, nullptr,
         [this] { ANovExecute(); },
         [this, open, select] { return open() && !(select() && !NewInSelectMode) && MayInsert(this); }},
        {&AOdpri,              "AOdpri",              "Odpri",                 QKeySequence(Qt::CTRL | Qt::Key_O), kNoIcon,                      Hidden,          Zapis, 11,      11,   nullptr, nullptr, nullptr,
         [this] { AOdpriExecute(); },
         [this, rows, select] { return rows() && !(select() && !OpenInSelectMode); }},
        {&AZbrisi,             "AZbrisi",             "Zbriši",                none,                               kNoIcon,                      Hidden,          Zapis, 12,      12,   nullptr, nullptr, nullptr,
         [this] { AZbrisiExecute(); },
         [this, rows, select] { return rows() && !(select() && !NewInSelectMode) && MayDelete(this); }},
        {&AVredu,              "AVredu",              "V redu",                QKeySequence(Qt::Key_F10),          kNoIcon,                      0,               NoMenu, 0,       0,    nullptr, nullptr, nullptr,
         [this] { AVreduExecute(); }, rows},
        {&AZapri,              "AZapri",              "Zapri",                 none,                               kNoIcon,                      0,               Zapis, 30,      0,    nullptr, nullptr, nullptr,
         [this] { AZapriExecute(); }, {}},
        {&AOsvezi,             "AOsvezi",             "Osveži",                none,                               kNoIcon,                      0,               Pogled, 40,     31,   nullptr, nullptr, nullptr,
         [this] { IzvediQuery(); }, {}},
        {&AOsvezuj,            "AOsvezuj",            "Osvežuj na zahtevo",    none,                               kNoIcon,                      Checkable,       Nastavitve, 10, 32,   nullptr, nullptr, nullptr,
         // turned off with a refresh pending: the list is run now
         [this] {
             // m_refreshPending is set only by PoskusiIzvestiQuery while this switch is on, and
             // each IzvediQuery clears it.
             if (!AOsvezuj->isChecked() && m_refreshPending)
                 IzvediQuery();
         }, {}},
        {&APodrobnosti,        "APodrobnosti",        "Prikazuj podrobnosti",  none,                               kNoIcon,                      Switch | Hidden, Pogled, 20,     0,    nullptr, nullptr, nullptr,
         [this] { IzvediQuery(); }, {}},
        {&AOrodnaVrstica,      "AOrodnaVrstica",      "Orodna vrstica",        none,                               kNoIcon,                      Switch,          Pogled, 30,     0,    nullptr, nullptr, "ToolBar1", {}, {}},
        {&AVrsticaZaLociranje, "AVrsticaZaLociranje", "Vrstica za lociranje",  none,                               kNoIcon,                      Switch,          Pogled, 31,     0,    nullptr, nullptr, "PLokator", {}, {}},
        {&AVrsticaZOpisom,     "AVrsticaZOpisom",     "Vrstica z opisom",      none,                               kNoIcon,                      Switch,          Pogled, 32,     0,    nullptr, nullptr, "POpis", {}, {}},
        {&ADodatniGumbi,       "ADodatniGumbi",       "Dodatni gumbi",         none,                               kNoIcon,                      Switch,          Pogled, 33,     0,    nullptr, nullptr, "PGumbi", {}, {}},
        {&AStatusnaVrstica,    "AStatusnaVrstica",    "Statusna vrstica",      none,                               kNoIcon,                      Switch,          Pogled, 34,     0,    nullptr, nullptr, "PStatus", {}, {}},
        {&AKriterij,           "AKriterij",           "Kriterij",              none,                               kNoIcon,                      Hidden,          Pogled, 10,     30,   nullptr, nullptr, nullptr,
         [this] { AKriterijExecute(); }, {}},
        {&ANatisni,            "ANatisni",            "Natisni",               QKeySequence(Qt::CTRL | Qt::Key_P), kNoIcon,                      0,               Zapis, 20,      20,   nullptr, nullptr, nullptr,
         [this] { ANatisniExecute(); }, printing},
        {&APredogled,          "APredogled",          "Predogled tiskanja",    none,                               kNoIcon,                      0,               Zapis, 21,      21,   nullptr, nullptr, nullptr,
         [this] { APredogledExecute(); }, printing},
        {&APripravaStrani,     "APripravaStrani",     "Priprava strani",       none,                               kNoIcon,                      Hidden,          Zapis, 22,      0,    nullptr, nullptr, nullptr,
         [this] {
             // Page setup is optional in the hook. Without it the command does nothing.
             if (InstalledListPrinting().pageSetup)
                 InstalledListPrinting().pageSetup(this);
         }, {}},
        {&APomoc,              "APomoc",              "Teme pomoči",           QKeySequence(Qt::Key_F1),           kNoIcon,                      0,               Pomoc, 10,      50,   nullptr, nullptr, nullptr,
         [this] { APomocExecute(); }, {}},
        {&APrvi,               "APrvi",               "",                      none,                               QStyle::SP_MediaSkipBackward, 0,               NoMenu, 0,      40,   nullptr, nullptr, nullptr,
         move(&DataSet::first), {}},
        {&APrejsnji,           "APrejsnji",           "",                      none,                               QStyle::SP_MediaSeekBackward, 0,               NoMenu, 0,      41,   nullptr, nullptr, nullptr,
         move(&DataSet::prior), {}},
        {&ANaslednji,          "ANaslednji",          "",                      none,                               QStyle::SP_MediaSeekForward,  0,               NoMenu, 0,      42,   nullptr, nullptr, nullptr,
         move(&DataSet::next), {}},
        {&AZadnji,             "AZadnji",             "",                      none,                               QStyle::SP_MediaSkipForward,  0,               NoMenu, 0,      43,   nullptr, nullptr, nullptr,
         move(&DataSet::last), {}},
    }, {
        // button        name          slot  action    hidden
        {&BBNov,         "BBNov",      3,    &ANov,    false},
        {&BBOdpri,       "BBOdpri",    4,    &AOdpri,  false},
        {&BBZbrisi,      "BBZbrisi",   5,    &AZbrisi, false},
        {&BBZapri,       "BBZapri",    1,    &AZapri,  false},
        {&BBVredu,       "BBVredu",    2,    &AVredu,  false},
        {&BBPreklici,    "BBPreklici", 1,    nullptr,  false},
    }, [this] { return buildBody(); });
    // clang-format on
    BBPreklici->setText(QStringLiteral("Prekliči"));
    // BBPreklici has no action in the table, so its result 2 is wired here. done also saves the
    // view settings through FormClose.
    BBPreklici->setProperty("ModalResult", 2);
    connect(BBPreklici, &QPushButton::clicked, this, [this] { done(2); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kSearchDelayMs);
    // Single-shot, so the search fires once, kSearchDelayMs after the last restart.
    Timer1->setSingleShot(true);

    // CBUredi, DBGTabela and EPoisci exist only after BuildFrame has called buildBody, so these
    // connections must come after it.
    connect(CBUredi, &QComboBox::activated, this, [this] { guarded(this, [this] { sortBoxChosen(); }); });
    connect(DBGTabela->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { guarded(this, [this, section] { headerClicked(section); }); });
    // Text typed into EPoisci directly, and keys forwarded from the grid by eventFilter, both
    // restart the delay.
    connect(EPoisci, &QLineEdit::textChanged, Timer1, [this] { Timer1->start(); });
    connect(Timer1, &QTimer::timeout, this, [this] { guarded(this, [this] { Timer1Timer(); }); });

    // Lays out the buttons for the current Mode. UpdateActions lays them out again once a showing
    // has settled Mode.
    ArrangeButtons();
    resize(600, 400);
}

// The locator row, the description row and the grid.
QList<FormFrame::BodyRow> TFRM000Sxxx::buildBody()
{
    PLokator = new QWidget(this);
    PLokator->setObjectName(QStringLiteral("PLokator"));
    LUredi = new QLabel(QStringLiteral("Uredi po"), PLokator);
    LUredi->setObjectName(QStringLiteral("LUredi"));
    CBUredi = new QComboBox(PLokator);
    CBUredi->setObjectName(QStringLiteral("CBUredi"));
    CBUredi->setEditable(false);
    LUredi->setBuddy(CBUredi);
    LPoisci = new QLabel(QStringLiteral("in poišči"), PLokator);
    LPoisci->setObjectName(QStringLiteral("LPoisci"));
    EPoisci = new QLineEdit(PLokator);
    EPoisci->setObjectName(QStringLiteral("EPoisci"));
    LPoisci->setBuddy(EPoisci);
    auto *locator = new QHBoxLayout(PLokator);
    locator->setContentsMargins(4, 2, 4, 2);
    locator->addWidget(LUredi);
    locator->addWidget(CBUredi, 1);
    locator->addWidget(LPoisci);
    locator->addWidget(EPoisci, 2);

    POpis = new QLabel(this);
    POpis->setObjectName(QStringLiteral("POpis"));
    POpis->setAutoFillBackground(true);
    {
        QPalette p = POpis->palette();
        p.setColor(QPalette::Window, Qt::blue);
        p.setColor(QPalette::WindowText, Qt::white);
        POpis->setPalette(p);
    }
    // The row starts hidden. Its visibility is then governed by the switch action that the table
    // links to "POpis".
    POpis->hide();
    // A description longer than the screen is wide must not make the window wider than the screen.
    POpis->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    DBGTabela = new DBGrid(this);
    DBGTabela->setObjectName(QStringLiteral("DBGTabela"));
    // No label stands for the table: a screen reader names it so.
    DBGTabela->setAccessibleName(QStringLiteral("Seznam zapisov"));
    {
        QPalette p = DBGTabela->palette();
        p.setColor(QPalette::Base, QColor(255, 206, 157));
        DBGTabela->setPalette(p);
    }
    // Key presses arrive at the grid, while paint and double-click events arrive at its viewport.
    // Both need the filter, and eventFilter tells them apart by watched.
    DBGTabela->installEventFilter(this);
    DBGTabela->viewport()->installEventFilter(this);
    // Only the grid stretches, so extra height goes to the rows.
    return {{PLokator, 0}, {POpis, 0}, {DBGTabela, 1}};
}

TFRM000Sxxx::~TFRM000Sxxx() = default;

QList<ViewSwitch> TFRM000Sxxx::ViewSwitches() const
{
    // Stored setting names paired with the actions whose checked state they keep. FormShow reads
    // them and FormClose writes them through this same list.
    return {{QStringLiteral("PrikazujPodrobnosti"), APodrobnosti}, {QStringLiteral("OsvezujNaZahtevo"), AOsvezuj},
            {QStringLiteral("OrodnaVrstica"), AOrodnaVrstica},     {QStringLiteral("VrsticaZaLociranje"), AVrsticaZaLociranje},
            {QStringLiteral("VrsticaZOpisom"), AVrsticaZOpisom},   {QStringLiteral("DodatniGumbi"), ADodatniGumbi},
            {QStringLiteral("StatusnaVrstica"), AStatusnaVrstica}};
}

// ---------------------------------------------------------------------------------------------
// Binding

void TFRM000Sxxx::SetDSData(DataSet *query)
{
    // Only a query kind can be bound, because IzvediQuery rewrites its SQL. A null pointer is
    // refused the same way.
    if (!query || query->kind() != DataSet::Kind::Query)
        throw EF000Sxxx(QStringLiteral("EF000Sxxx: Seznam mora biti obvezno vezan na T(DBISAM)Query"));
    m_query = query;
    DBGTabela->setDataSet(query);
    // The designed SQL is kept apart because each run appends ORDER BY and conditions to a fresh
    // copy of it.
    m_designedSql = query->SQL;
    buildSortOrders();
}

void TFRM000Sxxx::buildSortOrders()
{
    CBUredi->clear();
    m_sortExpressions.clear();
    m_hiddenAtBinding.clear();
    // The entries are "key;expression" (or ";expression"), kept in the order of a
    // case-insensitive comparison in the program's locale; the sort box follows that order.
    QCollator collator{QLocale(QLocale::Slovenian, QLocale::Slovenia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList scratch;
    for (const auto &f : m_query->fields()) {
        // Fields hidden at design time are remembered because shapeColumns makes every field
        // visible before it reapplies the hides.
        if (!f->Visible)
            m_hiddenAtBinding << f->FieldName;
        // A label of the form "caption;expression" or "caption;expression;key" marks a sortable
        // column. Other fields only contribute to the hidden list.
        const qsizetype semi = f->DisplayLabel.indexOf(QLatin1Char(';'));
        if (semi < 0)
            continue;
        const QString caption = f->DisplayLabel.left(semi);
        const QString rest = f->DisplayLabel.mid(semi + 1);
        // The header then shows the caption with " *". headerClicked and shapeColumns find the
        // sort column by this suffix.
        f->DisplayLabel = caption + QStringLiteral(" *");
        const qsizetype second = rest.indexOf(QLatin1Char(';'));
        // Example: "Naziv;p.NAZIV;2" gives the entry "2;p.NAZIV", and "Naziv;p.NAZIV" gives
        // ";p.NAZIV".
        const QString entry = second >= 0 ? rest.mid(second + 1) + QLatin1Char(';') + rest.left(second) : QLatin1Char(';') + rest;
        // upper_bound keeps equal entries in field order. Because the caption goes into the box at
        // the same index, combo index i and scratch entry i always describe the same field.
        const auto at = std::upper_bound(scratch.begin(), scratch.end(), entry,
                                         [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        const int p = int(at - scratch.begin());
        scratch.insert(p, entry);
        CBUredi->insertItem(p, caption);
    }
    // Strips the key, so m_sortExpressions[i] is the ORDER BY text for combo index i. For example,
    // "2;p.NAZIV" yields "p.NAZIV".
    for (const QString &e : std::as_const(scratch))
        m_sortExpressions << e.mid(e.indexOf(QLatin1Char(';')) + 1);
    // The first entry in collated order becomes the default sort.
    if (CBUredi->count() > 0)
        CBUredi->setCurrentIndex(0);
}

void TFRM000Sxxx::SetKriterij(TFRM000Kxxx *criterion)
{
    m_criterion = criterion;
    // The Kriterij command exists only while a criterion dialog is attached. Passing null hides
    // it.
    AKriterij->setVisible(criterion != nullptr);
}

void TFRM000Sxxx::SetPodrobnosti(QWidget *detail)
{
    // Anything that is not a TFRM000Dxxx throws, null included, because OpenDetail uses the form's
    // POpis and ShowRecord.
    auto *d = qobject_cast<TFRM000Dxxx *>(detail);
    if (!d)
        throw EF000Sxxx(QStringLiteral("EFRM000Sxxx: Forma za prikazovanje podrobnosti mora biti tipa TFRM000Dxxx"));
    m_detail = d;
    // A detail form is what makes adding, opening and deleting possible, so these actions appear
    // only now.
    ANov->setVisible(true);
    AOdpri->setVisible(true);
    AZbrisi->setVisible(true);
    ArrangeButtons();
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

int TFRM000Sxxx::ShowList(int mode)
{
    // Modes 1 and 2 run modally through DialogService and return its result. Any other mode shows
    // the window modelessly and returns 0.
    Mode = mode;
    SetScreenCursor(Qt::WaitCursor);
    if (mode == 1 || mode == 2) {
        // Lets FormShow treat the showing as modal. It also keeps FormClose from clearing the wait
        // cursor, which this method clears itself after exec returns.
        m_showingModal = true;
        const int result = DialogService::current().exec(this);
        m_showingModal = false;
        SetScreenCursor(-1);
        return result;
    }
    show();
    SetScreenCursor(-1);
    return 0;
}

void TFRM000Sxxx::FormShow()
{
    // Undoes what the catch below disabled on an earlier failed showing.
    m_disabled.restore();
    try {
        // A size the user left the window at is his; otherwise the window opens as wide as its
        // contents need.
        const bool sizeKept = !RegistryKey.isEmpty()
                              && (Registry::instance().readInteger(ViewSettingsKey(RegistryKey, this), QStringLiteral("Width"))
                                  || Registry::instance().readInteger(ViewSettingsKey(RegistryKey, this), QStringLiteral("Height")));
        NastavitveIzRegs();
        // Mode follows the actual modality. A modal showing is never left in browse mode 0, and a
        // modeless showing is always mode 0, whatever ShowList was given.
        const bool modal = m_showingModal || isModal();
        if (modal && Mode == 0)
            Mode = 1;
        if (!modal)
            Mode = 0;
        if (m_criterion)
            POpis->setText(QStringLiteral("  ") + m_criterion->Description);
        PStatusStanje->setText(Mode == 2 ? QStringLiteral("Izberi") : QStringLiteral("Pregled"));
        // On the first showing the status fields are filled and the query always runs. Later
        // showings go through PoskusiIzvestiQuery, which respects on-demand refresh.
        if (!m_shownOnce) {
            SelectedIdent = 0;
            PStatusFirma->setText(CurrentFirmName());
            PStatusUporabnik->setText(CurrentUserName());
            ShowViewRows();
            m_shownOnce = true;
            IzvediQuery();
        } else {
            PoskusiIzvestiQuery();
        }
        // This comes after the query has run so the columns already have their widths.
        if (!sizeKept)
            fitToContents();
        // the buttons of this showing's mode, also when the rows were not read again
        UpdateActions();
        DBGTabela->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        // On failure the form is left disabled and the cursor normal, and the exception goes on to
        // the caller.
        m_disabled.disable(this, DisableForm);
        SetScreenCursor(-1);
        throw;
    }
}

void TFRM000Sxxx::fitToContents()
{
    // The columns with their headers whole (the grid gives each column at least its header's
    // width), the frame and a vertical scroll bar.
    const QHeaderView *header = DBGTabela->horizontalHeader();
    int columns = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            columns += header->sectionSize(c);
    // Example: columns totalling 300, a 1-pixel frame and a 17-pixel scroll bar give 300 + 2 + 17
    // + 4 = 323.
    int grid = columns + 2 * DBGTabela->frameWidth() + DBGTabela->verticalScrollBar()->sizeHint().width() + 4;
    if (DBGTabela->verticalHeader()->isVisible())
        grid += DBGTabela->verticalHeader()->width();
    // The criterion line whole.
    const int description = POpis->isVisibleTo(this) && !POpis->text().isEmpty()
                                ? POpis->fontMetrics().horizontalAdvance(POpis->text()) + 2 * POpis->margin() + 2 * POpis->frameWidth() + 8
                                : 0;
    // The window only grows. The current width is one of the candidates, and the height is kept.
    QSize wanted(std::max({width(), grid, description, minimumSizeHint().width()}), height());
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(wanted);
        return;
    }
    const QRect available = screen->availableGeometry();
    // The frame is the title bar and borders. Subtracting it keeps the whole window within the
    // available area.
    const QSize frame = frameGeometry().size() - geometry().size();
    wanted = wanted.boundedTo(available.size() - frame);
    // A size that already matches leaves the window unmoved.
    if (wanted == size())
        return;
    resize(wanted);
    // Grown to the right or down past the screen's edge: centred again.
    QRect r(frameGeometry().topLeft(), wanted + frame);
    // The window is moved only when the enlarged frame no longer fits where it stands.
    if (!available.contains(r)) {
        r.moveCenter(available.center());
        move(r.topLeft());
    }
}

void TFRM000Sxxx::done(int result)
{
    // Every ending through done saves the view settings first, whichever command caused it.
    FormClose();
    QDialog::done(result);
}

void TFRM000Sxxx::FormClose()
{
    // A pending search must not fire after the window is closed.
    Timer1->stop();
    SetScreenCursor(Qt::WaitCursor);
    guarded(this, [this] { NastavitveVRegs(); });
    // When shown modally, ShowList clears the cursor after exec returns.
    if (!m_showingModal)
        SetScreenCursor(-1);
}

void TFRM000Sxxx::NastavitveIzRegs() { ReadViewSettings(this, RegistryKey, ViewSwitches(), true); }

void TFRM000Sxxx::NastavitveVRegs() { WriteViewSettings(this, RegistryKey, ViewSwitches(), true); }

void TFRM000Sxxx::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A pending ExternalChange is handled once, on the next activation. It is cleared before the
    // refresh so that a failing refresh is not retried on every activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && ExternalChange) {
        ExternalChange = false;
        guarded(this, [this] { PoskusiIzvestiQuery(); });
    }
}

// ---------------------------------------------------------------------------------------------
// Running the query

void TFRM000Sxxx::IzvediQuery()
{
    if (!m_query)
        return;
    BusyWindow busy(this);
    // The query is closed before its SQL is replaced, and reopened below.
    m_query->close();
    // Example: the designed SQL plus "ORDER BY p.NAZIV" for the chosen sort, then the criterion's
    // WHERE lines merged in by MergeSql.
    QStringList sql = m_designedSql;
    if (CBUredi->count() > 0 && CBUredi->currentIndex() >= 0)
        sql << QStringLiteral("ORDER BY ") + m_sortExpressions.value(CBUredi->currentIndex());
    if (m_criterion)
        MergeSql(m_criterion->Conditions, sql);
    if (const QStringList extra = ExtraConditions(); !extra.isEmpty())
        MergeSql(extra, sql);
    m_query->SQL = sql;
    if (m_detail && m_detail->DSData() && m_detail->DSData()->state() == DataSetState::Browse)
        m_detail->DSData()->refresh();
    m_query->open();
    // Order matters here. Counting and column shaping need the open query, and UpdateActions
    // re-evaluates enabled states from the new row count.
    m_query->first();
    showCount();
    m_refreshPending = false;
    UpdateActions();
    shapeColumns();
}

// Counting reads the whole query once more: a list whose rows are not all read yet shows its
// first rows at once and its count right after they are painted.
void TFRM000Sxxx::showCount()
{
    // m_countRun numbers each call, so a count posted by an earlier run sees a different number
    // and is dropped.
    ++m_countRun;
    m_countAfterPaint = false;
    const QString caption = QStringLiteral("Število zapisov: ");
    // When every row is already fetched, the count is shown at once.
    if (!m_query->canFetchMore()) {
        PStatusOpombe->setText(caption + QString::number(m_query->recordCount()));
        return;
    }
    PStatusOpombe->setText(caption);
    // a window on the screen counts once its first rows are painted
    m_countAfterPaint = isVisible();
    // A hidden window counts on the next event-loop turn. A visible one waits for eventFilter to
    // see the grid's viewport paint.
    if (!m_countAfterPaint)
        postCount();
}

void TFRM000Sxxx::postCount()
{
    // The run number is captured now. The deferred count writes only if no later run has started
    // and the query is still open.
    const int run = m_countRun;
    QTimer::singleShot(0, this, [this, run] {
        guarded(this, [this, run] {
            if (run == m_countRun && m_query && m_query->active())
                PStatusOpombe->setText(QStringLiteral("Število zapisov: ") + QString::number(m_query->recordCount()));
        });
    });
}

void TFRM000Sxxx::PoskusiIzvestiQuery()
{
    // With on-demand refresh on, the list only shows a note and remembers the refresh. Unchecking
    // AOsvezuj or choosing Osveži runs it.
    if (AOsvezuj->isChecked()) {
        PStatusOpombe->setText(QStringLiteral("Seznam je potrebno osvežiti! "));
        m_refreshPending = true;
        return;
    }
    IzvediQuery();
}

void TFRM000Sxxx::shapeColumns()
{
    // Every field is made visible first so that hides from an earlier criterion do not stay. Then
    // the design-time hides and the criterion's HiddenFields are applied.
    for (const auto &f : m_query->fields())
        f->Visible = true;
    QStringList hidden = m_hiddenAtBinding;
    if (m_criterion)
        hidden += m_criterion->HiddenFields;
    for (const QString &name : std::as_const(hidden))
        if (Field *f = m_query->findField(name))
            f->Visible = false;
    // Resetting the model makes the grid's columns follow the new visibility.
    DBGTabela->dataModel()->reset();

    // Columns in the order of the fields, then the column of the sort order at its place.
    QHeaderView *header = DBGTabela->horizontalHeader();
    const int count = header->count();
    // Undoes reordering by the user or an earlier run: each logical column i goes back to visual
    // position i.
    for (int i = 0; i < count; ++i)
        if (header->visualIndex(i) != i)
            header->moveSection(header->visualIndex(i), i);
    if (CBUredi->count() == 0 || count == 0)
        return;
    // The sort column is found by its label, which buildSortOrders set to the caption plus " *".
    const QString title = CBUredi->currentText() + QStringLiteral(" *");
    for (int c = 0; c < count; ++c)
        if (Field *f = DBGTabela->dataModel()->fieldAt(c); f && f->DisplayLabel == title) {
            // The target is clamped to the last column. For example, SortColumnIndex 0 puts the
            // sort column first, and SearchField reads from that same position.
            header->moveSection(header->visualIndex(c), std::min(SortColumnIndex, count - 1));
            break;
        }
}

void TFRM000Sxxx::UpdateActions()
{
    UpdateEnabled();
    ArrangeButtons();
}

void TFRM000Sxxx::ArrangeButtons()
{
    const bool select = Mode == 2;
    BBVredu->setVisible(select);
    BBPreklici->setVisible(select);
    BBZapri->setVisible(!select);
    BBNov->setVisible(ANov->isVisible());
    BBOdpri->setVisible(AOdpri->isVisible());
    BBZbrisi->setVisible(AZbrisi->isVisible());
    // In select mode, V redu and Prekliči replace Zapri, and the record buttons' tags move up by
    // one.
    if (select) {
        SetButtonTag(BBPreklici, 1);
        SetButtonTag(BBVredu, 2);
        SetButtonTag(BBNov, 4);
        SetButtonTag(BBOdpri, 5);
        SetButtonTag(BBZbrisi, 6);
    } else {
        SetButtonTag(BBZapri, 1);
        SetButtonTag(BBNov, 3);
        SetButtonTag(BBOdpri, 4);
        SetButtonTag(BBZbrisi, 5);
    }
    LayoutButtonRow(PGumbi, kRowButtonWidth, kRowButtonGap);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFRM000Sxxx::CurrentKeyToSelected() { SelectedIdent = m_query->fieldByName(KeyField).asFloat(); }

void TFRM000Sxxx::OpenDetail(int operation)
{
    // Without a detail form, these commands do nothing.
    if (!m_detail)
        return;
    SetScreenCursor(Qt::WaitCursor);
    // The detail form shows the same criterion line as the list.
    m_detail->POpis->setText(POpis->text());
    // Operation 0 adds, 1 opens and 2 deletes the record SelectedIdent. The first argument says
    // whether the list is shown modally.
    m_detail->ShowRecord(Mode != 0, operation, SelectedIdent);
    // If ExternalChange is set when ShowRecord returns, the list refreshes now and clears the
    // flag, so changeEvent does not refresh a second time.
    if (ExternalChange) {
        ExternalChange = false;
        PoskusiIzvestiQuery();
    }
}

void TFRM000Sxxx::ANovExecute() { OpenDetail(0); }

void TFRM000Sxxx::AOdpriExecute()
{
    // Adding uses SelectedIdent as it stands. Opening, deleting and confirming first take the
    // current row's key.
    CurrentKeyToSelected();
    OpenDetail(1);
}

void TFRM000Sxxx::AZbrisiExecute()
{
    CurrentKeyToSelected();
    OpenDetail(2);
}

void TFRM000Sxxx::AVreduExecute()
{
    CurrentKeyToSelected();
    // Select mode answers 1, with the chosen key in SelectedIdent.
    done(1);
}

void TFRM000Sxxx::AZapriExecute() { done(2); }

void TFRM000Sxxx::AKriterijExecute()
{
    if (!m_criterion)
        return;
    // Result 2 comes from Prekliči or from closing the criterion dialog. Any other result applies
    // the new criterion.
    if (DialogService::current().exec(m_criterion) == 2)
        return;
    POpis->setText(QStringLiteral("  ") + m_criterion->Description);
    IzvediQuery();
}

void TFRM000Sxxx::ANatisniExecute() { printList(false); }

void TFRM000Sxxx::APredogledExecute() { printList(true); }

void TFRM000Sxxx::printList(bool preview)
{
    const ListPrinting &printing = InstalledListPrinting();
    if (!printing.print || !m_query)
        return;
    ListPrintJob job;
    job.window = this;
    job.data = m_query;
    QHeaderView *header = DBGTabela->horizontalHeader();
    // Columns are printed in the order the user sees them: visual position v is mapped to its
    // logical column.
    for (int v = 0; v < header->count(); ++v)
        if (Field *f = DBGTabela->dataModel()->fieldAt(header->logicalIndex(v)))
            job.columns << f;
    job.title = PrintTitle;
    if (m_criterion)
        job.subtitle << m_criterion->Description;
    job.preview = preview;
    printing.print(job);
}

void TFRM000Sxxx::APomocExecute() { showHelpTopic(HelpTopic); }

void TFRM000Sxxx::DBGTabelaDblClick()
{
    if (!m_query || !m_query->active())
        return;
    // An action counts only when it is visible and enabled, so a double-click obeys the same rules
    // as the buttons.
    auto usable = [](QAction *a) { return a->isVisible() && a->isEnabled(); };
    // On an empty list a double-click adds. In select mode it confirms. Otherwise it opens the
    // row.
    if (m_query->isEmpty()) {
        if (usable(ANov))
            ANovExecute();
    } else if (Mode == 2) {
        if (usable(AVredu))
            AVreduExecute();
    } else if (usable(AOdpri)) {
        AOdpriExecute();
    }
}

void TFRM000Sxxx::sortBoxChosen() { IzvediQuery(); }

void TFRM000Sxxx::headerClicked(int section)
{
    Field *f = DBGTabela->dataModel()->fieldAt(section);
    // Only sortable columns react; their labels end in " *".
    if (!f || !f->DisplayLabel.endsWith(QLatin1Char('*')))
        return;
    // Drops the two-character " *" to get the caption as listed in CBUredi. Clicking the current
    // sort column does nothing.
    const int i = CBUredi->findText(f->DisplayLabel.left(f->DisplayLabel.size() - 2), Qt::MatchExactly);
    if (i < 0 || i == CBUredi->currentIndex())
        return;
    CBUredi->setCurrentIndex(i);
    IzvediQuery();
}

bool TFRM000Sxxx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGTabela && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning false leaves non-search keys to the grid.
        if (!isSearchKey(key))
            return false;
        // Keys that follow each other within the search delay make one search text.
        if (!Timer1->isActive())
            EPoisci->clear();
        // A copy is sent because the original event belongs to the grid. EPoisci edits its text as
        // if the key were typed there, and its textChanged restarts Timer1.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(EPoisci, &copy);
        // The event is consumed so the grid does not act on the key as well.
        return true;
    }
    // The first paint after a run with unfetched rows starts the deferred count. The flag is
    // cleared so later paints do not repeat it.
    if (watched == DBGTabela->viewport() && event->type() == QEvent::Paint && m_countAfterPaint) {
        m_countAfterPaint = false;
        postCount();
    }
    if (watched == DBGTabela->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        guarded(this, [this] { DBGTabelaDblClick(); });
        // The event is consumed so the grid itself does not also handle the double-click.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Incremental search

Field *TFRM000Sxxx::SearchField() const
{
    // The search column is the one shown at SortColumnIndex, which is where shapeColumns placed
    // the sort column.
    const int logical = DBGTabela->horizontalHeader()->logicalIndex(SortColumnIndex);
    return DBGTabela->dataModel() ? DBGTabela->dataModel()->fieldAt(logical) : nullptr;
}

void TFRM000Sxxx::Timer1Timer()
{
    Timer1->stop();
    if (!m_query || !m_query->active() || m_query->isEmpty())
        return;
    Field *f = SearchField();
    if (!f)
        return;
    BusyWindow busy(this);
    const QString text = EPoisci->text();
    // Remembered so the grid can be told once if the search fetched more rows.
    const int fetchedBefore = m_query->fetchedCount();
    // The walk starts from the current row, or 0 if there is none.
    int row = std::max(0, m_query->recNo());
    {
        // The rows are read without moving; the grid follows once, to the row found.
        const QSignalBlocker quiet(m_query);
        auto exists = [this](int r) {
            // Fetches in blocks of 256 until row r is loaded or no rows remain. The result is true
            // when row r exists.
            while (r >= m_query->fetchedCount() && m_query->canFetchMore())
                m_query->fetchMore(256);
            return r < m_query->fetchedCount();
        };
        auto compare = [&](int r) { return CompareNotation(text, f->textOf(m_query->valueAt(r, f->index()))); };
        // At or below zero, the walk goes back while the result is negative, then steps forward
        // once if it overshot to a positive result. Above zero, it goes forward while the next row
        // exists and the result stays positive.
        if (compare(row) <= 0) {
            while (row > 0 && compare(row) < 0)
                --row;
            if (exists(row + 1) && compare(row) > 0)
                ++row;
        } else {
            while (exists(row + 1) && compare(row) > 0)
                ++row;
        }
    }
    // Rows fetched while signals were blocked are announced once, so the grid knows of them before
    // the move.
    if (m_query->fetchedCount() != fetchedBefore)
        emit m_query->rowsChanged();
    // The grid follows the query to the row found in a single move.
    m_query->moveTo(row);
}

} // namespace kqz
