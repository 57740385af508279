/*
 * Builds the three capital-gains kind sheets (VIR5200, VIR5900, VIRIFI) and holds the replaceable
 * clock that the entry windows read. Each ListV* accessor starts from common(), overrides the
 * kind's tables, fields, labels and formats, fills its list columns from orderColumns plus its
 * own, and only then derives listSql from the finished sheet, so the SQL reflects the columns and
 * table names set above it. Each sheet is built once, on its accessor's first call, and handed out
 * by const reference. The formatting constants are shared by the grids, the list columns and the
 * quantity and value boxes.
 */
#include "U022V41.h"

namespace kqz {

namespace {
// A function-local static, so the clock exists before any caller uses it. An empty function, the
// initial state, means the system clock.
std::function<QDateTime()> &clockSource()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// Display formats shared by the grid, the list columns and the sheets' quantity and value
// settings: kQuantity4 and kValue4 carry four decimals, kMoney two and kWhole none.
const QString kQuantity4 = QStringLiteral("##,###,##0.0000");
const QString kMoney = QStringLiteral("#,###,###,##0.00");
const QString kValue4 = QStringLiteral("#,###,###,##0.0000");
const QString kWhole = QStringLiteral("#,###,###,##0");

// The list query on the kind's table under its own name, the payer POSEBE, the taxpayer FOSEBE
// and the code list under its own name, so that the criterion's lines fit it.
QStringList listSql(const CapitalSheet &s)
{
    // Each column is selected as "<expression> AS <field>". An empty expression reads the field
    // through the kind's table alias, so VRSTA becomes "vir41.VRSTA AS VRSTA", while NAZIV keeps
    // "POSEBE.P_OSEBA AS NAZIV".
    QStringList select;
    for (const KindColumn &c : s.listColumns)
        select << (c.expression.isEmpty() ? s.criterionYearTable + QLatin1Char('.') + c.field : c.expression) + QStringLiteral(" AS ") + c.field;
    // Returns three lines: SELECT, FROM and WHERE. For VIR5200 the FROM is "VIR41 vir41, POSEBE
    // POSEBE, POSEBE FOSEBE, VRVIRA VRVIRA". The WHERE joins the payer and the taxpayer to the
    // persons table under two aliases, and the code field to the code list key
    // ("vir41.ID_VrVira=VRVIRA.ID_VRVIRA"). It reads table, criterionYearTable, codeTable,
    // codeField, codeKeyColumn and listColumns, so all of them must be set before it runs.
    return {QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")),
            QStringLiteral("FROM %1 %2, POSEBE POSEBE, POSEBE FOSEBE, %3 %3").arg(s.table.toUpper(), s.criterionYearTable, s.codeTable),
            QStringLiteral("WHERE %1.ID_POSEBE=POSEBE.ID_POSEBE AND %1.ID_ZAVEZANEC=FOSEBE.ID_POSEBE AND %1.%2=%3.%4")
                .arg(s.criterionYearTable, s.codeField, s.codeTable, s.codeKeyColumn)};
}

// What the three kinds share before their own texts.
CapitalSheet common()
{
    // Starts from the KindSheet defaults and turns off what the capital kinds don't use. There is
    // no hidden date, no resident check, no duplicate rule, and no hint button (hintRow 0). The
    // list does not rebuild the entry grid first. The code of a saved row stays editable.
    CapitalSheet s;
    s.codeColumn = QStringLiteral("SIFRA");
    s.codeLabel = QStringLiteral("Vrsta kapitala");
    s.codeCaption = QStringLiteral("Vrsta kapitala");
    s.codeNameBox = QStringLiteral("EVrstaKapitala");
    s.editableCode = true;
    s.residence = false;          // the form's own residency group (PretDod or Rezident)
    s.hiddenDate = false;
    s.residentCheck = false;
    // The payer's rule refuses "00000000", and the "00000000" taxpayers are not offered at all.
    s.taxpayerRule = TaxpayerNumberRule::PayerRule;
    s.taxpayersWithoutZeros = true;
    s.duplicateOutcome = DuplicateOutcome::None;
    s.gridOrder = QStringLiteral("vd.Naziv");
    s.listForcesGrid = false;
    s.criterionCodeLabel = QStringLiteral("Vrsta kapitala");
    s.hintRow = 0;
    // Four-decimal quantities and two-decimal values by default. VIR5900 and VIRIFI replace the
    // quantity formats, and VIRIFI replaces the value formats too.
    s.quantityDisplay = kQuantity4;
    s.quantityEdit = QStringLiteral("#########0.0000");
    s.valueDisplay = kMoney;
    s.valueEdit = QStringLiteral("#########0.00");
    return s;
}

// The grid of the pair's rows, read through the aliases vir and vd. The value parameter is the
// display format of the two value columns (kMoney for VIR5200, kValue4 for VIRIFI); both
// quantities keep kQuantity4. Position 1 is VrsPos, which VIRIFI removes by index, so inserting a
// column before it would change what that removal drops.
QList<KindColumn> gridColumns(const QString &value)
{
    return {
        {QStringLiteral("Naziv"), QString(), 100, true, QStringLiteral("vd.Naziv")},
        {QStringLiteral("VrsPos"), QString(), 0, true, QStringLiteral("vir.VrsPos")},
        {QStringLiteral("Izdajatelj"), QString(), 0, true, QStringLiteral("vir.Izdajatelj")},
        {QStringLiteral("Dat_nab"), QStringLiteral("Dat. nab."), 0, true, QStringLiteral("vir.Dat_nab")},
        {QStringLiteral("Kol_nab"), QStringLiteral("Kol. nab."), 0, true, QStringLiteral("vir.Kol_nab"), kQuantity4},
        {QStringLiteral("Cena_nab"), QStringLiteral("Cena nab."), 100, true, QStringLiteral("vir.Cena_nab"), value},
        {QStringLiteral("Dat_prod"), QStringLiteral("Dat. prod."), 0, true, QStringLiteral("vir.Dat_prod")},
        {QStringLiteral("Kol_prod"), QStringLiteral("Kol. prod."), 0, true, QStringLiteral("vir.Kol_prod"), kQuantity4},
        {QStringLiteral("Cena_prod"), QStringLiteral("Cena prod."), 100, true, QStringLiteral("vir.Cena_prod"), value},
        {QStringLiteral("PretDod"), QStringLiteral("Rezidentstvo"), 64, true, QStringLiteral("vir.PretDod")},
    };
}

// The two order columns that head the lists: the payer's name, and the taxpayer's surname and
// name. Each title declares a sort order after its label, numbered 0 and 1, and each kind's
// VRSTAVIRA column adds order 2. The taxpayer's expression turns a missing part into an empty
// string, so a null surname or name doesn't blank the whole value.
QList<KindColumn> orderColumns(const QString &tablePrefix)
{
    Q_UNUSED(tablePrefix);
    return {
        {QStringLiteral("NAZIV"), QStringLiteral("Zavezanec za dajanje podatkov;NAZIV,IME,VRSTAVIRA;0"), 18, true, QStringLiteral("POSEBE.P_OSEBA")},
        {QStringLiteral("IME"), QStringLiteral("Davčni zavezanec;IME,NAZIV,VRSTAVIRA;1"), 20, true,
         QStringLiteral("COALESCE(FOSEBE.PRIIMEK, '') || ' ' || COALESCE(FOSEBE.P_OSEBA, '')")},
    };
}
} // namespace

// Calls the installed clock if one is set, otherwise returns the system's local time.
QDateTime TrenutniCas() { return clockSource() ? clockSource()() : QDateTime::currentDateTime(); }

// Passing an empty function returns TrenutniCas to the system clock.
void NastaviUro(std::function<QDateTime()> clock) { clockSource() = std::move(clock); }

// Built once, on the first call; the reference stays valid for the program's lifetime, and later
// calls return the same sheet.
const CapitalSheet &ListV41()
{
    static const CapitalSheet sheet = [] {
        CapitalSheet s = common();
        s.kind = QStringLiteral("VIR5200");
        s.file = QStringLiteral("VIR5200.DAT");
        s.table = QStringLiteral("vir41");
        s.keyField = QStringLiteral("ID_Vir41");
        s.codeTable = QStringLiteral("VRVIRA");
        s.codeField = QStringLiteral("ID_VrVira");
        s.codeKeyColumn = QStringLiteral("ID_VRVIRA");
        s.securityCaption = QStringLiteral("Vrsta vr. papirja - koda");
        s.issuerCaption = QStringLiteral("Naziv pravne osebe");
        // Field-to-label pairs for the VIR5200 columns, including the two cost columns.
        s.labels = {{QStringLiteral("Vrsta"), QStringLiteral("Vrsta vred. papirja")},
                    {QStringLiteral("Izdajatelj"), QStringLiteral("Naziv pravne osebe")},
                    {QStringLiteral("Dat_nab"), QStringLiteral("Datum pridobitve")},
                    {QStringLiteral("Kol_nab"), QStringLiteral("Količina ob pridobitvi")},
                    {QStringLiteral("Cena_nab"), QStringLiteral("Vrednost ob pridobitvi")},
                    {QStringLiteral("Dat_prod"), QStringLiteral("Datum odsvojitve")},
                    {QStringLiteral("Kol_prod"), QStringLiteral("Količina ob odsvojitvi")},
                    {QStringLiteral("Cena_prod"), QStringLiteral("Vrednost ob odsvojitvi")},
                    {QStringLiteral("Stroski_nab"), QStringLiteral("Stroški ob pridobitvi")},
                    {QStringLiteral("Stroski_prod"), QStringLiteral("Stroški ob odsvojitvi")}};
        // VIR5200's grid shows both values with two decimals.
        s.gridColumns = gridColumns(kMoney);
        // The order columns come first, so their sort titles (0 and 1) precede VRSTAVIRA's order
        // 2.
        s.listColumns = orderColumns(s.table);
        // The visible columns come first, then the hidden ones the list still selects (key, year,
        // person ids, code id and costs), so each row keeps them without showing them.
        // VRVIRA.NAZIV relies on listSql naming the code list by its own table name.
        s.listColumns += QList<KindColumn>{
            {QStringLiteral("VRSTAVIRA"), QStringLiteral("Vrsta kapitala;VRSTAVIRA,NAZIV,IME;2"), 20, true, QStringLiteral("VRVIRA.NAZIV")},
            {QStringLiteral("VRSTA"), QStringLiteral("Vrsta vr. papirja"), 12, true},
            {QStringLiteral("VrsPos"), QStringLiteral("Vrsta posla"), 10, true},
            {QStringLiteral("IZDAJATELJ"), QStringLiteral("Naziv izdajatelja"), 20, true},
            {QStringLiteral("Dat_nab"), QStringLiteral("Datum pridobitve"), 0, true},
            {QStringLiteral("Kol_nab"), QStringLiteral("Količina ob pridobitvi"), 0, true, QString(), kQuantity4},
            {QStringLiteral("Cena_nab"), QStringLiteral("Nabavna vrednost"), 0, true, QString(), kMoney},
            {QStringLiteral("Dat_prod"), QStringLiteral("Datum odsvojitve"), 0, true},
            {QStringLiteral("Kol_prod"), QStringLiteral("Količina odsvojitve"), 0, true, QString(), kQuantity4},
            {QStringLiteral("Cena_prod"), QStringLiteral("Vrednost ob odsvojitvi"), 0, true, QString(), kMoney},
            {QStringLiteral("PretDod"), QStringLiteral("Rezidentstvo"), 0, true},
            {QStringLiteral("ID_Vir41"), QString(), 0, false},
            {QStringLiteral("LL"), QString(), 0, false},
            {QStringLiteral("ID_POsebe"), QString(), 0, false},
            {QStringLiteral("ID_Zavezanec"), QString(), 0, false},
            {QStringLiteral("ID_VrVira"), QString(), 0, false},
            {QStringLiteral("Stroski_nab"), QString(), 0, false},
            {QStringLiteral("Stroski_prod"), QString(), 0, false},
        };
        // criterionYearTable is also the alias that listSql gives the kind's table, so every list
        // column without its own expression is read through it.
        s.criterionYearTable = QStringLiteral("vir41");
        s.criterionCodeTable = QStringLiteral("Vir41");
        s.criterionPayerTable = QStringLiteral("POSEBE");
        // Derived last among the list settings, since the columns, tables and code fields above
        // must already be final.
        s.listSql = listSql(s);
        // The list's delete runs by key directly on this table instead of through the list base's
        // delete.
        s.deleteTable = QStringLiteral("vir41");
        s.printTitle = QStringLiteral("Seznam podatkov za dobiček iz kapitala");
        s.criterionTable = QStringLiteral("XYZ.dat");
        s.criterionCodeColumn = QStringLiteral("ID_VrVira");
        s.entryCaption = QStringLiteral("FRM022D5200 - Vnos in pregled VIR5200.DAT - podatkov za dobiček iz kapitala ");
        s.listCaption = QStringLiteral("FRM022S5200 - Seznam VIR5200.DAT - podatkov za dobiček iz kapitala ");
        s.criterionCaption = QStringLiteral("FRM022K5200 - Kriterij VIR5200.DAT - podatkov za dobiček iz kapitala ");
        s.recordMenu = QStringLiteral("Vir5200");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov Vir5200.htm");
        // 660 by 600, against the family's default of 720 by 480.
        s.entrySize = QSize(660, 600);
        s.entryObjectName = QStringLiteral("FRM022DV41");
        s.listObjectName = QStringLiteral("FRM022SV41");
        s.criterionObjectName = QStringLiteral("FRM022Kv41");
        return s;
    }();
    return sheet;
}

const CapitalSheet &ListV5900()
{
    static const CapitalSheet sheet = [] {
        CapitalSheet s = common();
        s.kind = QStringLiteral("VIR5900");
        s.file = QStringLiteral("VIR5900.DAT");
        s.table = QStringLiteral("vir5900");
        s.keyField = QStringLiteral("ID_Vir5900");
        s.codeTable = QStringLiteral("VRSTA5900");
        s.codeField = QStringLiteral("ID_Vrsta5900");
        s.codeKeyColumn = QStringLiteral("ID_VRSTA5900");
        // Replaces the family's text with one naming the payer and the taxpayer. The same-number
        // step stays on because the text is not empty.
        s.sameNumberText = QStringLiteral("Davčna številka izplačevalca in zavezanca ne sme biti ista!");
        s.securityField = QStringLiteral("Oznaka");
        s.securityCaption = QStringLiteral("Vrsta disk. vr. papirja");
        s.securityHint = QStringLiteral("Vrsta vrednostnega papirja - koda");
        // No issuer and no acquisition value: both fields are emptied, which the sheet reads as
        // none. The disposal side records paid interest in Obresti_prod instead of a value.
        s.issuerField.clear();
        s.acquisitionValueField.clear();
        s.disposalValueField = QStringLiteral("Obresti_prod");
        s.disposalPanel = QStringLiteral("Odkup");
        s.disposalDateCaption = QStringLiteral("Datum odkupa");
        s.disposalValueCaption = QStringLiteral("Izplačane obresti");
        // No cost columns, no transaction type and no grid, so gridColumns stays empty. Residency
        // is held in Rezident rather than PretDod.
        s.costs = false;
        s.residenceField = QStringLiteral("Rezident");
        s.transactionType = false;
        s.grid = false;
        s.labels = {{QStringLiteral("Vrsta"), QStringLiteral("Oznaka")},
                    {QStringLiteral("Oznaka"), QStringLiteral("Oznaka vr. papirja")},
                    {QStringLiteral("Dat_nab"), QStringLiteral("Datum pridobitve")},
                    {QStringLiteral("Kol_nab"), QStringLiteral("Količina ob pridobitvi")},
                    {QStringLiteral("Dat_prod"), QStringLiteral("Datum odkupa")},
                    {QStringLiteral("Kol_prod"), QStringLiteral("Količina ob odkupu")},
                    {QStringLiteral("Obresti_prod"), QStringLiteral("Obresti ob odkupu")}};
        // Whole-number quantities, at most 10 characters in the box.
        s.quantityDisplay = kWhole;
        s.quantityEdit = QStringLiteral("#########0");
        s.quantityMaxLength = 10;
        s.listColumns = orderColumns(s.table);
        // Widens the taxpayer (IME) column from 20 to 35 characters. Index 1 counts within
        // orderColumns' two columns, so this must follow their assignment.
        s.listColumns[1].width = 35;
        // The list has no issuer, value or cost columns. VRSTA is selected but hidden, while the
        // security's code shows under OZNAKA, the sheet's securityField.
        s.listColumns += QList<KindColumn>{
            {QStringLiteral("VRSTAVIRA"), QStringLiteral("Vrsta kapitala;VRSTAVIRA,NAZIV,IME;2"), 35, true, QStringLiteral("VRSTA5900.NAZIV")},
            {QStringLiteral("OZNAKA"), QStringLiteral("Oznaka vr. papirja"), 0, true},
            {QStringLiteral("Dat_nab"), QStringLiteral("Datum pridobitve"), 0, true},
            {QStringLiteral("Kol_nab"), QStringLiteral("Količina ob pridobitvi"), 0, true, QString(), kWhole},
            {QStringLiteral("Dat_prod"), QStringLiteral("Datum odkupa"), 0, true},
            {QStringLiteral("Kol_prod"), QStringLiteral("Količina ob odkupu"), 0, true, QString(), kWhole},
            {QStringLiteral("oBRESTI_prod"), QStringLiteral("Obresti ob odkupu"), 0, true, QString(), kMoney},
            {QStringLiteral("REZIDENT"), QStringLiteral("Rezident"), 0, true},
            {QStringLiteral("VRSTA"), QString(), 0, false},
            {QStringLiteral("ID_Vir5900"), QString(), 0, false},
            {QStringLiteral("LL"), QString(), 0, false},
            {QStringLiteral("ID_POsebe"), QString(), 0, false},
            {QStringLiteral("ID_Zavezanec"), QString(), 0, false},
            {QStringLiteral("ID_Vrsta5900"), QString(), 0, false},
        };
        s.criterionYearTable = QStringLiteral("vir5900");
        s.criterionCodeTable = QStringLiteral("Vir5900");
        // Spelled Posebe here, where the other two kinds use POSEBE.
        s.criterionPayerTable = QStringLiteral("Posebe");
        // Built after the list columns and table names, like the other kinds; VRSTA5900.NAZIV
        // matches the code list's own name in the FROM.
        s.listSql = listSql(s);
        s.deleteTable = QStringLiteral("vir5900");
        // The list's printed title: the kind as the list window names it.
        s.printTitle = QStringLiteral("Seznam podatkov za obresti, dosežene ob odsvojitvi ali odkupu oziroma unovčitvi diskontiranega "
                                      "dolžniškega vrednostnega papirja");
        s.criterionTable = QStringLiteral("5900.dat");
        s.criterionCodeColumn = QStringLiteral("ID_Vrsta5900");
        s.entryCaption = QStringLiteral("FRM022D5900 - Vnos in pregled VIR5900.DAT - podatkov za obresti, dosežene ob odsvojitvi ali odkupu "
                                        "oziroma unovčitvi diskontiranega dolžniškega vrednostnega papirja");
        s.listCaption = QStringLiteral("FRM022S5900 - Seznam VIR5900.DAT - podatkov za obresti, dosežene ob odsvojitvi ali odkupu oziroma "
                                       "unovčitvi diskontiranega dolžniškega vrednostnega papirja");
        s.criterionCaption = QStringLiteral("FRM022K5900 - Kriterij VIR5900.DAT - podatkov za obresti, dosežene ob odsvojitvi ali odkupu "
                                            "oziroma unovčitvi diskontiranega dolžniškega vrednostnega papirja");
        s.recordMenu = QStringLiteral("Vir5900");
        // Only this kind sets a separate list record menu text.
        s.listRecordMenu = QStringLiteral("Vir 5900");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIR5900.htm");
        // 660 by 480, lower than the other two kinds' 600.
        s.entrySize = QSize(660, 480);
        s.entryObjectName = QStringLiteral("FRM022DV5900");
        s.listObjectName = QStringLiteral("FRM022SV5900");
        s.criterionObjectName = QStringLiteral("FRM022Kv5900");
        return s;
    }();
    return sheet;
}

const CapitalSheet &ListVIFI()
{
    static const CapitalSheet sheet = [] {
        CapitalSheet s = common();
        s.kind = QStringLiteral("VIRIFI");
        s.file = QStringLiteral("VIRIFI.DAT");
        s.table = QStringLiteral("virifi");
        s.keyField = QStringLiteral("ID_VirIFI");
        // Its own code list, VRSTAIFI, but the same code field and key column names as VIR5200.
        s.codeTable = QStringLiteral("VRSTAIFI");
        s.codeField = QStringLiteral("ID_VrVira");
        s.codeKeyColumn = QStringLiteral("ID_VRVIRA");
        s.securityCaption = QStringLiteral("ISIN koda, trg. koda IFI ");
        s.issuerCaption = QStringLiteral("Naziv IFI");
        // The form offers no residency group; PretDod is still selected as a hidden list column.
        s.residenceOffered = false;
        s.labels = {{QStringLiteral("Vrsta"), QStringLiteral("ISIN koda, trg. koda IFI")},
                    {QStringLiteral("Izdajatelj"), QStringLiteral("Naziv IFI")},
                    {QStringLiteral("Dat_nab"), QStringLiteral("Datum pridobitve")},
                    {QStringLiteral("Kol_nab"), QStringLiteral("Količina ob pridobitvi")},
                    {QStringLiteral("Cena_nab"), QStringLiteral("Nabavna vrednost")},
                    {QStringLiteral("Dat_prod"), QStringLiteral("Datum odsvojitve")},
                    {QStringLiteral("Kol_prod"), QStringLiteral("Količina ob odsvojitvi")},
                    {QStringLiteral("Cena_prod"), QStringLiteral("Vrednost ob odsvojitvi")},
                    {QStringLiteral("Stroski_nab"), QStringLiteral("Stroški ob pridobitvi")},
                    {QStringLiteral("Stroski_prod"), QStringLiteral("Stroški ob odsvojitvi")}};
        // Four-decimal values in the grid. Removing index 1 drops VrsPos and leaves nine columns.
        s.gridColumns = gridColumns(kValue4);
        s.gridColumns.removeAt(1); // no transaction type in the grid
        // Whole-number quantities up to 12 characters, and four-decimal values up to 15.
        s.quantityDisplay = QStringLiteral("###,###,###,##0");
        s.quantityEdit = QStringLiteral("###########0");
        s.quantityMaxLength = 12;
        s.valueDisplay = kValue4;
        s.valueEdit = QStringLiteral("#########0.0000");
        s.valueMaxLength = 15;
        // The key ID_VirIFI heads the list as a visible column, so the two order columns follow at
        // positions 1 and 2.
        s.listColumns = {{QStringLiteral("ID_VirIFI"), QStringLiteral("ID_VirIFI"), 0, true}};
        s.listColumns += orderColumns(s.table);
        s.listColumns += QList<KindColumn>{
            {QStringLiteral("VRSTAVIRA"), QStringLiteral("Vrsta kapitala;VRSTAVIRA,NAZIV,IME;2"), 20, true, QStringLiteral("VRSTAIFI.NAZIV")},
            {QStringLiteral("VrsPos"), QStringLiteral("Vrsta posla"), 0, true},
            {QStringLiteral("VRSTA"), QStringLiteral("Vrsta vr. papirja"), 0, true},
            {QStringLiteral("IZDAJATELJ"), QStringLiteral("Naziv IFI"), 40, true},
            {QStringLiteral("Dat_nab"), QStringLiteral("Datum pridobitve"), 0, true},
            {QStringLiteral("Kol_nab"), QStringLiteral("Količina ob pridobitvi"), 0, true, QString(), QStringLiteral("###,###,###,##0")},
            {QStringLiteral("Cena_nab"), QStringLiteral("Nabavna vrednost"), 0, true, QString(), kValue4},
            {QStringLiteral("Dat_prod"), QStringLiteral("Datum odsvojitve"), 0, true},
            {QStringLiteral("Kol_prod"), QStringLiteral("Količina odsvojitve"), 0, true, QString(), QStringLiteral("###,###,###,##0")},
            {QStringLiteral("Cena_prod"), QStringLiteral("Vrednost ob odsvojitvi"), 0, true, QString(), kValue4},
            {QStringLiteral("LL"), QString(), 0, false},
            {QStringLiteral("ID_POsebe"), QString(), 0, false},
            {QStringLiteral("ID_Zavezanec"), QString(), 0, false},
            {QStringLiteral("ID_VrVira"), QString(), 0, false},
            {QStringLiteral("Stroski_nab"), QString(), 0, false},
            {QStringLiteral("Stroski_prod"), QString(), 0, false},
            {QStringLiteral("PretDod"), QString(), 0, false},
        };
        s.criterionYearTable = QStringLiteral("virifi");
        s.criterionCodeTable = QStringLiteral("Virifi");
        s.criterionPayerTable = QStringLiteral("POSEBE");
        // Derived after all list columns and table names are set. The code list appears as
        // VRSTAIFI in the FROM, matching the VRSTAIFI.NAZIV expression.
        s.listSql = listSql(s);
        s.deleteTable = QStringLiteral("virifi");
        s.printTitle = QStringLiteral("Seznam podatkov o davku od dobička od odsvojitve izvedenih finančnih instrumentov");
        s.criterionTable = QStringLiteral("XYZ1.dat");
        s.criterionCodeColumn = QStringLiteral("ID_VrVira");
        s.entryCaption = QStringLiteral("FRM022DIFI - Vnos in pregled VIRIFI.DAT - podatkov o davku od dobička od odsvojitve izvedenih "
                                        "finančnih instrumentov");
        s.listCaption = QStringLiteral("FRM022SIFI - Seznam VIRIFI.DAT - podatkov o davku od dobička od odsvojitve izvedenih finančnih "
                                       "instrumentov");
        s.criterionCaption = QStringLiteral("FRM022KIFI - Kriterij VIRIFI.DAT - podatkov o davku od dobička od odsvojitve izvedenih "
                                            "finančnih instrumentov");
        s.recordMenu = QStringLiteral("VirIFI");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIRIFI.htm");
        s.entrySize = QSize(660, 600);
        s.entryObjectName = QStringLiteral("FRM022DVIFI");
        s.listObjectName = QStringLiteral("FRM022SVIFI");
        s.criterionObjectName = QStringLiteral("FRM022KvIFI");
        return s;
    }();
    return sheet;
}

} // namespace kqz
