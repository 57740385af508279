/*
 * Defines the two persons-register sheets, each built once on its first call and then kept in a
 * function-local static. The payers' sheet selects PF 'P' rows together with their tax office
 * through a left join, and it turns the office on. The taxpayers' sheet selects PF 'Z' rows,
 * requires a surname and sets a hint row. Each sheet binds that register's own tax-number check,
 * duplicate test and lookup in TPoseba, and it lists the entry window's edits in form order.
 */
#include "U022Osebe.h"

#include "F022DOsebe.h"
#include "UPoseba.h"
#include "Uhelp.h"

namespace kqz {

const PersonSheet &ListIzp()
{
    // A function-local static is initialised once, on the first call, and every caller then shares
    // the same object.
    static const PersonSheet sheet = [] {
        PersonSheet s;
        s.pf = QStringLiteral("P");
        s.dataName = QStringLiteral("DM022Izp");
        // A payer without a tax office stays in the list.
        s.listSql = QStringList{QStringLiteral("select POsebe.ID_POsebe"),
                                QStringLiteral(", POsebe.P_Oseba"),
                                QStringLiteral(", POsebe.Sedez"),
                                QStringLiteral(", POsebe.DavSt"),
                                QStringLiteral(", POsebe.MatSt"),
                                QStringLiteral(", POsebe.PF"),
                                QStringLiteral(", Davcna.Naziv"),
                                QStringLiteral("from posebe left join davcna on POsebe.ID_Davcna=Davcna.ID_Davcna"),
                                QStringLiteral("where POsebe.PF = 'P'")};
        // A label with two semicolons declares a sort order: display text, sort columns, then the
        // order's number. For example, the first label shows Naziv and sorts by P_Oseba then Sedez
        // as order 0. Labels without semicolons are plain captions.
        s.listLabels = {{QStringLiteral("P_Oseba"), QStringLiteral("Naziv;P_Oseba,Sedez;0")},
                        {QStringLiteral("Sedez"), QStringLiteral("Naslov;Sedez,P_Oseba;1")},
                        {QStringLiteral("DavSt"), QStringLiteral("Davčna št.")},
                        {QStringLiteral("MatSt"), QStringLiteral("Matična št.")},
                        {QStringLiteral("Naziv"), QStringLiteral("Davčni urad")}};
        s.nameLabel = QStringLiteral("Naziv");
        // Only the payers' sheet turns this on; the taxpayers' sheet leaves it false.
        s.taxOffice = true;
        // These are pointers to TPoseba members, called on a TPoseba object by whoever holds the
        // sheet.
        s.checkTaxNumber = &TPoseba::PreveriDavStIzp;
        s.taxNumberTaken = &TPoseba::IzpDavStObstaja;
        s.findByTaxNumber = &TPoseba::PoisciIzp;
        s.entryName = QStringLiteral("FRM022DIzp");
        s.listName = QStringLiteral("FRM022SIzp");
        s.entryCaption = QStringLiteral("FRM022DIzp - Vnos zavezancev za dajanje podatkov");
        s.listCaption = QStringLiteral("FRM022SIzp - Pregled zavezancev za dajanje podatkov");
        s.keyField = QStringLiteral("ID_POsebe");
        s.recordMenu = QStringLiteral("Zavezanec za dajanje podatkov");
        s.entryHelp = &THelpRec::IzplacevalciVnos;
        // A pointer to a THelpRec member; the list window reads its topic as HelpRec.*listHelp.
        s.listHelp = &THelpRec::Izplacevalci;
        s.printTitle = QStringLiteral("Seznam zavezancev za dajanje podatkov");
        // Each entry gives the edit and label object names, the caption with its & shortcut, the
        // column, the maximum length and the window member that receives the edit. For example,
        // the tax number takes at most 8 characters and the registration number 7.
        s.edits = {{"DBENaziv", "LNaziv", QStringLiteral("&Naziv"), QStringLiteral("P_Oseba"), 35, &TFRM022DOsebe::DBENaziv},
                   {"DBESedez", "LSedez", QStringLiteral("N&aslov"), QStringLiteral("Sedez"), 35, &TFRM022DOsebe::DBESedez},
                   {"DBEDavSt", "LDavSt", QStringLiteral("&Davčna številka"), QStringLiteral("DavSt"), 8, &TFRM022DOsebe::DBEDavSt},
                   {"DBEMatSt", "LMatSt", QStringLiteral("&Matična številka"), QStringLiteral("MatSt"), 7, &TFRM022DOsebe::DBEMatSt}};
        return s;
    }();
    return sheet;
}

const PersonSheet &ListZav()
{
    static const PersonSheet sheet = [] {
        PersonSheet s;
        s.pf = QStringLiteral("Z");
        s.dataName = QStringLiteral("DM022Zav");
        // There is no join here, so the taxpayers' list has no Davcna.Naziv column, and nameLabel
        // shows P_Oseba as Ime.
        s.listSql = QStringList{QStringLiteral("select id_Posebe, P_oseba, priimek, Sedez, DavSt, PF"), QStringLiteral("from Posebe"),
                                QStringLiteral("where pf = 'Z'")};
        // Three sort orders, numbered 0 to 2: by surname, by first name and by address. DavSt is
        // only shown.
        s.listLabels = {{QStringLiteral("Priimek"), QStringLiteral("Priimek;priimek,P_oseba,Sedez, DavSt;0")},
                        {QStringLiteral("P_Oseba"), QStringLiteral("Ime;P_Oseba,Sedez, DavSt;1")},
                        {QStringLiteral("Sedez"), QStringLiteral("Naslov;Sedez,P_Oseba,DavSt;2")},
                        {QStringLiteral("DavSt"), QStringLiteral("Davčna št.")}};
        s.nameLabel = QStringLiteral("Ime");
        // The entry window asks for the surname.
        s.requiredColumns = {QStringLiteral("Priimek")};
        s.checkTaxNumber = &TPoseba::PreveriDavStZav;
        s.taxNumberTaken = &TPoseba::ZavDavStObstaja;
        // The many non-residents without a number are not looked up.
        s.findByTaxNumber = &TPoseba::PoisciZav;
        s.entryName = QStringLiteral("FRM022DZav");
        s.listName = QStringLiteral("FRM022SZav");
        s.entryCaption = QStringLiteral("FRM022DZav - Vnos zavezancev/zavarovancev");
        s.listCaption = QStringLiteral("FRM022SZav - Pregled zavezancev/zavarovancev");
        s.keyField = QStringLiteral("ID_Posebe");
        s.recordMenu = QStringLiteral("Zavezanec");
        s.entryHelp = &THelpRec::Zavezanci;
        // Entry and list share one help topic here, while the payers have a separate entry topic.
        s.listHelp = &THelpRec::Zavezanci;
        s.printTitle = QStringLiteral("Seznam zavezancev");
        // The surname comes first and is limited to 20 characters. The payers' sheet has no
        // surname edit and names its name edit DBENaziv instead of DBEIme.
        s.edits = {{"DBEPriimek", "LPriimek", QStringLiteral("&Priimek"), QStringLiteral("Priimek"), 20, &TFRM022DOsebe::DBEPriimek},
                   {"DBEIme", "LIme", QStringLiteral("&Ime"), QStringLiteral("P_Oseba"), 35, &TFRM022DOsebe::DBEIme},
                   {"DBESedez", "LSedez", QStringLiteral("N&aslov"), QStringLiteral("Sedez"), 35, &TFRM022DOsebe::DBESedez},
                   {"DBEDavSt", "LDavSt", QStringLiteral("&Davčna številka"), QStringLiteral("DavSt"), 8, &TFRM022DOsebe::DBEDavSt}};
        // Only this sheet sets a hint row; the payers' sheet leaves it empty, meaning no hint
        // button.
        s.hintRow = QStringLiteral("7");
        return s;
    }();
    return sheet;
}

} // namespace kqz
