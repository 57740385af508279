/*
 * The base entry window on one table: it builds its commands and panels, opens one record for
 * entry, editing or deletion, and tracks whether anything has changed since the last save.
 * SetDSData must bind a table before the window is shown, and FormShow throws without one.
 * FormShow reads the Operation and RecordIdent that ShowRecord stored: it appends a row for 0, and
 * locates the row through reloadOn for 1 and 2. Signal hooks on the table set the "Shrani" mark
 * through SetShrani, which recomputes which commands are enabled. Saving goes through
 * HandOverEdits and then Potrjevanje, and leavePendingEdits or done ask before unsaved changes are
 * dropped.
 */
#include "F000Dxxx.h"

#include "Dovoljen.h"
#include "F000Sxxx.h"
#include "KQZLib.h"
#include "KQZmsg.h"
#include "Kqzlibdb.h"
#include "Uporabnk.h"
#include "Ushrani.h"
#include "dialogs.h"
#include "guard.h"
#include "help.h"
#include "records.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace kqz {

namespace {
// The description row takes the main panel's colour less 1647104 (as a BGR number), unless the
// main panel has the button face colour.
QColor descriptionColour(const QColor &main, const QColor &buttonFace)
{
    // When the main panel already has the button face colour, the description row takes that same
    // colour unchanged.
    if (main == buttonFace)
        return main;
    // Packs the colour as one integer with blue in the top byte and red in the low byte; for
    // (255,206,157) that is 157*65536 + 206*256 + 255 = 10342143.
    const int bgr = (main.blue() << 16) | (main.green() << 8) | main.red();
    const int less = bgr - 1647104;
    // Unpacks the difference byte by byte; 10342143 - 1647104 = 8695039 gives red 255, green 172,
    // blue 132.
    return QColor(less & 0xff, (less >> 8) & 0xff, (less >> 16) & 0xff);
}

// A plain QWidget or QLabel paints its palette's Window colour only with auto fill on, so the flag
// is set before the colour.
void fillColour(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// A null data set counts as not editing, so callers need no separate null check.
bool editing(const DataSet *ds) { return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert); }
} // namespace

