#include "F000Dxxx.h"

#include "Dovoljen.h"
#include "F000Sxxx.h"
#include "KQZLib.h"
#include "KQZmsg.h"
#include "Kqzlibdb.h"
#include "Uporabnk.h"
#include "Ushrani.h"
#include "dialogs.h"
#include "fieldnames.h"
#include "guard.h"
#include "help.h"
#include "records.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kqz {

namespace {
// The description row takes the main panel's colour less 1647104 (as a BGR number), unless the
// main panel has the button face colour.
QColor descriptionColour(const QColor &main, const QColor &buttonFace)
{
    if (main == buttonFace)
        return main;
    const int bgr = (main.blue() << 16) | (main.green() << 8) | main.red();
    const int less = bgr - 1647104;
    return QColor(less & 0xff, (less >> 8) & 0xff, (less >> 16) & 0xff);
}

void fillColour(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

bool editing(const DataSet *ds) { return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert); }
} // namespace

TFRM000Dxxx::TFRM000Dxxx(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FRM000Dxxx"));
    setWindowTitle(QStringLiteral("FRM000Dxxx"));
    setFont(QFont(QStringLiteral("Arial CE"), 8));

    ANov = MakeAction(this, "ANov", QStringLiteral("Nov"), QKeySequence(Qt::CTRL | Qt::Key_N));
    AOdpri = MakeAction(this, "AOdpri", QStringLiteral("Odpri ..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    AShrani = MakeAction(this, "AShrani", QStringLiteral("Shrani"), QKeySequence(Qt::CTRL | Qt::Key_S));
    AZbrisi = MakeAction(this, "AZbrisi", QStringLiteral("Zbriši"));
    ANatisni = MakeAction(this, "ANatisni", QStringLiteral("Natisni"), QKeySequence(Qt::CTRL | Qt::Key_P));
    APredogled = MakeAction(this, "APredogled", QStringLiteral("Predogled tiskanja"));
    APripravaStrani = MakeAction(this, "APripravaStrani", QStringLiteral("Priprava strani"));
    AZapri = MakeAction(this, "AZapri", QStringLiteral("Zapri"));
    AOrodnaVrstica = MakeAction(this, "AOrodnaVrstica", QStringLiteral("Orodna vrstica"));
    AVrsticaZOpisom = MakeAction(this, "AVrsticaZOpisom", QStringLiteral("Vrstica z opisom"));
    ADodatniGumbi = MakeAction(this, "ADodatniGumbi", QStringLiteral("Dodatni gumbi"));
    AStatusnaVrstica = MakeAction(this, "AStatusnaVrstica", QStringLiteral("Statusna vrstica"));
    ANovObShrani = MakeAction(this, "ANovObShrani", QStringLiteral("Nov zapis ob potrditvi"));
    APomoc = MakeAction(this, "APomoc", QStringLiteral("Teme pomoči"), QKeySequence(Qt::Key_F1));
    for (QAction *a : {AOrodnaVrstica, AVrsticaZOpisom, ADodatniGumbi, AStatusnaVrstica, ANovObShrani})
        a->setCheckable(true);
    for (QAction *a : {AOrodnaVrstica, AVrsticaZOpisom, ADodatniGumbi, AStatusnaVrstica})
        a->setChecked(true);
    AOdpri->setVisible(false);
    APripravaStrani->setVisible(false);
    // Printing is the derived windows' own: without their handler the commands stay off.
    ANatisni->setEnabled(false);
    APredogled->setEnabled(false);
    APripravaStrani->setEnabled(false);

    const MainMenus menus = MakeMainMenus(this, {ANov, AOdpri, AShrani, AZbrisi, nullptr, ANatisni, APredogled, APripravaStrani, nullptr, AZapri},
                                          {AOrodnaVrstica, AVrsticaZOpisom, ADodatniGumbi, AStatusnaVrstica}, {ANovObShrani}, {APomoc});
    MainMenu = menus.bar;
    MIZapis = menus.zapis;
    MIPogled = menus.pogled;
    MINastavitve = menus.nastavitve;
    MIPomoc = menus.pomoc;

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    TBNov = toolButton("TBNov", ANov);
    TBOdpri = toolButton("TBOdpri", AOdpri);
    TBShrani = toolButton("TBShrani", AShrani);
    TBBrisi = toolButton("TBBrisi", AZbrisi);
    ToolBar1->addSeparator();
    TBNatisni = toolButton("TBNatisni", ANatisni);
    TBPredogled = toolButton("TBPredogled", APredogled);
    ToolBar1->addSeparator();
    TBNovObShrani = toolButton("TBNovObShrani", ANovObShrani);
    TBPomoc = toolButton("TBPomoc", APomoc);

    POpis = new QLabel(this);
    POpis->setObjectName(QStringLiteral("POpis"));
    POpis->hide();
    POsnova = new QWidget(this);
    POsnova->setObjectName(QStringLiteral("POsnova"));
    const QColor main(255, 206, 157);
    fillColour(POsnova, main);
    fillColour(POpis, descriptionColour(main, palette().color(QPalette::Button)));

    PGumbi = MakeButtonRow(this);
    BBZapri = MakeRowButton(PGumbi, "BBZapri", 1);
    BBShrani = MakeRowButton(PGumbi, "BBShrani", 2);
    BBNov = MakeRowButton(PGumbi, "BBNov", 4);
    BBOdpri = MakeRowButton(PGumbi, "BBOdpri", 5);
    BBZbrisi = MakeRowButton(PGumbi, "BBZbrisi", 6);
    BindButton(BBZapri, AZapri);
    BindButton(BBShrani, AShrani);
    BindButton(BBNov, ANov);
    BindButton(BBOdpri, AOdpri);
    BindButton(BBZbrisi, AZbrisi);
    BBOdpri->hide();

    const StatusPanels status = MakeStatusBar(this);
    PStatus = status.bar;
    PStatusStanje = status.stanje;
    PStatusOpombe = status.opombe;
    PStatusFirma = status.firma;
    PStatusUporabnik = status.uporabnik;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(ToolBar1);
    layout->addWidget(POpis);
    layout->addWidget(POsnova, 1);
    layout->addWidget(PGumbi);
    layout->addWidget(PStatus);

    ConnectGuarded(ANov, this, &TFRM000Dxxx::ANovExecute);
    ConnectGuarded(AOdpri, this, &TFRM000Dxxx::AOdpriExecute);
    // Every control hands over what it holds before any save handler runs: a tool button or
    // Ctrl+S takes no focus from the edit that was typed into.
    connect(AShrani, &QAction::triggered, this, [this] {
        guarded(this, [this] {
            HandOverEdits();
            AShraniExecute();
        });
    });
    ConnectGuarded(AZbrisi, this, &TFRM000Dxxx::AZbrisiExecute);
    ConnectGuarded(AZapri, this, &TFRM000Dxxx::AZapriExecute);
    ConnectGuarded(APomoc, this, &TFRM000Dxxx::APomocExecute);
    connect(AOrodnaVrstica, &QAction::toggled, ToolBar1, &QWidget::setVisible);
    connect(AVrsticaZOpisom, &QAction::toggled, POpis, &QWidget::setVisible);
    connect(ADodatniGumbi, &QAction::toggled, PGumbi, &QWidget::setVisible);
    connect(AStatusnaVrstica, &QAction::toggled, PStatus, &QWidget::setVisible);

    new EnterMovesFocus(this);
    KeepButtonRowLaidOut(PGumbi, kRowButtonWidth, kRowButtonGap);
    UpdateActions();
    resize(640, 480);
}

TFRM000Dxxx::~TFRM000Dxxx() = default;

QToolButton *TFRM000Dxxx::toolButton(const char *name, QAction *action)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setDefaultAction(action);
    b->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(b)->setVisible(true);
    // a hidden action hides its tool button with it
    connect(action, &QAction::changed, b, [b, action] { b->setVisible(action->isVisible()); });
    b->setVisible(action->isVisible());
    return b;
}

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
    if (!table || table->kind() != DataSet::Kind::Table)
        throw EF000Dxxx(QStringLiteral("EF000Dxxx: Seznam mora biti obvezno vezan na T(DBISAM)Table"));
    m_table = table;
    if (KeyField.isEmpty())
        KeyField = QStringLiteral("ID_") + table->TableName;
}

