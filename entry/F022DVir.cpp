/*
 * Builds and runs the shared entry window for income records from a data module and its sheet. The
 * sheet lays out the payer and taxpayer panels, the income code, residence, the amount boxes, an
 * optional hidden date and a grid of the payer's rows. On show, the data and lists open, the typed
 * numbers are filled in, and the amount boxes are set for the current code. Typed tax numbers
 * become person ids through TPoseba when their box is left. Saving collects errors and warnings in
 * FRM022Napake from PreveriPredKontrolo, the sheet's KontrolaZapisa and PreveriPoKontroli. It
 * stops on errors or a refused warning, then settles duplicates before the base save.
 */
#include "F022DVir.h"

#include "BeriReg.h"
#include "D022Vir.h"
#include "F022KVir.h"
#include "F022Napake.h"
#include "KQZNamig.h"
#include "LibDB.h"
#include "UKSplosno.h"
#include "UPoseba.h"
#include "database.h"
#include "dbwidgets.h"
#include "dialogs.h"
#include "fieldnames.h"
#include "guard.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kqz {

namespace vnos {
// The name is optional; with a null name the label keeps an empty object name.
QLabel *label(const QString &text, QWidget *parent, const char *name)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// The edit is bound to the table's field. A maxLength of zero or less keeps the line edit's own
// limit.
DBEdit *edit(QWidget *parent, const char *name, DataSet *table, const QString &field, int maxLength)
{
    auto *e = new DBEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->bind(table, field);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}
} // namespace vnos

namespace {
const QString kMorvik = QStringLiteral("MORVIK");
using vnos::label;
} // namespace

void ExitEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Focus that only went to a popup or another window is no leaving.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason || m_inExit)
        return;
    // The flag stops a handler that moves focus again while exited is still running from emitting
    // a second exited, nested inside the first.
    m_inExit = true;
    emit exited();
    m_inExit = false;
}

TFRM022DVir::TFRM022DVir(TDM022Vir &dm, QWidget *parent) : TFRM000Dxxx(parent), m_dm(dm), m_sheet(dm.Sheet())
{
    setObjectName(m_sheet.entryName);
    // FormCreate
    IzpZapomnjen = ZavZapomnjen = ZamenjajId = KodaZapomnjena = 0;
    // The window registers itself with the module here, and the destructor unregisters it only
    // while it is still the registered one.
    m_dm.SetForma(this);
    buildControls();
    // The table and the lists open when the window is first shown (OdpriPodatke): building
    // the windows at start-up reads no data and runs none of the kind's steps.
    SetDSData(&m_dm.TVdh);
    KeyField = m_sheet.keyField;
    HelpTopic = m_sheet.entryHelp;
    setWindowTitle(m_sheet.entryCaption);
    MIZapis->setTitle(m_sheet.recordMenu);
    setMinimumSize(m_sheet.entrySize);
    resize(m_sheet.entrySize);
    OpenAllowed = false;
    RegistryKey = ProgramKey;
    MIPogled->menuAction()->setVisible(false);
    BBZbrisi->hide();
    // Poseba works on the MORVIK base. It checks tax numbers and finds or creates the payer and
    // taxpayer.
    Poseba = new TPoseba(this);
    Poseba->SetBaza(kMorvik);
}

TFRM022DVir::~TFRM022DVir()
{
    if (m_dm.Forma() == this)
        m_dm.SetForma(nullptr);
}

