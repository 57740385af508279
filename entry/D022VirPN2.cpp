/*
 * Defines the sheet of the pension-premium rows and the data module that edits them, keeping each
 * row's employer-level and insured-level values equal across its group. When a field changes,
 * DSTVdhDataChange looks the group up through the separate cursor TVirPN2_rez. It then either
 * copies the group's employer values into the edited row through TVdhAfterInsert, or switches the
 * window to the existing row with the same year, employer, insured person and plan. After a save,
 * TVdhAfterPost remembers the row's employer, insured person and plan on the form and calls
 * UskladiSkupino, which pushes the saved values to sibling rows with two SQL updates. The flags
 * m_guard, m_copyMode and m_keepPlan are shared between the handler and TVdhAfterInsert and steer
 * what the latter copies. Until OdpriNacrte runs, QPokNacrt lists every plan; afterwards it lists
 * only those valid in the given year.
 */
#include "D022VirPN2.h"

#include "F022DVirPN2.h"
#include "database.h"
#include "dialogs.h"
#include "errors.h"

#include <QScopeGuard>

namespace kqz {

// Global instance pointer; it stays null until something assigns it.
TDM022VirPN2 *DM022VirPN2 = nullptr;

namespace {
// Name of the connection that UskladiSkupino opens for its two updates.
const QString kMorvik = QStringLiteral("MORVIK");
// Amount format with thousands grouping and two decimals, shared by the grid and list amount
// columns.
const QString kZnesek = QStringLiteral("##,###,##0.00");
const QString kStevilo = QStringLiteral("##,###,##0");
} // namespace

const KindSheet &ListVirPN2()
{
    // The lambda runs once, on the first call; every later call returns that same object.
    static const KindSheet sheet = [] {
        KindSheet s;
        s.file = QStringLiteral("VIRPN2.DAT");
        s.table = QStringLiteral("VIRPN2");
        s.keyField = QStringLiteral("ID_VIRPN2");
        s.keyLabel = QString();
        s.yearField = QStringLiteral("LLLL");
        s.yearLabel = QString();
        s.payerField = QStringLiteral("ID_Delodajalec");
        s.taxpayerField = QStringLiteral("ID_Zavarovanec");
        s.residence = false;
        s.hiddenDate = false;
        s.sameNumberText = QString();
        s.residentCheck = false;
        s.taxpayerRule = TaxpayerNumberRule::PayerRule;
        s.taxpayersWithoutZeros = true;
        s.duplicateOutcome = DuplicateOutcome::None;
        // The grid: every row of the employer and plan in the year.
        s.gridColumns = {
            {QStringLiteral("Ime"), QString(), 100, true, QStringLiteral("oseba.P_Oseba as Ime")},
            {QStringLiteral("Priimek"), QString(), 100, true, QStringLiteral("oseba.Priimek")},
            {QStringLiteral("OznakaPN"), QStringLiteral("Oznaka Načrta"), 160, true, QStringLiteral("vir.OznakaPN")},
            {QStringLiteral("DatVplacila"), QStringLiteral("Datum Vplačila"), 0, true, QStringLiteral("vir.DatVplacila")},
            {QStringLiteral("ZnesekPremije"), QStringLiteral("Znesek Premije"), 64, true, QStringLiteral("vir.ZnesekPremije"), kZnesek},
            {QStringLiteral("ZnesekObvPri"), QStringLiteral("Znesek Prispevkov"), 64, true, QStringLiteral("vir.ZnesekObvPri"), kZnesek},
        };
        // The grid takes the person's names from this table under the alias oseba, matched to the
        // row's insured person through gridJoin; the vir. expressions are the VirPN2 row's own
        // fields.
        s.gridFrom = QStringLiteral("Posebe oseba ");
        s.gridJoin = QStringLiteral("vir.ID_Zavarovanec=oseba.ID_Posebe");
        s.gridByTaxpayer = false;
        // Grid rows are grouped by plan and, within a plan, sorted by surname, then first name.
        s.gridGroupField = QStringLiteral("OznakaPN");
        s.gridOrder = QStringLiteral("Priimek, Ime");
        // The list names the table and the two persons as the criterion's lines do.
        s.listSql = QStringList{
            QStringLiteral("SELECT del.P_Oseba AS NazivDel, VirPN2.OznakaPN AS OznakaPN,"
                           " (COALESCE(zav.Priimek, '') || ' ' || COALESCE(zav.P_oseba, '')) COLLATE SL AS NazivZav,"
                           " VirPN2.NacinPlacila AS NacinPlacila, VirPN2.ZnesekPremije AS ZnesekPremije, VirPN2.ZnesekObvPri AS ZneseKObvPri,"
                           " VirPN2.ID_VIRPN2 AS ID_VIRPN2, VirPN2.StevPDR AS StevPDR, VirPN2.DatVstopa AS DatVstopa,"
                           " VirPN2.DatIzstopa AS DatIzstopa, VirPN2.DatVplacila AS DatVplacila, del.Sedez AS SedezDel,"
                           " zav.Sedez AS SedezZav, del.DavSt AS DavStDel, zav.DavSt AS DavStZav"),
            QStringLiteral("FROM POsebe del, POsebe zav, VirPN2"),
            QStringLiteral("WHERE zav.ID_POsebe=VirPN2.ID_Zavarovanec AND del.ID_POsebe=VirPN2.ID_Delodajalec"),
        };
        // Each name must match an alias of listSql, so ZneseKObvPri is spelled as the SELECT
        // spells it; the entries with false are fetched but not shown.
        s.listColumns = {
            {QStringLiteral("NazivDel"), QStringLiteral("Zavezanec za dajanje podatkov; NazivDel,OznakaPN,NazivZav;0"), 22},
            {QStringLiteral("OznakaPN"), QStringLiteral("Oznaka pok. načrta; OznakaPN,NazivDel,NazivZav;1"), 20},
            {QStringLiteral("NazivZav"), QStringLiteral("Zavarovanec; NazivZav,OznakaPN;2"), 18},
            {QStringLiteral("NacinPlacila"), QStringLiteral("Način pl."), 0},
            {QStringLiteral("ZnesekPremije"), QStringLiteral("Znesek premije"), 0, true, QString(), kZnesek},
            {QStringLiteral("ZneseKObvPri"), QStringLiteral("Znesek obv. prispevkov"), 0, true, QString(), kZnesek},
            {QStringLiteral("ID_VIRPN2"), QString(), 0, false},
            {QStringLiteral("StevPDR"), QString(), 0, false},
            {QStringLiteral("DatVstopa"), QString(), 0, false},
            {QStringLiteral("DatIzstopa"), QString(), 0, false},
            {QStringLiteral("DatVplacila"), QString(), 0, false},
            {QStringLiteral("SedezDel"), QString(), 0, false},
            {QStringLiteral("SedezZav"), QString(), 0, false},
            {QStringLiteral("DavStDel"), QString(), 0, false},
            {QStringLiteral("DavStZav"), QString(), 0, false},
        };
        s.listForcesGrid = false;
        s.deleteTable = QStringLiteral("virpn2");
        s.printTitle = QStringLiteral("Seznam podatkov o vplačanih premijah PDPZ delodajalca za zaposlene");
        s.criterionTable = QStringLiteral("pp");
        s.hasCodeCriterion = false;
        s.criterionPayerRequired = QStringLiteral("Delodajalec morata biti obvezno izbran!");
        s.entryCaption =
            QStringLiteral("FRM022Dpn2 - Vnos in pregled VIRPN2.DAT - podatkov o vplačanih premijah PDPZ delodajalca za zaposlene ");
        s.listCaption = QStringLiteral("FRM022Spn2 - Seznam VIRPN2.DAT - podatkov o vplačanih premijah PDPZ delodajalca za zaposlene ");
        s.criterionCaption =
            QStringLiteral("FRM022Kpn2 - Kriterij VIRPN2.DAT - podatkov o vplačanih premijah PDPZ delodajalca za zaposlene ");
        s.recordMenu = QStringLiteral("PDPZ");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIRPN2.htm");
        s.entrySize = QSize(680, 600);
        s.hintRow = 1;
        return s;
    }();
    return sheet;
}

// Hands the sheet to the base and points the group cursor at the same table and key as the edited
// rows. It also fills the in-memory payment-method table with three fixed rows and opens the
// unfiltered plan list.
TDM022VirPN2::TDM022VirPN2(QObject *owner) : TDM022Vir(ListVirPN2(), owner)
{
    setObjectName(QStringLiteral("DM022VirPN2"));
    m_guard = false;
    m_keepPlan = false;
    TVirPN2_rez.TableName = QStringLiteral("VIRPN2");
    TVirPN2_rez.KeyField = QStringLiteral("ID_VIRPN2");

    // A memory table with a one-character code and a 20-character name, so the window can offer
    // codes 1 to 3 with their names.
    TNacinPlacila.TableName = QStringLiteral("NP");
    TNacinPlacila.addFieldDef({QStringLiteral("Vrednost"), FieldType::String, 1});
    TNacinPlacila.addFieldDef({QStringLiteral("Naziv"), FieldType::String, 20});
    TNacinPlacila.open();
    // Each row is appended, filled and posted before the next one; first() then leaves the cursor
    // on code 1.
    for (const auto &[value, name] : {std::pair{"1", "1 - mesečno"}, {"2", "2 - polletno"}, {"3", "3 - letno"}}) {
        TNacinPlacila.append();
        TNacinPlacila.fieldByName(QStringLiteral("Vrednost")).setValue(QString::fromUtf8(value));
        TNacinPlacila.fieldByName(QStringLiteral("Naziv")).setValue(QString::fromUtf8(name));
        TNacinPlacila.post();
    }
    TNacinPlacila.first();

    // Every plan, ordered by its code, until OdpriNacrte narrows the list to one year.
    QPokNacrt.SQL = QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM  POKNACRT"), QStringLiteral("ORDER BY OZNAKA_PN")};
    QPokNacrt.KeyField = QStringLiteral("Oznaka_PN");
    QPokNacrt.open();
}

// Returns null when there is no form or when it is not a TFRM022DVirPn2; every caller in this file
// checks for that.
TFRM022DVirPn2 *TDM022VirPN2::FormaPN2() const { return qobject_cast<TFRM022DVirPn2 *>(Forma()); }

// Sets each listed column's label. Only the two amounts and the two counts get formats: a grouped
// display format and a plain edit format.
void TDM022VirPN2::NastaviOznake()
{
    struct Column {
        const char *field;
        const char *label;
        const char *display;
        const char *edit;
    };
    static const Column columns[] = {
        {"ID_Delodajalec", "Zavezanec za dajanje podatkov", nullptr, nullptr},
        {"NacinPlacila", "Način plačila premije", nullptr, nullptr},
        {"ID_Zavarovanec", "Zavarovanec", nullptr, nullptr},
        {"DatVplacila", "Datum vplačila", nullptr, nullptr},
        {"ZnesekPremije", "Znesek premije", "##,###,##0.00", "#######0.00"},
        {"ZnesekObvPri", "Letni znesek obveznih prispevkov", "##,###,##0.00", "#######0.00"},
        {"DatIzstopa", "Datum izstopa", nullptr, nullptr},
        {"OznakaPN", "Oznaka pokojninskega načrta", nullptr, nullptr},
        {"StevPDR", "Številka posebnega davčnega računa", nullptr, nullptr},
        {"StZaposlenih", "Povprečno mesečno število zaposlenih", "##,###,##0", "#######0"},
        {"PovStZaposlenih", "Povprečno mesečno število vključenih v PDPZ", "##,###,##0", "#######0"},
        {"DatVstopaZav", "Datum vstopa zavezanca", nullptr, nullptr},
        {"DatIzstopaZav", "Datum izstopa zavezanca", nullptr, nullptr},
    };
    for (const Column &c : columns) {
        Field &f = TVirPN2.fieldByName(QLatin1String(c.field));
        f.DisplayLabel = QString::fromUtf8(c.label);
        // Entries with a null display pointer keep whatever formats the field already has; the
        // edit format is set only together with the display format.
        if (c.display) {
            f.DisplayFormat = QLatin1String(c.display);
            f.EditFormat = QLatin1String(c.edit);
        }
    }
    // Of all the listed columns, only the insured person's entry date is made required.
    TVirPN2.fieldByName(QStringLiteral("DatVstopaZav")).Required = true;
}

// The query is closed before its SQL and parameter are replaced. The one :leto value serves both
// bounds, so for 2023 a plan valid from 2020 to 2025 stays, while one ending in 2022 is dropped.
void TDM022VirPN2::OdpriNacrte(int year)
{
    QPokNacrt.close();
    QPokNacrt.SQL = QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM  POKNACRT"), QStringLiteral("WHERE (VELJA_OD <= :leto)"),
                                QStringLiteral("  AND (VELJA_DO >= :leto)"), QStringLiteral("ORDER BY OZNAKA_PN")};
    QPokNacrt.Params = {{QStringLiteral("leto"), year}};
    QPokNacrt.open();
}