void TFRM000Dxxx::SetSeznam(QWidget *list)
{
    auto *l = qobject_cast<TFRM000Sxxx *>(list);
    if (!l)
        throw EF000Dxxx(QStringLiteral("EF000Dxxx: Forma za prikazovanje seznama mora biti tipa TF000Sxxx ali TF000Hxxx"));
    m_list = l;
    AOdpri->setVisible(true);
    BBOdpri->show();
    layoutButtons();
}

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
    Operation = operation;
    RecordIdent = ident;
    m_modal = modal;
    SetScreenCursor(Qt::WaitCursor);
    if (modal) {
        const int result = DialogService::current().exec(this);
        m_modal = false;
        SetScreenCursor(-1);
        return result;
    }
    show();
    SetScreenCursor(-1);
    return 0;
}

int TFRM000Dxxx::ShowRecordNoIdent(bool modal, int operation)
{
    if (operation != 0)
        throw EF000Dxxx(QStringLiteral("EF000Dxxx: Napačen klic. Ident zapisa je obvezen"));
    return ShowRecord(modal, 0, 0);
}

void TFRM000Dxxx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        nameFieldsByLabels(this);
        FormShow();
    }
}

void TFRM000Dxxx::FormShow()
{
    m_disabled.restore();
    ReadViewSettings(this, RegistryKey, ViewSwitches(), true);
    if (m_table)
        installDataChangeHook();
    try {
        showOperation();
        if (!m_shownOnce) {
            PStatusFirma->setText(CurrentFirmName());
            PStatusUporabnik->setText(CurrentUserName());
            ToolBar1->setVisible(AOrodnaVrstica->isChecked());
            POpis->setVisible(AVrsticaZOpisom->isChecked());
            PGumbi->setVisible(ADodatniGumbi->isChecked());
            PStatus->setVisible(AStatusnaVrstica->isChecked());
            m_shownOnce = true;
        }
        if (!m_table)
            throw EF000Dxxx(QStringLiteral("EF000Dxxx: Seznam mora biti obvezno vezan na T(DBISAM)Table"));
        if (Operation == 1 || Operation == 2) {
            if (!reloadOn(RecordIdent))
                throw EF000Dxxx(QStringLiteral("EF000Dxxx: Ni ustreznega zapisa"));
            SetShrani(false);
        } else if (Operation == 0) {
            if (!m_table->active())
                m_table->open();
            m_table->append();
            SetShrani(false);
        }
        if (!MaySave())
            SetDataControlsReadOnly(this);
        if (Operation == 0)
            FocusFirstEmpty(this);
        else
            BBZapri->setFocus(Qt::OtherFocusReason);
        SetScreenCursor(-1);
        if (Operation == 2) {
            // The delete runs after the window has appeared, so a derived delete guard applies.
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    guarded(this, [this] { WMBrisanje(); });
            });
        }
    } catch (...) {
        m_disabled.disable(this, DisableDetailForm);
        SetScreenCursor(-1);
        layoutButtons();
        throw;
    }
    layoutButtons();
}