void TFRM022DVir::buildControls()
{
    DataSet *t = &m_dm.TVdh;
    // Widgets appear in the order they are added: payer, taxpayer, income, grid caption, grid. The
    // panels have a fixed height, so the grid's stretch of 1 takes all extra height.
    auto *main = new QVBoxLayout(POsnova);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(2);

    // The payer and the taxpayer: a typed tax number, the lookup by name, "Nov zav."
    struct Person {
        QWidget *panel;
        QGridLayout *grid;
    };
    // Only the lookup is bound to the table. The typed number is filled by OsveziDavSt and turned
    // into an id by typedNumberLeft when left.
    auto person = [&](const char *panelName, const QString &title, const char *labelName, QLabel *&titleLabel, const QString &nameCaption,
                      ExitEdit *&edit, const char *editName, DBLookupCombo *&combo, const char *comboName, const QString &field, DataSet *list,
                      const QString &shown, QPushButton *&button, const char *buttonName) {
        auto *panel = new QWidget(POsnova);
        panel->setObjectName(QLatin1String(panelName));
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setVerticalSpacing(2);
        titleLabel = label(title, panel, labelName);
        grid->addWidget(titleLabel, 0, 0, 1, 3);
        grid->addWidget(label(QStringLiteral("Davčna številka"), panel), 1, 0);
        QLabel *nameLabel = label(nameCaption, panel);
        grid->addWidget(nameLabel, 1, 1);
        edit = new ExitEdit(panel);
        edit->setObjectName(QLatin1String(editName));
        edit->setMaxLength(8);
        combo = new DBLookupCombo(panel);
        combo->setObjectName(QLatin1String(comboName));
        combo->bind(t, field);
        combo->setList(list, QStringLiteral("Id_Posebe"), shown);
        button = new QPushButton(QStringLiteral("Nov zav."), panel);
        button->setObjectName(QLatin1String(buttonName));
        button->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(edit, 2, 0);
        grid->addWidget(combo, 2, 1);
        grid->addWidget(button, 2, 2);
        grid->setColumnStretch(1, 1);
        titleLabel->setBuddy(edit);
        // the lookup is read by the caption over it, never by its column
        nameLabel->setBuddy(combo);
        // the panel's fields are read under its caption where another panel has one alike
        setGroupCaption(panel, titleLabel);
        panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        main->addWidget(panel);
        return Person{panel, grid};
    };
    person("PIzplacevalec", QStringLiteral("Zavezanec za dajanje podatkov"), "LIzplacevalec", LIzp, QStringLiteral("Naziv"), EditIzpDs, "EditIzpDs",
           DBComboIzplacevalec, "DBComboIzplacevalec", m_sheet.payerField, &m_dm.QIzpl, QStringLiteral("P_oseba"), BBNovIzp, "BBNovIzp");
    const Person zav = person("PZavezanec", QStringLiteral("Davčni zavezanec"), "LZavezanec", LZav, QStringLiteral("Priimek in ime"), EditZavDS,
                              "EditZavDS", DBComboZavezanec, "DBComboZavezanec", m_sheet.taxpayerField, &m_dm.QZav, QStringLiteral("p_oseba"),
                              BBNovZav, "BBNovZav");
    // The hint is placed beside the taxpayer only when the sheet gives a positive row, and its row
    // is passed as text.
    if (m_sheet.hintRow > 0) {
        KQZNamig1 = new TKQZNamig(zav.panel);
        KQZNamig1->setObjectName(QStringLiteral("KQZNamig1"));
        KQZNamig1->Vrstica = QString::number(m_sheet.hintRow);
        KQZNamig1->setFocusPolicy(Qt::NoFocus);
        zav.grid->addWidget(KQZNamig1, 2, 3);
    }

    // The income
    auto *pVir = PVir = new QWidget(POsnova);
    pVir->setObjectName(QStringLiteral("PVir"));
    auto *gVir = new QGridLayout(pVir);
    gVir->setContentsMargins(4, 2, 4, 2);
    gVir->setVerticalSpacing(2);
    int row = 0;
    // Without a code field, DBComboVirDoh and EVirDoh stay null, which NastaviPoljaVrste and
    // FormShow test for.
    if (!m_sheet.codeField.isEmpty()) {
        LVirDoh = label(m_sheet.codeCaption, pVir, "LVirDoh");
        gVir->addWidget(LVirDoh, row++, 0, 1, 2);
        DBComboVirDoh = new DBLookupCombo(pVir);
        DBComboVirDoh->setObjectName(QStringLiteral("DBComboVirDoh"));
        DBComboVirDoh->bind(t, m_sheet.codeField);
        DBComboVirDoh->setList(&m_dm.QVirDoh, QStringLiteral("ID_VRSTADOH"), m_sheet.codeShown);
        DBComboVirDoh->setDropDownWidth(350);
        EVirDoh = new QLineEdit(pVir);
        EVirDoh->setObjectName(m_sheet.codeNameBox);
        EVirDoh->setReadOnly(true);
        EVirDoh->setFocusPolicy(Qt::NoFocus);
        gVir->addWidget(DBComboVirDoh, row, 0);
        gVir->addWidget(EVirDoh, row++, 1);
        LVirDoh->setBuddy(DBComboVirDoh);
    }
    if (m_sheet.residence) {
        DBRGRezidentstvo = new DBRadioGroup(pVir);
        DBRGRezidentstvo->setObjectName(QStringLiteral("DBRGRezidentstvo"));
        DBRGRezidentstvo->setTitle(QStringLiteral("Rezidentstvo RS"));
        DBRGRezidentstvo->setItems({QStringLiteral("R - rezident RS"), QStringLiteral("N - nerezident RS")}, {QStringLiteral("R"), QStringLiteral("N")});
        DBRGRezidentstvo->bind(t, QStringLiteral("Rezident"));
        // two columns
        delete DBRGRezidentstvo->layout();
        auto *columns = new QHBoxLayout(DBRGRezidentstvo);
        columns->setContentsMargins(8, 2, 8, 2);
        for (QRadioButton *rb : DBRGRezidentstvo->findChildren<QRadioButton *>())
            columns->addWidget(rb);
        gVir->addWidget(DBRGRezidentstvo, row++, 0, 1, 2);
    }
    auto *pZneski = PZneski = new QWidget(pVir);
    pZneski->setObjectName(QStringLiteral("PZneski"));
    auto *gZneski = new QGridLayout(pZneski);
    gZneski->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    // Each amount gets one column, in sheet order. Zneski and NapisiZneskov map the field name to
    // its box and caption, so NastaviPoljaVrste can show or hide them by field.
    for (const KindAmount &a : m_sheet.amounts) {
        QLabel *caption = label(a.caption, pZneski);
        auto *edit = new DBEdit(pZneski);
        edit->setObjectName(a.control);
        edit->setMaxLength(a.maxLength);
        edit->setAlignment(Qt::AlignRight);
        edit->bind(t, a.field);
        caption->setBuddy(edit);
        gZneski->addWidget(caption, 0, column);
        gZneski->addWidget(edit, 1, column++);
        Zneski.insert(a.field, edit);
        NapisiZneskov.insert(a.field, caption);
    }
    gVir->addWidget(pZneski, row++, 0, 1, 2);
    if (m_sheet.hiddenDate) {
        // The payment date is kept by the table but not entered here.
        LDatum = label(QStringLiteral("Datum"), pVir, "LDatum");
        DBEDatum = new DBEdit(pVir);
        DBEDatum->setObjectName(QStringLiteral("DBEDatum"));
        DBEDatum->bind(t, QStringLiteral("Datum"));
        DTPDatum = new DBDateEdit(pVir);
        DTPDatum->setObjectName(QStringLiteral("DTPDatum"));
        DTPDatum->bind(t, QStringLiteral("Datum"));
        KQZNamig2 = new TKQZNamig(pVir);
        KQZNamig2->setObjectName(QStringLiteral("KQZNamig2"));
        KQZNamig2->Vrstica = QStringLiteral("6");
        for (QWidget *w : {static_cast<QWidget *>(LDatum), static_cast<QWidget *>(DBEDatum), static_cast<QWidget *>(DTPDatum),
                           static_cast<QWidget *>(KQZNamig2)})
            w->hide();
        // The handlers are connected even though the date controls are hidden.
        connect(DTPDatum, &DBDateEdit::picked, this, [this] { guarded(this, [this] { DTPDatumChange(); }); });
        connect(DBEDatum, &DBEdit::exited, this, [this] { guarded(this, [this] { DBEDatumExit(); }); });
    }
    pVir->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    main->addWidget(pVir);

    Label2 = label(QStringLiteral("Seznam podatkov za zavezanca pri zavezancu za dajanje podatkov"), POsnova, "Label2");
    DBGrid1 = new DBGrid(POsnova);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    // The grid shows QVsiViri and stays hidden until OsveziSeznamViri opens that query.
    DBGrid1->setDataSet(&m_dm.QVsiViri);
    DBGrid1->setMinimumHeight(60);
    Label2->hide();
    DBGrid1->hide();
    main->addWidget(Label2);
    main->addWidget(DBGrid1, 1);

    connect(EditIzpDs, &ExitEdit::exited, this, [this] { guarded(this, [this] { EditIzpDsExit(); }); });
    connect(EditZavDS, &ExitEdit::exited, this, [this] { guarded(this, [this] { EditZavDSExit(); }); });
    connect(BBNovIzp, &QPushButton::clicked, this, [this] { guarded(this, [this] { BBNovIzpClick(); }); });
    connect(BBNovZav, &QPushButton::clicked, this, [this] { guarded(this, [this] { BBNovZavClick(); }); });
    // The first amount always clears the error list on exit, and the others only when marked. For
    // example, with three amounts and only the third marked, the first and third are connected.
    for (int i = 0; i < m_sheet.amounts.size(); ++i)
        if (i == 0 || m_sheet.amounts[i].exitClearsErrors)
            connect(Zneski.value(m_sheet.amounts[i].field), &DBEdit::exited, this, [this] { guarded(this, [this] { DBEdit2Exit(); }); });
}