// Insert defaults, and the copy of the employer-level values from the group cursor's row; the
// data-change handler runs it on the current row as well.
void TDM022VirPN2::TVdhAfterInsert()
{
    DataSet &t = TVirPN2;
    // The data-change handler also calls this on rows that are not being inserted or edited; such
    // rows are left untouched.
    if (t.state() != DataSetState::Insert && t.state() != DataSetState::Edit)
        return;
    TFRM022DVirPn2 *form = FormaPN2();
    const QString leto = DelovnoLeto();
    // The year comes from the working year, and the payment date defaults to the last day of
    // December of that year.
    t.fieldByName(QStringLiteral("LLLL")).setValue(leto);
    t.fieldByName(QStringLiteral("DatVplacila")).setValue(QDate(leto.toInt(), 12, 31));
    // Employer-level values are copied only when a remembered employer exists and either the
    // handler asked for copying or the form marks the row as new; that employer becomes the row's
    // employer.
    if (form && form->IzpZapomnjen != 0 && (m_copyMode || form->NovZapis)) {
        t.fieldByName(QStringLiteral("ID_Delodajalec")).setValue(form->IzpZapomnjen);
        DataSet &rez = TVirPN2_rez;
        // While the group cursor is closed, every copied value is empty.
        auto from = [&](const char *name) { return rez.active() ? rez.fieldByName(QLatin1String(name)).value() : QVariant(); };
        auto copy = [&](const char *name) { t.fieldByName(QLatin1String(name)).setValue(from(name)); };
        copy("NacinPlacila");
        copy("DatIzstopa");
        // m_keepPlan is set while the handler copies from a blank group row, so the plan just
        // chosen is not replaced by that row's empty plan.
        if (!m_keepPlan)
            copy("OznakaPN");
        copy("StevPDR");
        // The two counts become 0.0 instead of empty, so a group row without counts gives 0 in the
        // new row.
        for (const char *count : {"StZaposlenih", "PovStZaposlenih"}) {
            const QVariant v = from(count);
            t.fieldByName(QLatin1String(count)).setValue(v.isNull() ? QVariant(0.0) : v);
        }
    }
    // Once NovZapis is cleared, later calls copy only when m_copyMode is set.
    if (form)
        form->NovZapis = false;
}