void TFRM000Dxxx::done(int result)
{
    if (m_changed) {
        if (ConfirmCancelEntry() != Button::Yes) {
            BBShrani->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    FormClose();
    QDialog::done(result);
}

void TFRM000Dxxx::reject() { done(2); }

void TFRM000Dxxx::FormClose()
{
    SetScreenCursor(Qt::WaitCursor);
    guarded(this, [this] {
        if (m_table)
            m_table->cancel();
        WriteViewSettings(this, RegistryKey, ViewSwitches(), true);
    });
    SetShrani(false);
    if (!m_modal)
        SetScreenCursor(-1);
}

// ---------------------------------------------------------------------------------------------
// States

void TFRM000Dxxx::showOperation()
{
    static const QString texts[] = {QStringLiteral("Nov"), QStringLiteral("Odpri"), QStringLiteral("Briši")};
    PStatusStanje->setText(Operation >= 0 && Operation <= 2 ? texts[Operation] : QString());
}

void TFRM000Dxxx::SetShrani(bool on)
{
    m_changed = on;
    UpdateActions();
}

void TFRM000Dxxx::UpdateActions()
{
    AShrani->setEnabled(m_changed && MaySave());
    const bool untouchedNew = m_table && m_table->state() == DataSetState::Insert && !m_changed;
    ANov->setEnabled(MayInsert(this) && !untouchedNew);
    AZbrisi->setEnabled(MayDelete(this) && !untouchedNew);
    AOdpri->setEnabled(OpenAllowed);
}

void TFRM000Dxxx::layoutButtons() { LayoutButtonRow(PGumbi, kRowButtonWidth, kRowButtonGap); }

// The table refreshed in the order of its key, standing on the ident when a row has it.
bool TFRM000Dxxx::reloadOn(double ident)
{
    if (m_table->IndexFieldNames.compare(KeyField, Qt::CaseInsensitive) != 0) {
        m_table->IndexFieldNames = KeyField;
        m_table->close();
    }
    if (m_table->active())
        m_table->refresh();
    else
        m_table->open();
    return m_table->locate(KeyField, ident);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFRM000Dxxx::ZapisPotrdi(DataSet &table) { table.post(); }

void TFRM000Dxxx::ZapisBrisi(DataSet &table) { table.deleteRecord(); }

void TFRM000Dxxx::HandOverEdits()
{
    if (m_table && m_table->active())
        m_table->updateRecord();
}

void TFRM000Dxxx::Potrjevanje()
{
    HandOverEdits();
    StampAuditFields(*m_table);
    Field &key = m_table->fieldByName(KeyField);
    if (key.isNull() && editing(m_table))
        key.setValue(0);
    CheckMandatoryFields(*m_table);
    ZapisPotrdi(*m_table);
    RecordIdent = m_table->fieldByName(KeyField).asFloat();
    if (m_list)
        m_list->ExternalChange = true;
    SetShrani(false);
}

void TFRM000Dxxx::AShraniExecute()
{
    Potrjevanje();
    if (Operation == 0 && ANovObShrani->isChecked())
        ANovExecute();
}

void TFRM000Dxxx::leavePendingEdits()
{
    if (!editing(m_table))
        return;
    if (m_table->state() == DataSetState::Insert && !m_changed) {
        m_table->cancel();
        return;
    }
    if (ConfirmCancelEntry() == Button::Yes) {
        m_table->cancel();
        return;
    }
    BBShrani->setFocus(Qt::OtherFocusReason);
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

    if (m_table->state() == DataSetState::Insert) {
        ANovExecute();
        return;
    }
    if (ConfirmRecordDelete() != Button::Yes)
        return;
    try {
        m_table->cancel();
        ZapisBrisi(*m_table);
        SetShrani(false);
        if (m_list)
            m_list->ExternalChange = true;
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
    m_table->cancel();
    Operation = 1;
    showOperation();
    reloadOn(ident);
    SetShrani(false);
}

void TFRM000Dxxx::AZapriExecute() { done(2); }

void TFRM000Dxxx::APomocExecute() { showHelpTopic(HelpTopic); }

} // namespace kqz