// ---------------------------------------------------------------------------------------------
// Family methods

void TFRM022DVir::OdpriPodatke()
{
    // The early return needs both an earlier opening and an open table. A table closed since then
    // is reopened, but PodatkiOdprti runs only once per window, after the first OdpriTabelo.
    if (m_podatkiOdprti && m_dm.TVdh.active())
        return;
    m_dm.OdpriTabelo();
    if (!m_podatkiOdprti) {
        PodatkiOdprti();
        m_podatkiOdprti = true;
    }
}

void TFRM022DVir::OdpriPoizvedbe()
{
    // The persons are read by the lookups on demand, so a register of any size costs nothing
    // here; they read anew only when the database changed.
    DBComboZavezanec->reopenList();
    DBComboIzplacevalec->reopenList();
    if (m_sheet.codeTable.isEmpty())
        return;
    // The code queries are closed and reopened so each showing reads the current codes. A kind
    // without a code table has none to read.
    for (DataSet *q : {&m_dm.QVirDoh, &m_dm.QVirDohNaziv}) {
        if (q->active())
            q->close();
        q->open();
    }
}

bool TFRM022DVir::inserting() const { return m_dm.TVdh.state() == DataSetState::Insert; }

bool TFRM022DVir::editing() const
{
    const DataSetState s = m_dm.TVdh.state();
    return s == DataSetState::Insert || s == DataSetState::Edit;
}