// Runs after a save. It moves the group cursor onto the saved row and remembers its employer,
// insured person and plan for the next new row. It then carries the row's values to its group and
// refreshes the list.
void TDM022VirPN2::TVdhAfterPost()
{
    DataSet &t = TVirPN2;
    // Opened on demand, because locating needs an active cursor.
    if (!TVirPN2_rez.active())
        TVirPN2_rez.open();
    TVirPN2_rez.locateKey(t.fieldByName(QStringLiteral("ID_VIRPN2")).value());
    if (TFRM022DVirPn2 *form = FormaPN2()) {
        // The form keeps the ids as the doubles that asFloat returns.
        form->IzpZapomnjen = t.fieldByName(QStringLiteral("ID_Delodajalec")).asFloat();
        form->ZavZapomnjen = t.fieldByName(QStringLiteral("ID_Zavarovanec")).asFloat();
        form->PlanZapomnjen = t.fieldByName(QStringLiteral("OznakaPN")).value().toString();
    }
    // The row is saved whatever the group's update finds: each statement is undone alone.
    try {
        UskladiSkupino();
    } catch (const Error &) {
        showMessage(MessageKind::Error, QStringLiteral("Težave pri usklajevanju zapisov."));
    }
    // The grid shows the row just saved.
    if (TFRM022DVirPn2 *form = FormaPN2())
        form->OsveziSeznamViri(true);
}