TFRM000Dxxx::TFRM000Dxxx(QWidget *parent) : FormFrame(parent)
{
    setObjectName(QStringLiteral("FRM000Dxxx"));
    setWindowTitle(QStringLiteral("FRM000Dxxx"));

    // A freshly appended row that no field has changed yet; Nov and Zbriši are disabled on it,
    // since either would only replace an empty row.
    const auto untouchedNew = [this] { return m_table && m_table->state() == DataSetState::Insert && !m_changed; };
    const QKeySequence none;
    constexpr Menu Zapis = Menu::Zapis, Pogled = Menu::Pogled, Nastavitve = Menu::Nastavitve, Pomoc = Menu::Pomoc;
    // The view toggles start checked; ReadViewSettings in FormShow may then change them from the
    // stored settings.
    constexpr int Switch = Checkable | Checked;
    // Printing is the derived windows' own: without their handler the commands stay off.
    // clang-format off
    BuildFrame({
        // action             name                caption                   shortcut                            icon     flags               menu, place  tool  own button                      view row
        {&ANov,               "ANov",             "Nov",                    QKeySequence(Qt::CTRL | Qt::Key_N), kNoIcon, 0,                  Zapis, 10,      10, &TBNov, "TBNov",             nullptr,
         [this] { ANovExecute(); },
         [this, untouchedNew] { return MayInsert(this) && !untouchedNew(); }},
        {&AOdpri,             "AOdpri",           "Odpri ...",              QKeySequence(Qt::CTRL | Qt::Key_O), kNoIcon, Hidden,             Zapis, 11,      11, &TBOdpri, "TBOdpri",         nullptr,
         [this] { AOdpriExecute(); },
         [this] { return OpenAllowed; }},
        {&AShrani,            "AShrani",          "Shrani",                 QKeySequence(Qt::CTRL | Qt::Key_S), kNoIcon, 0,                  Zapis, 12,      12, &TBShrani, "TBShrani",       nullptr,
         // Every control hands over what it holds before any save handler runs: a tool button
         // or Ctrl+S takes no focus from the edit that was typed into.
         [this] {
             HandOverEdits();
             AShraniExecute();
         },
         [this] { return m_changed && MaySave(); }},
        {&AZbrisi,            "AZbrisi",          "Zbriši",                 none,                               kNoIcon, 0,                  Zapis, 13,      13, &TBBrisi, "TBBrisi",         nullptr,
         [this] { AZbrisiExecute(); },
         [this, untouchedNew] { return MayDelete(this) && !untouchedNew(); }},
        {&ANatisni,           "ANatisni",         "Natisni",                QKeySequence(Qt::CTRL | Qt::Key_P), kNoIcon, Disabled,           Zapis, 20,      20, &TBNatisni, "TBNatisni",     nullptr, {}, {}},
        {&APredogled,         "APredogled",       "Predogled tiskanja",     none,                               kNoIcon, Disabled,           Zapis, 21,      21, &TBPredogled, "TBPredogled", nullptr, {}, {}},
        {&APripravaStrani,    "APripravaStrani",  "Priprava strani",        none,                               kNoIcon, Hidden | Disabled,  Zapis, 22,      0, nullptr, nullptr,            nullptr, {}, {}},
        {&AZapri,             "AZapri",           "Zapri",                  none,                               kNoIcon, 0,                  Zapis, 30,      0, nullptr, nullptr,            nullptr,
         [this] { AZapriExecute(); }, {}},
        {&AOrodnaVrstica,     "AOrodnaVrstica",   "Orodna vrstica",         none,                               kNoIcon, Switch,             Pogled, 10,     0, nullptr, nullptr,            "ToolBar1", {}, {}},
        {&AVrsticaZOpisom,    "AVrsticaZOpisom",  "Vrstica z opisom",       none,                               kNoIcon, Switch,             Pogled, 11,     0, nullptr, nullptr,            "POpis", {}, {}},
        {&ADodatniGumbi,      "ADodatniGumbi",    "Dodatni gumbi",          none,                               kNoIcon, Switch,             Pogled, 12,     0, nullptr, nullptr,            "PGumbi", {}, {}},
        {&AStatusnaVrstica,   "AStatusnaVrstica", "Statusna vrstica",       none,                               kNoIcon, Switch,             Pogled, 13,     0, nullptr, nullptr,            "PStatus", {}, {}},
        {&ANovObShrani,       "ANovObShrani",     "Nov zapis ob potrditvi", none,                               kNoIcon, Checkable,          Nastavitve, 10, 30, &TBNovObShrani, "TBNovObShrani", nullptr, {}, {}},
        {&APomoc,             "APomoc",           "Teme pomoči",            QKeySequence(Qt::Key_F1),           kNoIcon, 0,                  Pomoc, 10,      31, &TBPomoc, "TBPomoc",         nullptr,
         [this] { APomocExecute(); }, {}},
    }, {
        // button      name         slot  action    hidden
        {&BBZapri,     "BBZapri",   1,    &AZapri,  false},
        {&BBShrani,    "BBShrani",  2,    &AShrani, false},
        {&BBNov,       "BBNov",     4,    &ANov,    false},
        {&BBOdpri,     "BBOdpri",   5,    &AOdpri,  true},
        {&BBZbrisi,    "BBZbrisi",  6,    &AZbrisi, false},
    }, [this]() -> QList<BodyRow> {
        // The description row starts hidden; the AVrsticaZOpisom toggle is tied to the "POpis"
        // name.
        POpis = new QLabel(this);
        POpis->setObjectName(QStringLiteral("POpis"));
        POpis->hide();
        POsnova = new QWidget(this);
        POsnova->setObjectName(QStringLiteral("POsnova"));
        // POsnova is filled with this colour, and the description row's colour is derived from it.
        const QColor main(255, 206, 157);
        fillColour(POsnova, main);
        // Compares against this window's own Button palette colour, which decides whether the
        // description row gets a different shade.
        fillColour(POpis, descriptionColour(main, palette().color(QPalette::Button)));
        return {{POpis, 0}, {POsnova, 1}};
    });
    // clang-format on

    UpdateActions();
    // Only a starting size; a derived window may set its own.
    resize(640, 480);
}

TFRM000Dxxx::~TFRM000Dxxx() = default;