void TFRM022DVir::NastaviPoljaVrste(const QString &codeKey)
{
    // The code can be changed on a new record, or on any record when the sheet allows it.
    if (DBComboVirDoh)
        DBComboVirDoh->setEnabled(m_sheet.editableCode || inserting());
    DataSet &t = m_dm.TVdh;
    if (m_sheet.amounts.isEmpty() || !t.active())
        return;
    // A hidden box loses focus and its field is no longer required. While the record is being
    // edited, a nonzero hidden amount is set to 0 so it is not saved with a value nobody can see.
    auto show = [&](const KindAmount &a, bool shown, bool required) {
        DBEdit *edit = Zneski.value(a.field);
        edit->setVisible(shown);
        edit->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
        NapisiZneskov.value(a.field)->setVisible(shown);
        Field &f = t.fieldByName(a.field);
        f.Required = required;
        if (!shown && f.asFloat() != 0 && editing())
            f.setValue(0.0);
    };
    // The rule columns are selected in sheet order and read back with a running index. For
    // example, amounts A (rule R1), B (none) and C (rule R2) select R1,R2: A reads value 0, B
    // keeps its sheet setting, and C reads value 1.
    QStringList columns;
    for (const KindAmount &a : m_sheet.amounts)
        if (!a.ruleColumn.isEmpty())
            columns << a.ruleColumn;
    // Without rule columns the code decides nothing: the boxes are as the kind has them.
    if (columns.isEmpty()) {
        for (const KindAmount &a : m_sheet.amounts)
            show(a, true, a.required);
        return;
    }
    // With no code chosen yet, every box is shown and none is required.
    if (codeKey.isEmpty()) {
        for (const KindAmount &a : m_sheet.amounts)
            show(a, true, false);
        return;
    }
    // A numeric key is bound as an integer, truncated, so "12.7" becomes 12. Any other text is
    // bound as text.
    bool ok = false;
    const qint64 key = qint64(codeKey.toDouble(&ok));
    QSqlQuery q = execSql(openConnection(kMorvik),
                          QStringLiteral("SELECT %1\nFROM %2\nWHERE %3=?").arg(columns.join(QLatin1Char(',')), m_sheet.codeTable, m_sheet.codeKeyColumn),
                          {ok ? QVariant(key) : QVariant(codeKey)});
    // For an unknown code only the message is shown, and the boxes keep their current state.
    if (!q.next()) {
        showMessage(MessageKind::Information, m_sheet.missingCodeText);
        return;
    }
    int i = 0;
    for (const KindAmount &a : m_sheet.amounts) {
        if (a.ruleColumn.isEmpty()) {
            show(a, true, a.required);
            continue;
        }
        const QString rule = q.value(i++).toString();
        Field &f = t.fieldByName(a.field);
        // "T" or "X" shows the box and makes it required. The field's Tag marks "X" with 1 and
        // every other rule with 0.
        if (a.incomeRule) {
            const bool shown = rule == QLatin1String("T") || rule == QLatin1String("X");
            show(a, shown, shown);
            f.Tag = rule == QLatin1String("X") ? 1 : 0;
        } else {
            const bool shown = rule == QLatin1String("T");
            show(a, shown, shown);
        }
    }
}