// Runs two null-safe updates on the connection named by kMorvik, each in its own transaction. The
// first is committed before the second opens, so if the second statement raises, the first one's
// changes are already committed.
void TDM022VirPN2::UskladiSkupino()
{
    const DataSet &t = TVirPN2;
    auto v = [&](const char *name) { return t.fieldByName(QLatin1String(name)).value(); };
    auto date = [&](const char *name) {
        const QDate d = t.fieldByName(QLatin1String(name)).asDate();
        // Dates are bound as ISO text or as a null string, so an empty or invalid date takes part
        // in IS NOT as NULL.
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
    };
    // Ids are read as floats and truncated to whole numbers; for example, 1234.0 binds as 1234.
    auto key = [&](const char *name) { return QVariant(qint64(t.fieldByName(QLatin1String(name)).asFloat())); };
    QSqlDatabase db = openConnection(kMorvik);
    // Values are bound and compared null-safely, so an empty value is copied and compared as
    // empty and the group really ends up equal.
    const QVariantMap employer{
        {QStringLiteral(":plan"), v("OznakaPN")},
        {QStringLiteral(":pdr"), v("StevPDR")},
        {QStringLiteral(":nacin"), v("NacinPlacila")},
        {QStringLiteral(":st"), v("StZaposlenih")},
        {QStringLiteral(":povst"), v("PovStZaposlenih")},
        {QStringLiteral(":izstop"), date("DatIzstopa")},
        {QStringLiteral(":del"), key("ID_Delodajalec")},
        {QStringLiteral(":leto"), v("LLLL")},
    };
    {
        Transaction step(db);
        // Writes only rows of the same employer, year and plan whose employer-level values differ.
        // The saved row already holds these values, so it is skipped, and a group that is already
        // uniform is not written at all.
        execSql(db,
                QStringLiteral("update VirPN2 \n"
                               "set OznakaPN=:plan\n"
                               ", StevPDR=:pdr\n"
                               ", NacinPlacila=:nacin\n"
                               ", StZaposlenih=:st\n"
                               ", PovStZaposlenih=:povst\n"
                               ", DatIzstopa=:izstop\n"
                               "where ID_Delodajalec=:del\n"
                               "and LLLL=:leto\n"
                               "and OznakaPN=:plan\n"
                               "and (StevPDR IS NOT :pdr\n"
                               "or NacinPlacila IS NOT :nacin\n"
                               "or StZaposlenih IS NOT :st\n"
                               "or PovStZaposlenih IS NOT :povst\n"
                               "or DatIzstopa IS NOT :izstop)"),
                employer);
        step.commit();
    }
    // Also matched by insured person, so only that person's rows within the group change.
    const QVariantMap insured{
        {QStringLiteral(":vstop"), date("DatVstopaZav")},
        {QStringLiteral(":izstop"), date("DatIzstopaZav")},
        {QStringLiteral(":znesek"), v("ZnesekObvPri")},
        {QStringLiteral(":zav"), key("ID_Zavarovanec")},
        {QStringLiteral(":leto"), v("LLLL")},
        {QStringLiteral(":del"), key("ID_Delodajalec")},
        {QStringLiteral(":plan"), v("OznakaPN")},
    };
    Transaction step(db);
    execSql(db,
            QStringLiteral("update VirPN2 \n"
                           "set DatVstopaZav = :vstop\n"
                           ", DatIzstopaZav = :izstop\n"
                           ", ZnesekObvPri = :znesek\n"
                           "where ID_Zavarovanec = :zav\n"
                           "and LLLL=:leto\n"
                           "and ID_Delodajalec = :del\n"
                           "and OznakaPN=:plan\n"
                           "and ( DatVstopaZav IS NOT :vstop\n"
                           "or ZnesekObvPri IS NOT :znesek\n"
                           "or DatIzstopaZav IS NOT :izstop)"),
            insured);
    step.commit();
}