// Each name is the key under which its toggle's state is read in FormShow and written in
// FormClose, beneath RegistryKey.
QList<ViewSwitch> TFRM000Dxxx::ViewSwitches() const
{
    return {{QStringLiteral("NovObShrani"), ANovObShrani},
            {QStringLiteral("OrodnaVrstica"), AOrodnaVrstica},
            {QStringLiteral("VrsticaZOpisom"), AVrsticaZOpisom},
            {QStringLiteral("DodatniGumbi"), ADodatniGumbi},
            {QStringLiteral("StatusnaVrstica"), AStatusnaVrstica}};
}

// ---------------------------------------------------------------------------------------------
// Binding

void TFRM000Dxxx::SetDSData(DataSet *table)
{
    // A null pointer or a data set of any kind other than a table throws before anything is
    // stored.
    if (!table || table->kind() != DataSet::Kind::Table)
        throw EF000Dxxx(QStringLiteral("EF000Dxxx: Seznam mora biti obvezno vezan na T(DBISAM)Table"));
    m_table = table;
    // The default applies only while KeyField is empty, so a key set before binding is kept; for a
    // table named "ARTIKLI" it becomes "ID_ARTIKLI".
    if (KeyField.isEmpty())
        KeyField = QStringLiteral("ID_") + table->TableName;
}

// A null pointer or any widget that is not a list window fails the cast and throws.
void TFRM000Dxxx::SetSeznam(QWidget *list)
{
    auto *l = qobject_cast<TFRM000Sxxx *>(list);
    if (!l)
        throw EF000Dxxx(QStringLiteral("EF000Dxxx: Forma za prikazovanje seznama mora biti tipa TF000Sxxx ali TF000Hxxx"));
    m_list = l;
    // Odpri and its button are hidden from construction; a bound list makes them visible, and the
    // button row is laid out again to take the extra button.
    AOdpri->setVisible(true);
    BBOdpri->show();
    layoutButtons();
}