// The typed boxes take the tax numbers of the ids now stored in the record.
void TFRM022DVir::OsveziDavSt()
{
    EditIzpDs->setText(m_dm.DavStIzp());
    EditZavDS->setText(m_dm.DavStZav());
}

void TFRM022DVir::OsveziSeznamViri(bool force)
{
    DataSet &t = m_dm.TVdh;
    DataSet &grid = m_dm.QVsiViri;
    // A kind without a grid has no query to run.
    if (m_sheet.gridColumns.isEmpty()) {
        grid.close();
        DBGrid1->setVisible(false);
        Label2->setVisible(false);
        return;
    }
    // The grid closes when the payer is null, when the taxpayer is null and the sheet needs it, or
    // when the group is null. Visibility at the end follows whether the query is open.
    const bool active = t.active();
    const QVariant izp = active ? t.fieldByName(m_sheet.payerField).value() : QVariant();
    const QVariant zav = active ? t.fieldByName(m_sheet.taxpayerField).value() : QVariant();
    const bool grouped = !m_sheet.gridGroupField.isEmpty();
    const QVariant group = grouped && active ? t.fieldByName(m_sheet.gridGroupField).value() : QVariant();
    const QString leto = DelovnoLeto();
    if (izp.isNull() || ((m_sheet.gridByTaxpayer || m_sheet.gridNeedsTaxpayer) && zav.isNull()) || (grouped && group.isNull())) {
        grid.close();
    } else if (force || !grid.active() || izp.toDouble() != m_gridIzp || zav.toDouble() != m_gridZav || leto != m_gridLeto ||
               group != m_gridGroup) {
        grid.close();
        QStringList sql;
        for (int i = 0; i < m_sheet.gridColumns.size(); ++i)
            sql << (i == 0 ? QStringLiteral("SELECT ") : QStringLiteral("       ,")) + m_sheet.gridColumns[i].expression;
        sql << QStringLiteral("FROM  %1 Vir").arg(m_sheet.table);
        if (!m_sheet.codeTable.isEmpty())
            sql << QStringLiteral("      ,%1 vd").arg(m_sheet.codeTable);
        if (!m_sheet.gridFrom.isEmpty())
            sql << QStringLiteral("      ,") + m_sheet.gridFrom;
        // The year was checked to be four digits; the keys are bound.
        sql << QStringLiteral("WHERE  vir.%1='%2'").arg(m_sheet.yearField, leto);
        if (!m_sheet.codeTable.isEmpty())
            sql << QStringLiteral("  AND  vir.%1=vd.%2").arg(m_sheet.codeField, m_sheet.codeKeyColumn);
        if (!m_sheet.gridJoin.isEmpty())
            sql << QStringLiteral("  AND  ") + m_sheet.gridJoin;
        // The ids are bound as named parameters. With gridNeedsTaxpayer alone the taxpayer must be
        // set but does not filter the rows.
        sql << QStringLiteral("       AND vir.%1=:izp").arg(m_sheet.payerField);
        grid.Params = {{QStringLiteral("izp"), izp}};
        if (m_sheet.gridByTaxpayer) {
            sql << QStringLiteral("       AND vir.%1=:zav").arg(m_sheet.taxpayerField);
            grid.Params.insert(QStringLiteral("zav"), zav);
        }
        if (grouped) {
            sql << QStringLiteral("       AND vir.%1=:skupina").arg(m_sheet.gridGroupField);
            grid.Params.insert(QStringLiteral("skupina"), group);
        }
        sql << QStringLiteral("ORDER BY ") + m_sheet.gridOrder;
        grid.SQL = sql;
        grid.open();
        for (const KindColumn &c : m_sheet.gridColumns) {
            if (Field *f = grid.findField(c.field)) {
                f->Visible = c.visible;
                if (!c.title.isEmpty())
                    f->DisplayLabel = c.title;
                if (!c.format.isEmpty())
                    f->DisplayFormat = c.format;
            }
        }
        DBGrid1->reloadColumns();
        // The shown index counts only visible columns, so it keeps to the grid's columns while i
        // walks every sheet column.
        for (int i = 0, shown = 0; i < m_sheet.gridColumns.size(); ++i) {
            const KindColumn &c = m_sheet.gridColumns[i];
            if (!c.visible)
                continue;
            // The kind's width, but never narrower than the column's title.
            const QString caption = DBGrid1->model()->headerData(shown, Qt::Horizontal).toString();
            const int title = DBGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(caption) + 16;
            // For example, a width of 0 on a column narrower than its title plus 16 is widened to
            // that title. A width of 50 under a title of 80 becomes 80.
            if (c.width > 0 || DBGrid1->columnWidth(shown) < title)
                DBGrid1->setColumnWidth(shown, std::max(c.width, title));
            ++shown;
        }
        m_gridIzp = izp.toDouble();
        m_gridZav = zav.toDouble();
        m_gridGroup = group;
        m_gridLeto = leto;
    }
    DBGrid1->setVisible(grid.active());
    Label2->setVisible(grid.active());
}