// Reacts to a change in the edited rows. It refreshes the tax numbers and remembers the browsed
// row's employer and plan, and it copies group values when the employer or plan changes. When a
// key field changes or a row was picked from the list, it moves to the existing row with that key
// or prepares a new one; it always ends by refreshing the list.
void TDM022VirPN2::DSTVdhDataChange(Field *field)
{
    TFRM022DVirPn2 *form = FormaPN2();
    DataSet &t = TVirPN2;
    // Nothing happens without the entry form or an open table.
    if (!form || !t.active())
        return;
    // A null field stands for the whole record and matches no name, so for it the second block
    // runs only when the row was picked from the list.
    auto is = [field](const char *name) { return field && field->FieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    auto f = [&](const char *name) -> Field & { return t.fieldByName(QLatin1String(name)); };
    // The plan of the lookups: while a new row starts, the one last saved or browsed.
    const QString plan = form->NovZapis ? form->PlanZapomnjen : f("OznakaPN").value().toString();
    if (m_guard)
        return;
    // The lookups below change fields and move the table; those changes are not handled again.
    // The guard is released however the steps end.
    auto guard = [this] {
        m_guard = true;
        return qScopeGuard([this] { m_guard = false; });
    };

    form->OsveziDavSt();
    DataSet &rez = TVirPN2_rez;
    // For a saved row with an insured person that the group cursor finds by id, that row's
    // employer, truncated to a whole number, and its plan become the remembered ones.
    if (t.state() == DataSetState::Browse && !f("ID_Zavarovanec").isNull()) {
        if (!rez.active())
            rez.open();
        if (rez.locateKey(f("ID_VIRPN2").value())) {
            form->IzpZapomnjen = double(qint64(f("ID_Delodajalec").asFloat()));
            form->PlanZapomnjen = rez.fieldByName(QStringLiteral("OznakaPN")).value().toString();
        }
    }
    const QString leto = DelovnoLeto();
    if (!rez.active())
        rez.open();

    // The employer or the plan changed: the group's employer-level values.
    if (is("ID_Delodajalec") || is("OznakaPN")) {
        const auto release = guard();
        m_copyMode = true;
        // Looks for any row with the same employer, working year and plan; for a new row the plan
        // is the remembered one, not the edited field.
        if (rez.locate(QStringLiteral("ID_Delodajalec;LLLL;OznakaPN"), QVariantList{f("ID_Delodajalec").value(), leto, plan})) {
            form->IzpZapomnjen = rez.fieldByName(QStringLiteral("ID_Delodajalec")).asFloat();
            TVdhAfterInsert();
        } else {
            // No such group yet: its values start empty, the plan as chosen.
            rez.append();
            // The appended row only serves as an empty source for copying and is cancelled when
            // the block ends, so nothing is stored through the group cursor.
            const auto cancel = qScopeGuard([&rez] { rez.cancel(); });
            rez.fieldByName(QStringLiteral("ID_Delodajalec")).setValue(f("ID_Delodajalec").value());
            form->IzpZapomnjen = f("ID_Delodajalec").asFloat();
            // Keeps the chosen plan while the blank row's values are copied, and is reset on
            // leaving the block.
            m_keepPlan = true;
            const auto keep = qScopeGuard([this] { m_keepPlan = false; });
            TVdhAfterInsert();
        }
    }

    // The row's key changed, or a row was picked from the list: an existing row with this key
    // is the one to edit.
    if (is("OznakaPN") || is("ID_Zavarovanec") || is("ID_Delodajalec") || form->IzSeznama) {
        // The list flag is consumed here, so the next change does not repeat the jump.
        form->IzSeznama = false;
        const auto release = guard();
        m_copyMode = false;
        // The values are listed in the order of the field names given to locate below: year,
        // employer, insured person, plan.
        const QVariantList key{leto, f("ID_Delodajalec").value(), f("ID_Zavarovanec").value(), plan};
        if (rez.locate(QStringLiteral("LLLL;ID_Delodajalec;ID_Zavarovanec;OznakaPN"), key)) {
            const QVariant found = rez.fieldByName(QStringLiteral("ID_VIRPN2")).value();
            // When a row with this key exists, pending changes are discarded and the window edits
            // that row instead, so no second row per key is started.
            t.cancel();
            t.locateKey(found);
            t.edit();
        } else {
            // When an edited row gets another insured person, that person's values and the premium
            // are cleared instead of keeping the previous person's.
            if (t.state() == DataSetState::Edit && is("ID_Zavarovanec"))
                for (const char *name : {"ZnesekPremije", "ZnesekObvPri", "DatVstopaZav", "DatIzstopaZav"})
                    f(name).clear();
            // Another blank row that is cancelled at the end of the block; with m_copyMode off,
            // TVdhAfterInsert copies employer values only while the form still marks the row as
            // new.
            rez.append();
            const auto cancel = qScopeGuard([&rez] { rez.cancel(); });
            rez.fieldByName(QStringLiteral("ID_Zavarovanec")).setValue(f("ID_Zavarovanec").value());
            form->ZavZapomnjen = f("ID_Zavarovanec").asFloat();
            TVdhAfterInsert();
        }
    }
    // Called with false, whereas TVdhAfterPost passes true; it runs on every change that gets past
    // the guard.
    form->OsveziSeznamViri(false);
}

} // namespace kqz