// FormShow calls this on every show, so hooking the same table again is skipped to avoid doubled
// connections; a different table first loses the old three connections.
void TFRM000Dxxx::installDataChangeHook()
{
    if (m_hooked == m_table)
        return;
    disconnect(m_stateHook);
    disconnect(m_controlHook);
    disconnect(m_dataHook);
    m_hooked = m_table;
    // A record that starts to be edited counts as changed, as it does for the class library's
    // data sources; a new record counts only once a field has changed.
    m_stateHook = connect(m_table, &DataSet::stateChanged, this, [this] {
        if (m_table && m_table->state() == DataSetState::Edit)
            guarded(this, [this] { SetShrani(true); });
    });
    // so does a control the user changed before it handed the change over
    m_controlHook = connect(m_table, &DataSet::controlChanged, this, [this] { guarded(this, [this] { SetShrani(true); }); });
    // and every changed field; moving to a row, opening or cancelling changes no data. The
    // data module's own data-change handler stays the table's and runs first.
    m_dataHook = connect(m_table, &DataSet::dataChanged, this, [this](Field *f) {
        if (f)
            guarded(this, [this] { SetShrani(true); });
    });
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

int TFRM000Dxxx::ShowRecord(bool modal, int operation, double ident)
{
    // FormShow reads these values, so they must be set before the window is shown.
    Operation = operation;
    RecordIdent = ident;
    m_modal = modal;
    SetScreenCursor(Qt::WaitCursor);
    if (modal) {
        // exec blocks until the window closes. FormClose leaves the wait cursor alone while
        // m_modal is set, and the cursor is reset here once exec returns.
        const int result = DialogService::current().exec(this);
        m_modal = false;
        SetScreenCursor(-1);
        return result;
    }
    show();
    SetScreenCursor(-1);
    return 0;
}

// Only operation 0 (new) needs no ident; 1 and 2 must find a record, so they are refused here.
int TFRM000Dxxx::ShowRecordNoIdent(bool modal, int operation)
{
    if (operation != 0)
        throw EF000Dxxx(QStringLiteral("EF000Dxxx: Napačen klic. Ident zapisa je obvezen"));
    return ShowRecord(modal, 0, 0);
}

void TFRM000Dxxx::FormShow()
{
    // Undoes any disabling left by an earlier show that failed in the catch below.
    m_disabled.restore();
    ReadViewSettings(this, RegistryKey, ViewSwitches(), true);
    if (m_table)
        installDataChangeHook();
    try {
        showOperation();
        // The firm and user names and the view rows are set only on the first show; later shows
        // keep what the user toggled.
        if (!m_shownOnce) {
            PStatusFirma->setText(CurrentFirmName());
            PStatusUporabnik->setText(CurrentUserName());
            ShowViewRows();
            m_shownOnce = true;
        }
        if (!m_table)
            throw EF000Dxxx(QStringLiteral("EF000Dxxx: Seznam mora biti obvezno vezan na T(DBISAM)Table"));
        // Editing and deleting both need the record; an ident that locate cannot find throws, and
        // the catch below disables the window.
        if (Operation == 1 || Operation == 2) {
            if (!reloadOn(RecordIdent))
                throw EF000Dxxx(QStringLiteral("EF000Dxxx: Ni ustreznega zapisa"));
            // Clears any mark set while the row was loaded, so the window opens as unchanged.
            SetShrani(false);
        } else if (Operation == 0) {
            // An inactive table is opened first, because a row can only be appended to an open
            // table.
            if (!m_table->active())
                m_table->open();
            m_table->append();
            SetShrani(false);
        }
        // Without save permission, the data controls are made read-only, but the record is still
        // shown.
        if (!MaySave())
            SetDataControlsReadOnly(this);
        // A new entry puts focus on the first empty control; an opened record puts it on Zapri.
        if (Operation == 0)
            FocusFirstEmpty(this);
        else
            BBZapri->setFocus(Qt::OtherFocusReason);
        SetScreenCursor(-1);
        if (Operation == 2) {
            // The delete runs after the window has appeared, so a derived delete guard applies.
            QTimer::singleShot(0, this, [this] {
                // The window may already be closed when the timer fires, and then no delete is
                // started.
                if (isVisible())
                    guarded(this, [this] { WMBrisanje(); });
            });
        }
    } catch (...) {
        // The window is disabled rather than closed, the buttons are laid out, and the caller gets
        // the original exception.
        m_disabled.disable(this, DisableDetailForm);
        SetScreenCursor(-1);
        layoutButtons();
        throw;
    }
    layoutButtons();
}

void TFRM000Dxxx::done(int result)
{
    // The question is asked only with a pending change; any answer but Yes keeps the window open
    // with focus on Shrani.
    if (m_changed) {
        if (ConfirmCancelEntry() != Button::Yes) {
            BBShrani->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    FormClose();
    QDialog::done(result);
}

void TFRM000Dxxx::FormClose()
{
    SetScreenCursor(Qt::WaitCursor);
    guarded(this, [this] {
        // Cancel and the settings write share one guarded call, so a throwing cancel also skips
        // the write.
        if (m_table)
            m_table->cancel();
        WriteViewSettings(this, RegistryKey, ViewSwitches(), true);
    });
    // The mark is cleared even after an unsaved close, so the next show starts unchanged.
    SetShrani(false);
    if (!m_modal)
        SetScreenCursor(-1);
}

// ---------------------------------------------------------------------------------------------
// States

void TFRM000Dxxx::showOperation()
{
    // Indexed by Operation; a value outside 0..2 leaves the status field empty.
    static const QString texts[] = {QStringLiteral("Nov"), QStringLiteral("Odpri"), QStringLiteral("Briši")};
    PStatusStanje->setText(Operation >= 0 && Operation <= 2 ? texts[Operation] : QString());
}

void TFRM000Dxxx::SetShrani(bool on)
{
    // Every change of the mark recomputes the commands; Shrani, for example, is enabled only while
    // m_changed and MaySave both hold.
    m_changed = on;
    UpdateActions();
}

void TFRM000Dxxx::UpdateActions() { UpdateEnabled(); }

void TFRM000Dxxx::layoutButtons() { LayoutButtonRow(PGumbi, kRowButtonWidth, kRowButtonGap); }

// The table refreshed in the order of its key, standing on the ident when a row has it.
bool TFRM000Dxxx::reloadOn(double ident)
{
    // When the index differs from KeyField (ignoring case), the table is closed so that it reopens
    // in key order; a matching index only refreshes.
    if (m_table->IndexFieldNames.compare(KeyField, Qt::CaseInsensitive) != 0) {
        m_table->IndexFieldNames = KeyField;
        m_table->close();
    }
    if (m_table->active())
        m_table->refresh();
    else
        m_table->open();
    // Returns false when no row has the ident; FormShow turns that into an error, but
    // AOdpriExecute and PositionOnIdent ignore it.
    return m_table->locate(KeyField, ident);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFRM000Dxxx::ZapisPotrdi(DataSet &table) { table.post(); }

void TFRM000Dxxx::ZapisBrisi(DataSet &table) { table.deleteRecord(); }

void TFRM000Dxxx::HandOverEdits()
{
    // Runs only on an open table; otherwise there is no record to write into.
    if (m_table && m_table->active())
        m_table->updateRecord();
}

void TFRM000Dxxx::Potrjevanje()
{
    // The order matters: values are handed over, audit columns stamped and the empty key set
    // before the required-field check, and all of it comes before the post.
    HandOverEdits();
    StampAuditFields(*m_table);
    Field &key = m_table->fieldByName(KeyField);
    if (key.isNull() && editing(m_table))
        key.setValue(0);
    CheckMandatoryFields(*m_table);
    ZapisPotrdi(*m_table);
    // Read after the post, so RecordIdent holds the key of the row as it was stored.
    RecordIdent = m_table->fieldByName(KeyField).asFloat();
    if (m_list)
        m_list->ExternalChange = true;
    // Cleared last, so if any earlier step throws, the mark stays set and the save stays offered.
    SetShrani(false);
}

void TFRM000Dxxx::AShraniExecute()
{
    Potrjevanje();
    // Chained entry applies only to a window in new mode; after saving an opened record, it stays
    // on that record.
    if (Operation == 0 && ANovObShrani->isChecked())
        ANovExecute();
}

void TFRM000Dxxx::leavePendingEdits()
{
    // No edit or insert pending means nothing to lose and no question.
    if (!editing(m_table))
        return;
    // An appended row nobody touched is dropped without asking.
    if (m_table->state() == DataSetState::Insert && !m_changed) {
        m_table->cancel();
        return;
    }
    if (ConfirmCancelEntry() == Button::Yes) {
        m_table->cancel();
        return;
    }
    BBShrani->setFocus(Qt::OtherFocusReason);
    // Throwing stops the calling command (Nov or Odpri) before it moves off the record the user
    // chose to keep.
    throw SilentAbort();
}

void TFRM000Dxxx::ANovExecute()
{
    leavePendingEdits();
    Operation = 0;
    showOperation();
    m_table->append();
    SetShrani(false);
    FocusFirstEmpty(this);
}

void TFRM000Dxxx::AZbrisiExecute()
{
    // However the delete ends, a window opened to delete goes on as one opened to edit.
    struct Finally {
        TFRM000Dxxx *w;
        ~Finally()
        {
            if (w->Operation == 2) {
                w->Operation = 1;
                w->showOperation();
            }
            w->UpdateActions();
        }
    } finally{this};

    // An unsaved new row is not deleted from the table; it is left through ANovExecute, which asks
    // first when it was changed.
    if (m_table->state() == DataSetState::Insert) {
        ANovExecute();
        return;
    }
    if (ConfirmRecordDelete() != Button::Yes)
        return;
    try {
        // Pending edits are dropped first, so the delete acts on the row as it is stored.
        m_table->cancel();
        ZapisBrisi(*m_table);
        SetShrani(false);
        if (m_list)
            m_list->ExternalChange = true;
        // After a successful delete, the window goes on with a new empty record.
        ANovExecute();
    } catch (...) {
        // The list may have changed all the same; the failure itself is reported (a silent
        // abort stays silent).
        if (m_list)
            m_list->ExternalChange = true;
        throw;
    }
}

void TFRM000Dxxx::WMBrisanje() { AZbrisiExecute(); }

void TFRM000Dxxx::AOdpriExecute()
{
    if (!m_list)
        return;
    // Only a list result of 1 loads a record; any other result just refreshes the commands. The
    // question about pending edits is asked only after a record was picked.
    if (m_list->ShowList(2) != 1) {
        UpdateActions();
        return;
    }
    leavePendingEdits();
    Operation = 1;
    showOperation();
    reloadOn(m_list->SelectedIdent);
    SetShrani(false);
}

void TFRM000Dxxx::PositionOnIdent(double ident)
{
    // Unlike Odpri, pending edits are discarded here without asking.
    m_table->cancel();
    Operation = 1;
    showOperation();
    reloadOn(ident);
    SetShrani(false);
}

// Goes through done, so unsaved changes are still asked about.
void TFRM000Dxxx::AZapriExecute() { done(2); }

void TFRM000Dxxx::APomocExecute() { showHelpTopic(HelpTopic); }

} // namespace kqz