// A duplicate has the same year, the same duplicate columns, payer and taxpayer. The row's own
// nonzero key is left out, and the first key found comes back, or 0 when none is found.
double TFRM022DVir::PoisciDvojnik()
{
    const DataSet &t = m_dm.TVdh;
    QStringList sql{QStringLiteral("SELECT ") + m_sheet.keyField, QStringLiteral("FROM ") + m_sheet.table,
                    QStringLiteral("WHERE %1=?").arg(m_sheet.yearField)};
    QVariantList values{t.fieldByName(m_sheet.yearField).value()};
    QStringList columns = m_sheet.duplicateColumns;
    columns << m_sheet.payerField << m_sheet.taxpayerField;
    for (const QString &c : std::as_const(columns)) {
        // An empty value is a value of its own: it matches only another empty one.
        sql << QStringLiteral("      AND %1 IS ?").arg(c);
        values << t.fieldByName(c).value();
    }
    const Field &key = t.fieldByName(m_sheet.keyField);
    if (!key.isNull() && key.asFloat() != 0) {
        sql << QStringLiteral("      AND NOT (%1=?)").arg(m_sheet.keyField);
        values << key.value();
    }
    QSqlQuery q = execSql(openConnection(kMorvik), sql.join(QLatin1Char('\n')), values);
    return q.next() ? q.value(0).toDouble() : 0;
}

// ---------------------------------------------------------------------------------------------
// Values

Field &TFRM022DVir::Polje(const QString &name) const { return m_dm.TVdh.fieldByName(name); }

double TFRM022DVir::Znesek(const QString &field) const { return Polje(field).asFloat(); }

