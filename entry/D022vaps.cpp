/*
 * Builds, on first call, the KindSheet for VIRAPS.DAT and returns it by reference. The sheet
 * covers the VirAps table with kinds from VRSTAAPS, and two whole-unit amounts: the income and the
 * income-tax advance. The advance is made by copying the finished income amount and changing a few
 * members. The list starts from TriVrstniRedi, gets more columns appended, and then one column is
 * changed by index. Residence is off, and rows are compared only on the kind.
 */
#include "D022vaps.h"

#include "U022ViriStolpci.h"
#include "UKVaps.h"

namespace kqz {

const KindSheet &ListVaps()
{
    using namespace stolpci;
    // Runs once, under C++'s thread-safe static initialization.
    static const KindSheet sheet = [] {
        // Whole units: no decimals shown, no integer-digit rule.
        const QString whole = QStringLiteral("###,###,###,##0");
        KindSheet s;
        s.file = QStringLiteral("VIRAPS.DAT");
        s.entryName = QStringLiteral("FRM022DVaps");
        s.listName = QStringLiteral("FRM022SVaps");
        s.criterionName = QStringLiteral("FRM022Kvaps");
        s.dataName = QStringLiteral("DM022vaps");
        s.criterionDataName = QStringLiteral("DM022Kvaps");
        s.table = QStringLiteral("VirAps");
        s.keyField = QStringLiteral("ID_VirAps");
        s.yearLabel = QString();
        s.codeTable = QStringLiteral("VRSTAAPS");
        s.codeField = QStringLiteral("ID_VrstaAps");
        s.codeKeyColumn = QStringLiteral("ID_VRSTAAPS");
        s.codeNameBox = QStringLiteral("EOprostitev");
        s.editableCode = true;
        // Dohodek(true) is the base, then the integer-digit rule is dropped, so maxLength 11 is
        // the only bound set here on the entry's length.
        KindAmount znesek = Dohodek(true);
        znesek.integerDigits = 0;
        znesek.displayFormat = whole;
        znesek.editFormat = QStringLiteral("###########0");
        znesek.maxLength = 11;
        // A copy taken after znesek's changes, so the advance inherits integerDigits 0, both
        // formats and maxLength 11. Only field, label, control, caption and tag are replaced, and
        // exitClearsErrors is added. A change to znesek below this line would not reach the
        // advance.
        KindAmount akontacija = znesek;
        akontacija.field = QStringLiteral("AkontacijaRS");
        akontacija.label = QStringLiteral("Akontacija dohodnine");
        akontacija.control = QStringLiteral("DBEdit3");
        akontacija.caption = QStringLiteral("Akontacija doh.");
        akontacija.tag = 0;
        akontacija.exitClearsErrors = true;
        s.amounts = {znesek, akontacija};
        s.residence = false;
        s.hiddenDate = false;
        s.sameNumberText.clear();
        s.residentCheck = false;
        s.taxpayersWithoutZeros = true;
        s.KontrolaZapisa = UKVaps::KontrolaZapisa;
        // Residence is off, so the duplicate check names only the kind column, not REZIDENT.
        s.duplicateColumns = {QStringLiteral("ID_VrstaAPS")};
        s.gridColumns = {Mreza(QStringLiteral("vd.sifra"), QStringLiteral("Sifra"), QStringLiteral("Vrsta")),
                         Mreza(QStringLiteral("vir.Id_VirAps"), QStringLiteral("Id_VirAps"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Znesek"), QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 80, true, whole),
                         Mreza(QStringLiteral("vir.AkontacijaRS"), QStringLiteral("AkontacijaRS"), QStringLiteral("Akontacija doh."), 80, true, whole)};
        // Sifra is the alias given to vd.sifra in the first grid column.
        s.gridOrder = QStringLiteral("Sifra");
        s.listColumns = TriVrstniRedi(18, 20, QStringLiteral("vd.sifra"));
        s.listColumns << Skrit(QStringLiteral("Naziv")) << DavIz() << Skrit(QStringLiteral("ID_VirAps")) << Skrit(QStringLiteral("LL"))
                      << Skrit(QStringLiteral("ID_POsebe")) << Skrit(QStringLiteral("ID_Zavezanec")) << Skrit(QStringLiteral("ID_VrstaAps")) << DavZa()
                      << Znesek(QStringLiteral("Znesek"), QStringLiteral("Dohodek"), whole)
                      << Znesek(QStringLiteral("AkontacijaRS"), QStringLiteral("Akontacija"), whole);
        // Index 3 counts from the start of the whole list, including what TriVrstniRedi returned.
        // If that call yields three columns, this is the appended hidden Naziv column, which gets
        // vd.Naziv as its expression. Changing TriVrstniRedi or the append order shifts which
        // column this edits.
        s.listColumns[3].expression = QStringLiteral("vd.Naziv");
        // The list base's delete: the entry window opens the row for deletion.
        s.deleteTable.clear();
        s.printTitle = QStringLiteral("Seznam podatkov o dohodkih, izplačanih agrarnim in pašnim skupnostim");
        s.criterionTable = QStringLiteral("ooasp.dat");
        // The criterion filters by the kind column Id_VrstaAps of ooasp.dat.
        s.criterionCodeColumn = QStringLiteral("Id_VrstaAps");
        s.entryCaption = QStringLiteral("FRM022Daps - Vnos in pregled VIRAPS.DAT - podatkov o dohodkih, izplačanih agrarnim in pašnim skupnostim");
        s.listCaption = QStringLiteral("FRM022Saps - Seznam VIRAPS.DAT - podatkov o dohodkih, izplačanih agrarnim in pašnim skupnostim");
        s.criterionCaption = QStringLiteral("FRM022Kaps - Kriterij VIRAPS.DAT - podatkov o dohodkih, izplačanih agrarnim in pašnim skupnostim");
        s.recordMenu = QStringLiteral("VirAps");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\vnos podatkov za VIRAPS.htm");
        s.entrySize = QSize(640, 480);
        s.hintRow = 0;
        return s;
    }();
    return sheet;
}

} // namespace kqz