QString TFRM022DVir::Rezident() const
{
    // A kind whose table has no Rezident field gives an empty string.
    const Field *f = m_dm.TVdh.findField(QStringLiteral("Rezident"));
    return f ? f->value().toString() : QString();
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TFRM022DVir::FormShow()
{
    OdpriPodatke();
    TFRM000Dxxx::FormShow();
    const QString leto = DelovnoLeto();
    POpis->setText(QStringLiteral("Leto : ") + leto);
    OdpriPoizvedbe();
    // The date picker is limited to the working year, from the first of January to the last of
    // December. Year text that is not a number gives year 0.
    if (DTPDatum) {
        const int year = leto.toInt();
        DTPDatum->setRange(QDate(year, 1, 1), QDate(year, 12, 31));
    }
    // The typed boxes are cleared and then refilled from the record, so a number left from an
    // earlier showing cannot stay.
    EditIzpDs->clear();
    EditZavDS->clear();
    // On a new record the code's name box is left as it is.
    if (EVirDoh && !inserting())
        EVirDoh->setText(m_dm.NazivKode());
    OsveziDavSt();
    EditIzpDs->setFocus(Qt::OtherFocusReason);
    // The kind's boxes are set last, from the code now in the record, or for an empty code when
    // the kind has none.
    NastaviPoljaVrste(m_sheet.codeField.isEmpty() ? QString() : m_dm.TVdh.fieldByName(m_sheet.codeField).value().toString());
}

void TFRM022DVir::FormClose()
{
    TFRM000Dxxx::FormClose();
    // The remembered ids are reset, so the next opening starts without them.
    IzpZapomnjen = 0;
    ZavZapomnjen = 0;
    KodaZapomnjena = 0;
}

// ---------------------------------------------------------------------------------------------
// Persons by typed tax number

void TFRM022DVir::clearPerson(const QString &field)
{
    DataSet &t = m_dm.TVdh;
    // A browsing table is put into edit first; an insert or edit already under way is changed in
    // place.
    if (t.state() == DataSetState::Browse)
        t.edit();
    t.fieldByName(field).clear();
    t.updateRecord();
}

void TFRM022DVir::setPerson(DataSet &, DBLookupCombo *combo, const QString &field, double id)
{
    // The list is reread before the id is set, so a person created just now is already in the
    // lookup.
    combo->reopenList();
    DataSet &t = m_dm.TVdh;
    if (t.state() == DataSetState::Browse)
        t.edit();
    t.fieldByName(field).setValue(id);
    t.updateRecord();
}

void TFRM022DVir::typedNumberLeft(bool payer)
{
    ExitEdit *edit = payer ? EditIzpDs : EditZavDS;
    const QString &field = payer ? m_sheet.payerField : m_sheet.taxpayerField;
    DataSet &t = m_dm.TVdh;
    // Nothing happens when the table is closed, when the box is empty and no person is set, or
    // when the text equals the number of the person already set, so leaving an unchanged box does
    // not search again.
    if (!t.active())
        return;
    const QString text = edit->text();
    const bool set = !t.fieldByName(field).isNull();
    if (text.isEmpty() && !set)
        return;
    if (set && text == (payer ? m_dm.DavStIzp() : m_dm.DavStZav()))
        return;
    // Only the taxpayer under the NonResidentAllowed rule uses the taxpayer check; every other
    // case uses the payer's check.
    const bool nonResident = !payer && m_sheet.taxpayerRule == TaxpayerNumberRule::NonResidentAllowed;
    const bool valid = nonResident ? Poseba->PreveriDavStZav(text) : Poseba->PreveriDavStIzp(text);
    if (!valid) {
        FRM022Napake->PrikaziNapake();
        // The focus is set back later from the event loop, after the focus change now under way
        // has finished.
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        clearPerson(field);
        return;
    }
    // A valid number with no matching person clears the field, so the record never keeps the
    // previous person under a new number.
    const double id = payer ? Poseba->PoisciIzp(text, true) : Poseba->PoisciZav(text, true);
    if (id != 0)
        setPerson(payer ? m_dm.QIzpl : m_dm.QZav, payer ? DBComboIzplacevalec : DBComboZavezanec, field, id);
    else
        clearPerson(field);
}

void TFRM022DVir::EditIzpDsExit() { typedNumberLeft(true); }

void TFRM022DVir::EditZavDSExit() { typedNumberLeft(false); }

void TFRM022DVir::BBNovIzpClick()
{
    const double id = Poseba->NovIzp(QString());
    // A zero id means nothing was created, and the record is left unchanged.
    if (id != 0)
        setPerson(m_dm.QIzpl, DBComboIzplacevalec, m_sheet.payerField, id);
}

void TFRM022DVir::BBNovZavClick()
{
    const double id = Poseba->NovZav(QString());
    if (id != 0)
        setPerson(m_dm.QZav, DBComboZavezanec, m_sheet.taxpayerField, id);
}

// Leaving one of the connected amount boxes empties the error list.
void TFRM022DVir::DBEdit2Exit() { FRM022Napake->Pocisti(); }

void TFRM022DVir::DTPDatumChange()
{
    DataSet &t = m_dm.TVdh;
    if (t.state() == DataSetState::Browse)
        t.edit();
    const QDate d = DTPDatum->value();
    // A date the picker does not hold as valid is stored as null.
    t.fieldByName(QStringLiteral("Datum")).setValue(d.isValid() ? QVariant(d) : QVariant());
}

void TFRM022DVir::DBEDatumExit()
{
    // An out-of-range date is shown as an error at once, and the focus goes back to the date box.
    if (!PreveriDatumVMejah(m_dm.TVdh.fieldByName(QStringLiteral("Datum")), *DTPDatum)) {
        FRM022Napake->NastaviNacin(0);
        FRM022Napake->PrikaziNapake();
        DBEDatum->setFocus(Qt::OtherFocusReason);
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFRM022DVir::AOdpriExecute()
{
    if (m_criterion) {
        DataSet &t = m_dm.TVdh;
        DataSet &k = m_criterion->Zapis();
        auto carry = [&](const QString &to, DBLookupCombo *combo, const QString &from) {
            // Payer and taxpayer go into the criterion only when their lookup shows a choice;
            // otherwise they are null. The seat is always cleared, and the criterion is built
            // before the base opens.
            const QVariant v = combo->currentIndex() >= 0 ? t.fieldByName(from).value() : QVariant();
            k.fieldByName(to).setValue(v);
        };
        carry(QStringLiteral("IdIzp"), DBComboIzplacevalec, m_sheet.payerField);
        carry(QStringLiteral("IdDavZav"), DBComboZavezanec, m_sheet.taxpayerField);
        k.fieldByName(QStringLiteral("IdSedez")).clear();
        m_criterion->SestaviKriterij();
    }
    TFRM000Dxxx::AOdpriExecute();
}

void TFRM022DVir::PreveriPredKontrolo()
{
    DataSet &t = m_dm.TVdh;
    // The typed texts are compared, not the ids, and an empty payer number never gives the
    // same-number error.
    const QString izp = EditIzpDs->text();
    const QString zav = EditZavDS->text();
    if (!m_sheet.sameNumberText.isEmpty() && !izp.isEmpty() && izp == zav)
        FRM022Napake->DodajNapako(m_sheet.sameNumberText);
    if (m_sheet.residentCheck)
        Poseba->PreveriRezidentDavSt(zav, Rezident());
    if (!m_sheet.foreignTaxField.isEmpty())
        Poseba->PreveriOdbitekTujina(SqlStevilo(Znesek(m_sheet.foreignTaxField)), Rezident());
    if (m_sheet.hiddenDate && DTPDatum)
        PreveriDatumVMejah(t.fieldByName(QStringLiteral("Datum")), *DTPDatum);
    CheckTableRequired(t);
    CheckTableNonZero(t);
    if (m_sheet.code2500Check)
        PreveriDohodek2500(Rezident(), m_dm.SifraKode().toInt());
    // Only amounts with a positive integerDigits have their digits checked.
    for (const KindAmount &a : m_sheet.amounts)
        if (a.integerDigits > 0)
            CheckIntegerDigits(t.fieldByName(a.field), a.integerDigits, a.decimals, false);
}

bool TFRM022DVir::ObravnavajDvojnik()
{
    // A kind without duplicate handling saves at once, as does a record with no duplicate.
    if (m_sheet.duplicateOutcome == DuplicateOutcome::None)
        return true;
    const double other = PoisciDvojnik();
    if (other == 0)
        return true;
    // Refuse only informs the user and stops the save. Otherwise a Yes keeps the other row's key
    // in ZamenjajId for the save to replace, and anything else stops.
    if (m_sheet.duplicateOutcome == DuplicateOutcome::Refuse) {
        askUser(MessageKind::Confirmation, m_sheet.duplicateText, {Button::Ok});
        return false;
    }
    if (askUser(MessageKind::Confirmation, m_sheet.duplicateText, {Button::Yes, Button::No}) != Button::Yes)
        return false;
    ZamenjajId = other;
    return true;
}

void TFRM022DVir::AShraniExecute()
{
    DataSet &t = m_dm.TVdh;
    // The reset keeps an earlier answer from carrying into this save.
    ZamenjajId = 0;
    // What the controls hold is what the checks see.
    t.updateRecord();
    // What a field's exit found while other fields still waited for their values is found again
    // in the values being saved.
    FRM022Napake->PonoviPreverbe();
    // The typed numbers are checked here too, so a shortcut save cannot pass an unchecked one.
    if (EditIzpDs->hasFocus())
        EditIzpDsExit();
    if (EditZavDS->hasFocus())
        EditZavDSExit();
    PreveriPredKontrolo();
    if (m_sheet.KontrolaZapisa)
        m_sheet.KontrolaZapisa(*this);
    PreveriPoKontroli();
    // Errors are shown in mode 0 and always stop the save. Warnings are shown in mode 1, where a
    // result of 2 stops it.
    if (FRM022Napake->ImaNapake) {
        FRM022Napake->NastaviNacin(0);
        FRM022Napake->PrikaziNapake();
        return;
    }
    if (FRM022Napake->ImaOpozorila) {
        FRM022Napake->NastaviNacin(1);
        if (FRM022Napake->PrikaziNapake() == 2)
            return;
    }
    // Duplicates are checked last, so the question comes only for a record that passed every
    // check.
    if (!ObravnavajDvojnik())
        return;
    TFRM000Dxxx::AShraniExecute();
}

} // namespace kqz
