/*
 * Checks the main menu of TFRM022XMni against a design table, then runs every command in it.
 * kDesigned lists each designed entry by path, with whether it is shown, its handler and its
 * command in words; helpers render MainMenuTable() in the same words and paths so the two compare
 * row by row, and gather the paths a user can reach in the design and in the built menu bar. One
 * Program, made in initTestCase and destroyed in cleanupTestCase, starts the modules, data and
 * windows. The walk triggers each action through WalkDialogs, which shows, pictures, presses F1 on
 * and closes each modal window, and checks the window opened first, its help page and that no
 * error or warning appeared.
 */
#include "BeriReg.h"
#include "F000Dxxx.h"
#include "F000Kxxx.h"
#include "F000Sxxx.h"
#include "F022Dir.h"
#include "F022KPrp.h"
#include "F022KVerzija.h"
#include "F022Napake.h"
#include "R022SAsc.h"
#include "F022ULMO.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "F022XVzt.h"
#include "Morvik2013.h"
#include "U022Meni.h"
#include "U022Vrste.h"
#include "UfrmUmik.h"
#include "Uhelp.h"
#include "help.h"
#include "menutools.h"
#include "paths.h"
#include "registry.h"
#include "testenv.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

using namespace kqz;

namespace {

// The main menu entry by entry, in the words of its design: path, shown as shipped, handler,
// command. Separator lines are left out.
struct DesignedEntry {
    // Captions from the top menu down, joined by " » " exactly as tablePaths joins them.
    const char *path;
    // "yes", "no" or "no, disabled", the three forms tableAsDesigned derives from a MenuEntry.
    const char *shown;
    // The handler name, "-" for none, or "action APomoc" for the help action.
    const char *handler;
    // The command in the exact words commandWords produces for the same entry.
    const char *command;
};

// clang-format off
const DesignedEntry kDesigned[] = {
    {"Podatki dohodnine", "yes", "-", "submenu, below"},
    {"Evidence", "yes", "-", "submenu, below"},
    {"Nastavitve", "no", "-", "submenu, below"},
    {"Orodja", "no", "-", "submenu, below"},
    {"Pomoč", "yes", "-", "submenu, below"},
    {"Podatki dohodnine » Vnos podatkov", "yes", "-", "submenu, below"},
    {"Podatki dohodnine » Pregledi podatkov", "yes", "-", "submenu, below"},
    {"Podatki dohodnine » Izpis podatkov", "no", "-", "submenu, below"},
    {"Podatki dohodnine » Dostava podatkov na ULMO", "yes", "-", "submenu, below"},
    {"Podatki dohodnine » Test dostave VIR*.DAT", "no", "-", "submenu, below"},
    {"Podatki dohodnine » Uvoz podatkov", "no", "-", "no action (no handler)"},
    {"Podatki dohodnine » Umik podatkov", "yes", "UmikpodatkovClick", "withdrawal wizard"},
    {"Podatki dohodnine » Izhod", "yes", "Izhod1Click", "exit"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIR.DAT - podatkov o izplačanih dohodkih", "no", "Vnospodatkovvserazenvir411Click", "entry, VIR.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRPOVP.DAT - podatkov o izplačanih dohodkih, ki se povprečijo", "no", "VNospovprecijo1Click", "entry, VIRPOVP.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIR5200.DAT - podatkov za dobiček iz kapitala", "no", "Vnospodatkov2Click", "entry, VIR5200.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIR5900.DAT podatkov za obresti, dosežene ob odsvojitvi ali odkupu oziroma unovčitvi diskontiranega dolžniškega vrednostnega papirja", "yes", "VnosVIR5900DATpodatkovzaobrestidoseeneobodsvojitvialiodkupuoziromaunovitvidiskontiranegadolnikegavrednostnegapapirja1Click", "entry, VIR5900.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIROPR.DAT - podatkov o dohodkih, ki so oproščeni plačila dohodnine", "yes", "VnosVIROPRDATpodatkovodohodkihkisopo20lenuZdoh1oproeniplailadohodnine1Click", "entry, VIROPR.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRAPS.DAT - podatkov o dohodkih, izplačanih agrarnim in pašnim skupnostim", "no", "Vnospodatkovkisopo20100in101lenuZdoh1oproeniplailadohodnine1Click", "entry, VIRAPS.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRVDC.DAT - podatkov o medletnem uveljavljanju olajšave za vzdrževane družinske člane", "yes", "Vnospodatkovdohodninezakatereezaleto2005veljajodolobezakonaospremembahindopolnitvahzakonaodohodnini1Click", "entry, VIRVDC.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIROBR.DAT - podatkov o  obrestih doseženih na denarne depozite pri bankah in hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji", "yes", "VnosVIROBRDATpodatkovoobrestihdoseenenadenarnedepozitepribankahinhranilnicahustanovljenihvskladuspredpisivSloveniji1Click", "entry, VIROBR.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRODIV.DAT - podatkov o obrestih in dividendah razen obresti na denarne depozite pri bankah in hranilnicah", "yes", "VnosVIRODIVDATpodatkovoobrestihindividendahrazenobrestinadenarnedepozitepribankahinhranilnicah1Click", "entry, VIRODIV.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRPON.DAT - podatkov o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize", "yes", "VnosPONClick", "entry, VIRPON.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRPN2.DAT - podatkov o vplačanih premijah PDPZ delodajalca za zaposlene", "yes", "VnospodatkovovplaanihpremijahPDPZdelodajalcazazaposlene1Click", "entry, VIRPN2.DAT, year rule"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRINVA.DAT - podatkov o invalidih s 100% telesno okvaro", "no", "VnosVIRINVCDATClick", "entry, VIRINVA.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRIFI.DAT - podatkov o davku od dobička od odsvojitve izvedenih finančnih instrumentov", "no", "VnosVIRIFIClick", "entry, VIRIFI.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIR6600.DAT - podatkov o dohodkih, ki se vštevajo v letno davčno osnovo, od katerih se akontacija dohodnine izračuna na podlagi napovedi zavezanca", "yes", "VnosVIR6600Click", "entry, VIR6600.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIROPRKM.DAT - podatkov o drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti, ki so oproščeni plačila dohodnine", "no", "VnosVIROPRKM1Click", "entry, VIROPRKM.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRSUB.DAT - podatkov o izplačanih drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti, ki se vštevajo v davčno osnovo", "yes", "VnosVIRSUB1Click", "entry, VIRSUB.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRSKUPKM - podatkov o članih agrarnih skupnosti, skupnih pašnikov in planin, katerim so se izplačali  drugih dohodkih iz 70. člena zakona o dohodnini", "yes", "VnosVIRSKUPKMpodatkovolanihagrarnihskupnostiskupnihpanikovinplaninkaterimsoseizplaalidrugihdohodkihiz70lenazakonaodohodnini1Click", "entry, VIRSKUPKM.DAT"},
    {"Podatki dohodnine » Vnos podatkov » Vnos VIRUMIK.DAT - umik podatkov dohodnine", "no", "VnosVIRUMIKDATClick", "no action"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIR.DAT - podatkov o izplačanih dohodkih", "no", "Pregledvsehvirovdohodniverazenvira411Click", "review, VIR.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRPOVP.DAT - podatkov o izplačanih dohodkih, ki se povprečijo", "no", "Pregeldpovprecijo1Click", "review, VIRPOVP.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIR5200.DAT - podatkov za dobiček iz kapitala", "no", "Pregledpodatkovvira411Click", "review, VIR5200.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIR5900.DAT podatkov za obresti, dosežene ob odsvojitvi ali odkupu oziroma unovčitvi diskontiranega dolžniškega vrednostnega papirja", "yes", "PregledVIR5900DATpodatkovzaobrestidoseeneobodsvojitvialiodkupuoziromaunovitvidiskontiranegadolnikegavrednostnegapapirja1Click", "review, VIR5900.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIROPR.DAT - podatkov o dohodkih, ki so oproščeni plačila dohodnine", "yes", "PregledVIROPRDATpodatkovodohodkihkisopo20lenuZdoh1oproeniplailadohodnine1Click", "review, VIROPR.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRAPS.DAT - podatkov o dohodkih, izplačanih agrarnim in pašnim skupnostim", "no", "Pregledpodatkovkisopo20100in101lenuZdoh1oproeniplailadohodnine1Click", "review, VIRAPS.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRVDC.DAT - podatkov o medletnem uveljavljanju olajšave za vzdrževane družinske člane", "yes", "Pregledpodatkovzakatereezaleto2005veljajodolobezakonaospremembahindopolnitvahzakonaodohodnini1Click", "review, VIRVDC.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIROBR.DAT - podatkov o  obrestih doseženih na denarne depozite pri bankah in hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji", "yes", "VnosVIROBRDATpodatkovoobrestihdoseenenadenarnedepozitepribankahinhranilnicahustanovljenihvskladuspredpisivSloveniji2Click", "review, VIROBR.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRODIV.DAT - podatkov o obrestih in dividendah razen obresti na denarne depozite pri bankah in hranilnicah", "yes", "PregledVIRODIVDATpodatkovoobrestihindividendahrazenobrestinadenarnedepozitepribankahinhranilnicah1Click", "review, VIRODIV.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRPON.DAT - podatkov o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize", "yes", "PregledVIRPONDATClick", "review, VIRPON.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRPN2.DAT - podatkov o vplačanih premijah PDPZ  delodajalca za zaposlene", "yes", "PregledpodatkovovplaanihpremijahPDPZ1Click", "review, VIRPN2.DAT, year rule"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRINVA.DAT - podatkov o invalidih s 100% telesno okvaro", "no", "PregledVIRINVDATClick", "review, VIRINVA.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRIFI.DAT - podatkov o davku od dobička od odsvojitve izvedenih finančnih instrumentov", "no", "PregledVIRIFIClick", "review, VIRIFI.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIR6600.DAT - podatkov o dohodkih, ki se vštevajo v letno davčno osnovo, od katerih se akontacija dohodnine izračuna na podlagi napovedi zavezanca", "yes", "PregledVIR6600Click", "review, VIR6600.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIROPRKM.DAT - podatkov o drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti, ki so oproščeni plačila dohodnine", "no", "PregledVIROPRKM1Click", "review, VIROPRKM.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRSUB.DAT - podatkov o izplačanih drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti, ki se vštevajo v davčno osnovo", "yes", "PregledVIRSUBDAT1Click", "review, VIRSUB.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRSKUPKM - podatkov o članih agrarnih skupnosti, skupnih pašnikov in planin, katerim so se izplačali  drugih dohodkih iz 70. člena zakona o dohodnini", "yes", "PregledVIRSKUPKMpodatkovolanihagrarnihskupnostiskupnihpanikovinplaninkaterimsoseizplaalidrugihdohodkihiz70lenazakonaodohodnini1Click", "review, VIRSKUPKM.DAT"},
    {"Podatki dohodnine » Pregledi podatkov » Pregled VIRUMIK.DAT - umik podatkov dohodnine", "no", "PregledVIRUMIKDATClick", "no action"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIR.DAT - podatkov vseh vrst dohodkov - za zavezance", "yes", "Izpispodatkovvirovdohodninezazavezance1Click", "print, VIR.DAT criterion; report TRPT022SKar, then TRPT022SKarS when no taxpayer is chosen; hides tax office; taxpayer criterion shown; hides cbSumarni"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIRPOVP.DAT - podatkov o izplačanih dohodkih, ki se povprečijo - za zavezance", "yes", "Izpispodatkovkisepovpreijozazavezance1Click", "print, VIRPOVP.DAT criterion; report TRPT022SPovO, then TRPT022SPovS when no taxpayer is chosen; hides tax office; taxpayer criterion shown"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIROPR.DAT - podatkov o dohodkih, ki so oproščeni plačila dohodnine", "yes", "IzpisVIROPRDATpodatkovodohodkihkisopo20lenuZdoh1oproeniplailadohodnine1Click", "print, VIROPR.DAT criterion; report TRPT022SVoprO"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIROBR.DAT - podatkov o  obrestih doseženih na denarne depozite pri bankah in hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji - za zavezance", "yes", "Izpispodatkovzakatereezaleto2005veljajodolobezakonaospremembahindopolnitvahzakonaodohodninizazavezance1Click", "print, VIROBR.DAT criterion; report TRPT022SVobrO"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIRPON.DAT - podatkov o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize", "yes", "IzpisVIRPON1Click", "print, VIRPON.DAT criterion; report TRPT022SPon; hides tax office; taxpayer criterion shown"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIRODIV.DAT - podatkov o obrestih in dividendah razen obresti na denarne depozite pri bankah in hranilnicah - za zavezance", "no, disabled", "IzpisVIRODIVDATpodatkovoobrestihindividendahrazenobrestinadenarnedepozitepribankahinhranilnicahzazavezance1Click", "print, VIRODIV.DAT criterion, help topic left unchanged; report TRPT022SVodivO"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIRPN2.DAT - podatkov o vplačanih premijah PDPZ  delodajalca za zaposlene", "no, disabled", "-", "no action (no handler)"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIRPN2.DAT - podatkov o vplačanih premijah PDPZ delodajalca za zaposlene - za zavezance", "yes", "IzpispodatkovovplaanihpremijahPDZzazaposleneskupaj1Click", "print, VIRPN2.DAT criterion, year rule; report TRPT022SPdz1"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIR.DAT - podatkov vseh vrst dohodkov - za zavezance za dajanje podatkov (sumarni)", "yes", "IzpisVIRDATIzplacevalciClick", "print, VIR.DAT criterion; report TRPT022SKarS; hides tax office; taxpayer criterion hidden; hides cbSumarni"},
    {"Podatki dohodnine » Izpis podatkov » Izpis VIRPOVP.DAT - podatkov o izplačanih dohodkih, ki se povprečijo - za zavezance za dajanje podatkov (sumarni)", "yes", "IzpisVIRPOVPDATIzplacevalciClick", "print, VIRPOVP.DAT criterion; report TRPT022SPovS; hides tax office; taxpayer criterion hidden"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIR.DAT - podatkov o izplačanih dohodkih", "no", "DostavaVirDatClick", "delivery, VIR.DAT, code 0, general topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRPOVP.DAT - podatkov o izplačanih dohodkih, ki se povprečijo", "no", "DostavaVirPovpClick", "delivery, VIRPOVP.DAT, code 1, general topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIR5200.DAT - podatkov za dobiček iz kapitala", "no", "DostavaVir41Click", "delivery, VIR5200.DAT, code 3, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIR5900.DAT podatkov za obresti, dosežene ob odsvojitvi ali odkupu oziroma unovčitvi diskontiranega dolžniškega vrednostnega papirja", "yes", "DostavaVir5900Click", "delivery, VIR5900.DAT, code 10, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIROPR.DAT - podatkov o dohodkih, ki so oproščeni plačila dohodnine", "yes", "DostavaVirOprClick", "delivery, VIROPR.DAT, code 2, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRAPS.DAT - podatkov o dohodkih, izplačanih agrarnim in pašnim skupnostim", "no", "DostavaVirApsClick", "delivery, VIRAPS.DAT, code 6, general topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRVDC.DAT - podatkov o medletnem uveljavljanju olajšave za vzdrževane družinske člane", "yes", "DostavaVirVdcClick", "delivery, VIRVDC.DAT, code 7, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIROBR.DAT - podatkov o  obrestih doseženih na denarne depozite pri bankah in hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji", "yes", "DostavaVirObrClick", "delivery, VIROBR.DAT, code 8, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRODIV.DAT - podatkov o obrestih in dividendah razen obresti na denarne depozite pri bankah in hranilnicah", "yes", "DostavaVirOdivClick", "delivery, VIRODIV.DAT, code 9, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRPON.DAT - podatkov o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize", "yes", "DostavaVIRPONDATClick", "delivery, VIRPON.DAT, code 14, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRPN2.DAT - podatkov o vplačanih premijah PDPZ delodajalca za zaposlene", "yes", "DostavaVirPn2Click", "delivery, VIRPN2.DAT, code 4, own topic, year rule"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRINVA.DAT - podatkov o invalidih s 100% telesno okvaro", "no", "DostavaVIRINVDATClick", "delivery, VIRINVA.DAT, code 11, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRIFI.DAT - podatkov o davku od dobička od odsvojitve izvedenih finančnih instrumentov", "no", "DostavaVIRIFIClick", "delivery, VIRIFI.DAT, code 13, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIR6600.DAT - podatkov o dohodkih, ki se vštevajo v letno davčno osnovo, od katerih se akontacija dohodnine izračuna na podlagi napovedi zavezanca", "yes", "DostavaVIR6600Click", "delivery, VIR6600.DAT, code 15, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIROPRKM.DAT - podatkov o drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti, ki so oproščeni plačila dohodnine", "no", "DostavaVIROPRKM1Click", "delivery, VIROPRKM.DAT, code 16, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRSUB.DAT - podatkov o izplačanih drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti, ki se vštevajo v davčno osnovo", "yes", "DostavaVIRSUBDAT1Click", "delivery, VIRSUB.DAT, code 17, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava podatkov za pripravo IID", "no", "-", "no action (no handler)"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava podatkov cedularne obdavčitve", "no", "-", "no action (no handler)"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Dostava VIRSKUPKM - podatkov o članih agrarnih skupnosti, skupnih pašnikov in planin, katerim so se izplačali  drugih dohodkih iz 70. člena zakona o dohodnini", "yes", "DostavaVIRSKUPKMpodatkovolanihagrarnihskupnostiskupnihpanikovinplaninkaterimsoseizplaalidrugihdohodkihiz70lenazakonaodohodnini1Click", "delivery, VIRSKUPKM.DAT, code 18, own topic"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Umikanje podatkov", "no", "-", "submenu, below"},
    {"Podatki dohodnine » Dostava podatkov na ULMO » Umikanje podatkov » Dostava VIRUMIK.DAT - umik podatkov dohodnine", "yes", "DostavaVIRUMIKDATClick", "withdrawal wizard"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIR.DAT datoteke", "yes", "DostavaVirDatClick", "delivery, VIR.DAT, code 0, general topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIRPOVP.DAT datoteke", "yes", "DostavaVirPovpClick", "delivery, VIRPOVP.DAT, code 1, general topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIR5200.DAT datoteke", "yes", "DostavaVir41Click", "delivery, VIR5200.DAT, code 3, own topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIR5900.DAT datoteke", "yes", "DostavaVir5900Click", "delivery, VIR5900.DAT, code 10, own topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIROPR.DAT datoteke", "no", "DostavaVirOprClick", "delivery, VIROPR.DAT, code 2, own topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIRAPS.DAT datoteke", "no", "DostavaVirApsClick", "delivery, VIRAPS.DAT, code 6, general topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIRVDC.DAT datoteke", "yes", "DostavaVirVdcClick", "delivery, VIRVDC.DAT, code 7, own topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIRINVA.DAT datoteke", "yes", "DostavaVIRINVDATClick", "delivery, VIRINVA.DAT, code 11, own topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIROBR.DAT datoteke", "yes", "DostavaVirObrClick", "delivery, VIROBR.DAT, code 8, own topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIRODIV.DAT datoteke", "yes", "DostavaVirOdivClick", "delivery, VIRODIV.DAT, code 9, own topic"},
    {"Podatki dohodnine » Test dostave VIR*.DAT » Test dostave VIRPN2.DAT datoteke", "yes", "DostavaVirPn2Click", "delivery, VIRPN2.DAT, code 4, own topic, year rule"},
    {"Evidence » Vnos", "yes", "-", "submenu, below"},
    {"Evidence » Pregled", "yes", "-", "submenu, below"},
    {"Evidence » Vnos » Zavezanci / Zavarovanci", "yes", "ZavezanciZavarovanci3Click", "entry, taxpayers register"},
    {"Evidence » Vnos » Zavezanci za dajanje podatkov", "yes", "IzplaevalciIzvajalciDelodajalci3Click", "entry, payers register"},
    {"Evidence » Vnos » Skupnosti", "yes", "Skupnosti1Click", "entry, communities register"},
    {"Evidence » Pregled » Zavezanci / Zavarovanci", "yes", "ZavezanciZavarovanci2Click", "review, taxpayers register"},
    {"Evidence » Pregled » Zavezanci za dajanje podatkov", "yes", "IzplaevalciIzvajalciDelodajalci2Click", "review, payers register"},
    {"Evidence » Pregled » Skupnosti", "yes", "Skupnosti2Click", "review, communities register"},
    {"Nastavitve » Nastavitev leta", "no", "Nastavitevleta1Click", "year dialog"},
    {"Orodja » Arhiviranje", "no", "-", "no action (no handler)"},
    {"Orodja » Dearhiviranje", "no", "-", "no action (no handler)"},
    {"Orodja » Združevanje podatkov", "yes", "-", "submenu, below"},
    {"Orodja » Združevanje podatkov » Uvoz podatkov v evidence", "no", "Uvozpodatkovvevidence1Click", "no action"},
    {"Orodja » Združevanje podatkov » Uvoz vseh virov dohodnive, razen vira 41", "no", "Uvozvsehvirovdohodniverazenvira411Click", "no action"},
    {"Orodja » Združevanje podatkov » Uvoz podatkov vira 41", "no", "Uvozpodatkovvira411Click", "no action"},
    {"Orodja » Združevanje podatkov » Uvoz podatkov o vplačanih premijah PDPZ", "no", "UvozpodatkovovplaanihpremijahPDPZ1Click", "no action"},
    {"Orodja » Združevanje podatkov » Združevanje VIR.DAT - podatkov o izplačanih dohodkih", "yes", "UvozVIRDATClick", "import, VIR.DAT, kind 0"},
    {"Orodja » Združevanje podatkov » Združevanje VIRVDC.DAT - podatkov o medletnem uveljavljanju olajšave za vzdrževane družinske člane", "yes", "UvozVIRVDCDATClick", "import, VIRVDC.DAT, kind 7"},
    {"Pomoč » Vsebinska pomoč", "yes", "Vsebinskapomo1Click", "help contents"},
    {"Pomoč » Zakonska podlaga 2008 (Pravilnik)", "no", "Zakonskapodlaga1Click", "help topic \"Pogosta vprasanja\\Pogosta vprasanja.htm\""},
    {"Pomoč » Delo s programom", "yes", "action APomoc", "help topic \"Splosno o programu\\Delo s programom.htm\" (F1)"},
    {"Pomoč » Vizitka", "yes", "Vizitka1Click", "about window"},
};
// clang-format on

const QString kGeneralTopic = QStringLiteral("Podatki dohodnine\\Dostava podatkov na ULMO.htm");

// A delivery's own page is named after its file without the four-character extension:
// "VIR5900.DAT" gives the page ending in "Dostava podatkov za VIR5900.htm".
QString ownTopic(const QString &file)
{
    return QStringLiteral("Podatki dohodnine\\Dostava podatkov na ULMO\\Dostava podatkov za ") + file.chopped(4) + QStringLiteral(".htm");
}

// The three register targets get the design's words; any other name comes out raw, so an unknown
// register shows up as a differing row.
QString registerWords(const QString &name)
{
    if (name == QLatin1String("Zavezanci"))
        return QStringLiteral("taxpayers register");
    if (name == QLatin1String("Izplacevalci"))
        return QStringLiteral("payers register");
    if (name == QLatin1String("Skupnosti"))
        return QStringLiteral("communities register");
    return QStringLiteral("register ") + name;
}

// The command of a runtime entry in the words of the design.
QString commandWords(const MenuEntry &e)
{
    const QString t = QString::fromUtf8(e.target);
    // The year suffix is only added to entry, review, delivery and print words; imports never
    // carry it.
    const QString year = e.yearRule ? QStringLiteral(", year rule") : QString();
    switch (e.command) {
    case Command::Submenu:
        return QStringLiteral("submenu, below");
    case Command::Separator:
        return QStringLiteral("separator");
    case Command::None:
        // The design tells apart a dead entry that still has a handler from one with none.
        return e.handler ? QStringLiteral("no action") : QStringLiteral("no action (no handler)");
    case Command::Entry:
        return QStringLiteral("entry, ") + t + year;
    case Command::Review:
        return QStringLiteral("review, ") + t + year;
    case Command::Delivery: {
        // The topic is named by its form: the general ULMO page, the page ownTopic builds for the
        // file, or the raw topic otherwise; for VIR5200.DAT with its own page this gives
        // "delivery, VIR5200.DAT, code 3, own topic".
        const QString topic = HelpRec.Dostava.value(t);
        const QString which = topic == kGeneralTopic ? QStringLiteral("general topic")
                              : topic == ownTopic(t) ? QStringLiteral("own topic")
                                                     : QStringLiteral("topic ") + topic;
        return QStringLiteral("delivery, %1, code %2, %3").arg(t).arg(KindCode(t)).arg(which) + year;
    }
    case Command::Print: {
        // Parts are appended in the design's order: criterion, unchanged help, year rule, report,
        // summary report, tax office, taxpayer criterion, cbSumarni; VIR.DAT for taxpayers yields
        // the whole chain.
        QString s = QStringLiteral("print, ") + t + QStringLiteral(" criterion");
        if (e.print.keepHelp)
            s += QStringLiteral(", help topic left unchanged");
        s += year + QStringLiteral("; report ") + QLatin1String(e.print.report);
        if (e.print.summaryReport)
            s += QStringLiteral(", then %1 when no taxpayer is chosen").arg(QLatin1String(e.print.summaryReport));
        if (e.print.hideTaxOffice)
            s += QStringLiteral("; hides tax office");
        // taxpayer has three states: negative leaves the criterion unmentioned, zero hides it and
        // any other value shows it.
        if (e.print.taxpayer >= 0)
            s += e.print.taxpayer ? QStringLiteral("; taxpayer criterion shown") : QStringLiteral("; taxpayer criterion hidden");
        if (e.print.hideSumarni)
            s += QStringLiteral("; hides cbSumarni");
        return s;
    }
    case Command::Import:
        return QStringLiteral("import, %1, kind %2").arg(t).arg(KindCode(t));
    case Command::RegisterEntry:
        return QStringLiteral("entry, ") + registerWords(t);
    case Command::RegisterReview:
        return QStringLiteral("review, ") + registerWords(t);
    case Command::Withdrawal:
        return QStringLiteral("withdrawal wizard");
    case Command::Exit:
        return QStringLiteral("exit");
    case Command::YearDialog:
        return QStringLiteral("year dialog");
    case Command::About:
        return QStringLiteral("about window");
    case Command::HelpContents:
        return QStringLiteral("help contents");
    case Command::HelpTopic:
        // The help action also carries F1 as its shortcut, which the design marks with "(F1)".
        return QStringLiteral("help topic \"") + t + QLatin1Char('"')
               + (qstrcmp(e.handler, "APomoc") == 0 ? QStringLiteral(" (F1)") : QString());
    }
    // Reached only for a command value outside the cases above, which then matches no designed
    // row.
    return QString();
}

// Paths of entries join their captions with " » " (a caption may hold " / " itself).
const QString kStep = QStringLiteral(" » ");

// The path of each entry of the command table, separators empty.
QStringList tablePaths()
{
    QStringList paths;
    QStringList open;
    // open holds the captions of the enclosing submenus; resizing it to e.depth drops those deeper
    // than the current entry, so each submenu must come before its children. "Vnos podatkov" at
    // depth 1 keeps "Podatki dohodnine" and becomes "Podatki dohodnine » Vnos podatkov".
    for (const MenuEntry &e : MainMenuTable()) {
        open.resize(e.depth);
        if (e.command == Command::Separator) {
            // Separators still take an empty slot so the list stays index-aligned with
            // MainMenuTable() and MenuAction(i).
            paths << QString();
            continue;
        }
        const QString caption = QString::fromUtf8(e.caption);
        paths << (open + QStringList{caption}).join(kStep);
        // Only a submenu becomes the parent of the entries that follow at greater depth.
        if (e.command == Command::Submenu)
            open << caption;
    }
    return paths;
}

QString parentOf(const QString &path)
{
    // The last separator splits off the parent; a top-level path has no separator and yields an
    // empty parent, which also keys the top menus in the children maps.
    const qsizetype cut = path.lastIndexOf(kStep);
    return cut < 0 ? QString() : path.left(cut);
}

// The design's rows by path, and the children of each menu in order.
QMap<QString, QString> designedRows(QMap<QString, QStringList> *children = nullptr)
{
    QMap<QString, QString> rows;
    for (const DesignedEntry &d : kDesigned) {
        const QString path = QString::fromUtf8(d.path);
        // Each row is "shown | handler | command", the same form tableAsDesigned builds for the
        // runtime table.
        rows.insert(path, QStringList{QString::fromUtf8(d.shown), QString::fromUtf8(d.handler), QString::fromUtf8(d.command)}.join(QStringLiteral(" | ")));
        if (children)
            (*children)[parentOf(path)] << path;
    }
    return rows;
}

// Entries a user of the program as designed reaches: shown, in menus shown all the way up.
QStringList designedReachable()
{
    QMap<QString, QString> shown;
    QSet<QString> menus;
    for (const DesignedEntry &d : kDesigned) {
        shown.insert(QString::fromUtf8(d.path), QString::fromUtf8(d.shown));
        // Submenus are recognised by their command words and are not entries a user runs.
        if (QByteArray(d.command).startsWith("submenu"))
            menus.insert(QString::fromUtf8(d.path));
    }
    QStringList out;
    // QMap iterates in path order, so the result is sorted; callers only test membership and size.
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (menus.contains(it.key()))
            continue;
        bool reach = true;
        // Climbing from the entry through every ancestor, any one not shown as "yes", "no,
        // disabled" included, makes the entry unreachable.
        for (QString p = it.key(); !p.isEmpty(); p = parentOf(p))
            reach = reach && shown.value(p) == QLatin1String("yes");
        if (reach)
            out << it.key();
    }
    return out;
}

// Every action of the menu bar, hidden ones too, by path; separators left out.
QList<QPair<QString, QAction *>> runtimeActions(QMenuBar *bar)
{
    QList<QPair<QString, QAction *>> out;
    // A pre-order walk: each action is listed before the actions of its own menu, matching the
    // order of the command table.
    std::function<void(const QList<QAction *> &, const QString &)> walk = [&](const QList<QAction *> &actions, const QString &path) {
        for (QAction *a : actions) {
            if (a->isSeparator())
                continue;
            // The path is the accumulated prefix plus this caption, the same form tablePaths
            // builds.
            out << qMakePair(path + a->text(), a);
            if (a->menu())
                walk(a->menu()->actions(), path + a->text() + kStep);
        }
    };
    walk(bar->actions(), QString());
    return out;
}

// The entries a user can reach: visible, inside visible menus all the way up.
QStringList reachable(QMenuBar *bar)
{
    QHash<QString, QAction *> byPath;
    QStringList out;
    const QList<QPair<QString, QAction *>> actions = runtimeActions(bar);
    for (const auto &[path, action] : actions)
        byPath.insert(path, action);
    for (const auto &[path, action] : actions) {
        // Menus themselves are skipped; only runnable entries count as reached.
        if (action->menu())
            continue;
        bool reach = true;
        for (QString p = path; !p.isEmpty(); p = parentOf(p))
            reach = reach && byPath.value(p) && byPath.value(p)->isVisible();
        if (reach)
            out << path;
    }
    return out;
}

// The dialog service of the walk: every modal window is shown, pictured, asked for its help
// with F1 and closed again; the delivery dialog is confirmed so that the criterion follows.
class WalkDialogs : public test::ScriptedDialogs {
public:
    // What became of one modal window: its name, title and the help URL its F1 produced.
    struct Opened {
        QPointer<QDialog> window;   // a window created for one use is gone afterwards
        QString name;
        QString title;
        QUrl help;
        bool leftOpen = false;
    };
    QList<Opened> opened;
    QList<QUrl> urls;
    QString picturesDir;
    QString outputDir;
    // A window confirmed instead of cancelled (the import's criterion, so that the import
    // window follows).
    QDialog *confirm = nullptr;
    // Numbers screenshot files in order, zero-padded to three digits, so they sort by the order of
    // opening.
    int pictures = 0;

    int exec(QDialog *d) override
    {
        Opened o;
        o.window = d;
        o.name = d->objectName();
        o.title = d->windowTitle();
        // The result is reset before showing so a value left from an earlier use of the same
        // window cannot leak into this one.
        d->setResult(0);
        d->show();
        d->activateWindow();
        (void)QTest::qWaitForWindowActive(d, 2000);
        QCoreApplication::processEvents();
        if (!picturesDir.isEmpty())
            d->grab().save(QStringLiteral("%1/%2_%3.png").arg(picturesDir).arg(++pictures, 3, 10, QLatin1Char('0')).arg(o.name));
        const qsizetype before = urls.size();
        QWidget *focus = d->focusWidget() ? d->focusWidget() : d;
        // F1 goes to whatever holds focus, so help must answer from there; a help request reaches
        // urls through the opener Program installs.
        QTest::keyClick(focus, Qt::Key_F1);
        // Only a URL added by this key press counts; otherwise help stays empty and the walk
        // reports that F1 opened nothing.
        if (urls.size() > before)
            o.help = urls.last();
        // 1 accepts, 2 cancels; only the window named in confirm is accepted.
        int result = d == confirm ? 1 : 2;
        // The ULMO dialog is always accepted, with its location moved into outputDir under the
        // same file name, so the delivery continues to the criterion and writes inside the test
        // root.
        if (auto *ulmo = qobject_cast<TFRM022ULMO *>(d)) {
            ulmo->ELokacija->setText(outputDir + QLatin1Char('/') + QFileInfo(ulmo->ELokacija->text()).fileName());
            result = 1;
        }
        opened << o;
        // The window may already have closed itself while handling F1, so done runs only if it is
        // still visible; hide follows in every case.
        if (d->isVisible())
            d->done(result);
        d->hide();
        // The caller receives this result as the dialog's answer.
        return result;
    }
};

// The program as it starts: settings, help beside it, database, every window and the kind table.
struct Program {
    // Declared first, env is built before the windows and outlives the destructor's UniciVse call,
    // since members are destroyed only after the destructor body.
    test::TestEnvironment env;
    WalkDialogs dialogs;
    QStringList errors;

    Program()
    {
        // Screenshots are taken only when KQZ_SCREENSHOTS names a directory.
        dialogs.picturesDir = qEnvironmentVariable("KQZ_SCREENSHOTS");
        dialogs.outputDir = env.root() + QStringLiteral("/izvoz");
        QDir().mkpath(dialogs.outputDir);
        InitialiseModules();
        // Exceptions passed to the handler are collected instead of shown, so each case can
        // require an empty list; an Error contributes its message, any other std::exception its
        // what().
        setExceptionHandler([this](QObject *, const std::exception &e) {
            const auto *err = dynamic_cast<const Error *>(&e);
            errors << (err ? err->message() : QString::fromUtf8(e.what()));
        });
        // URLs are recorded and reported as opened; nothing is launched.
        setUrlOpener([this](const QUrl &url) {
            dialogs.urls << url;
            return true;
        });
        UstvariPodatke();
        UstvariOkna();
    }
    // The program's own end, after every command was run.
    ~Program() { UniciVse(); }
    // Returns the global main window pointer, which UniciVse must clear.
    TFRM022XMni *window() const { return FRM022XMni; }
};

// Shared by every slot; it exists only between initTestCase and cleanupTestCase.
Program *program = nullptr;

// The kind table's window that a command opens first.
QDialog *expectedWindow(const MenuEntry &e)
{
    const QString t = QString::fromUtf8(e.target);
    const KindTable &kinds = KindTable::instance();
    // Print and Import both open the kind's criterion first, Delivery the ULMO dialog; commands
    // that open no window give nullptr.
    switch (e.command) {
    case Command::Entry:
        return kinds.kind(t)->entry;
    case Command::Review:
        return kinds.kind(t)->list;
    case Command::Delivery:
        return FRM022ULMO;
    case Command::Print:
    case Command::Import:
        return kinds.kind(t)->criterion;
    case Command::RegisterEntry:
        return kinds.registerRow(t)->entry;
    case Command::RegisterReview:
        return kinds.registerRow(t)->list;
    case Command::Withdrawal:
        return frmUmik;
    case Command::YearDialog:
        return FRM022XLeto;
    case Command::About:
        return FRM022Xvzt;
    default:
        return nullptr;
    }
}

// The help topic of the window a command opens first; empty where the design leaves it open.
QString expectedHelp(const MenuEntry &e)
{
    const QString t = QString::fromUtf8(e.target);
    const THelpRec &h = HelpRec;
    // Empty means no check: the print entries that keep the help topic, and every command that
    // opens no window.
    switch (e.command) {
    case Command::Entry:
        return h.Vnos.value(t);
    case Command::Review:
        return h.PregledPodatkov;
    case Command::Delivery:
        return h.Dostava.value(t);
    case Command::Print:
        return e.print.keepHelp ? QString() : h.IzpisPodatkov;
    case Command::Import:
        return h.UvozPodatkov;
    case Command::RegisterEntry:
        // Only the payers register has a separate entry page; every register name other than the
        // two tested falls through to the communities page.
        return t == QLatin1String("Izplacevalci") ? h.IzplacevalciVnos : t == QLatin1String("Zavezanci") ? h.Zavezanci : h.Skupnosti;
    case Command::RegisterReview:
        return t == QLatin1String("Izplacevalci") ? h.Izplacevalci : t == QLatin1String("Zavezanci") ? h.Zavezanci : h.Skupnosti;
    case Command::Withdrawal:
        return h.UmikPodatkov;
    case Command::YearDialog:
        return h.DeloSProgramom;
    case Command::About:
        return h.Pomoc;
    default:
        return QString();
    }
}

} // namespace

class TestMeni : public QObject {
    Q_OBJECT

private slots:
    // A single Program serves all slots, so windows and state persist from one walk row to the
    // next.
    void initTestCase() { program = new Program; }
    void cleanupTestCase()
    {
        delete program;
        program = nullptr;
        // Teardown must clear every global window pointer, which shows UniciVse released them all.
        QVERIFY(!FRM022XMni && !FRM022ULMO && !FRM022Napake && !RPT022SAsc && !frmUmik);
    }

    // Every entry of the command table stands as designed: its path (captions byte for byte),
    // its place among its siblings, whether it is shown as shipped, its handler and its command.
    void tableAsDesigned()
    {
        QMap<QString, QStringList> designedChildren;
        const QMap<QString, QString> designed = designedRows(&designedChildren);
        QMap<QString, QString> runtime;
        QMap<QString, QStringList> runtimeChildren;
        const QStringList paths = tablePaths();
        const QList<MenuEntry> &table = MainMenuTable();
        for (int i = 0; i < table.size(); ++i) {
            const MenuEntry &e = table[i];
            if (e.command == Command::Separator)
                continue;
            // A shown entry reads "yes" whatever its enabled state; a hidden one reads "no" or
            // "no, disabled".
            const QString shown = e.shown ? QStringLiteral("yes") : e.enabled ? QStringLiteral("no") : QStringLiteral("no, disabled");
            const QString handler = !e.handler ? QStringLiteral("-")
                                    : qstrcmp(e.handler, "APomoc") == 0 ? QStringLiteral("action APomoc")
                                                                       : QString::fromUtf8(e.handler);
            // A repeated path would merge two rows in the map, so every path must be unique.
            QVERIFY2(!runtime.contains(paths[i]), qPrintable(paths[i]));
            runtime.insert(paths[i], QStringList{shown, handler, commandWords(e)}.join(QStringLiteral(" | ")));
            runtimeChildren[parentOf(paths[i])] << paths[i];
        }
        // Equal key lists mean no entry is missing or extra before the rows are compared.
        QCOMPARE(runtime.keys(), designed.keys());
        for (auto it = designed.begin(); it != designed.end(); ++it)
            QCOMPARE(it.key() + QStringLiteral(" | ") + runtime.value(it.key()), it.key() + QStringLiteral(" | ") + it.value());
        // Equal children maps prove each entry sits at the designed place among its siblings.
        QCOMPARE(runtimeChildren, designedChildren);
    }

    // The window's menu is built from the table: the same entries in the same order, each named
    // after its handler, the test deliveries the seventh item of their menu.
    void windowMenuFollowsTheTable()
    {
        TFRM022XMni *w = program->window();
        const QList<QPair<QString, QAction *>> actions = runtimeActions(w->menuBar());
        const QStringList paths = tablePaths();
        const QList<MenuEntry> &table = MainMenuTable();
        QStringList expected;
        // Separators are dropped, as runtimeActions drops them, so both lists have the same
        // length.
        for (int i = 0; i < table.size(); ++i)
            if (table[i].command != Command::Separator)
                expected << paths[i];
        QStringList found;
        for (const auto &a : actions)
            found << a.first;
        QCOMPARE(found, expected);
        for (int i = 0; i < table.size(); ++i) {
            const MenuEntry &e = table[i];
            // MenuAction is indexed like the table, separators included, and must exist for each
            // row.
            QAction *a = w->MenuAction(i);
            QVERIFY2(a, qPrintable(paths[i]));
            if (e.command == Command::Separator || e.command == Command::Submenu)
                continue;
            // An action with no handler must carry an empty object name.
            QCOMPARE(a->objectName(), e.handler ? QString::fromUtf8(e.handler) : QString());
            // a hidden action cannot be triggered; shown, it is enabled as designed
            const bool visible = a->isVisible();
            a->setVisible(true);
            QVERIFY2(a->isEnabled() == e.enabled, qPrintable(paths[i]));
            // Visibility is restored so the reachability checks that follow see the shipped state.
            a->setVisible(visible);
        }
        QMenu *data = test::topMenu(w, QStringLiteral("Podatki dohodnine"))->menu();
        // value returns null if the menu has fewer than seven actions, which fails the comparison
        // instead of crashing.
        QCOMPARE(data->actions().value(6), w->TestDostave());
        QCOMPARE(w->HandlerAction(QStringLiteral("APomoc")), w->APomoc);
        QCOMPARE(w->APomoc->shortcut(), QKeySequence(Qt::Key_F1));
    }

    // What a user reaches is exactly what the design offers; an entry missing for want of its
    // kind, delivery or window is named.
    void reachableAsDesigned()
    {
        TFRM022XMni *w = program->window();
        // UpdateMenu recomputes which entries are shown before reachability is measured.
        w->UpdateMenu();
        const QStringList designed = designedReachable();
        const QStringList reached = reachable(w->menuBar());
        // First direction: nothing is reachable that the design keeps out of reach.
        for (const QString &path : reached)
            QVERIFY2(designed.contains(path), qPrintable(path + QStringLiteral(" is reachable but hidden as designed")));
        const QStringList paths = tablePaths();
        QStringList waiting;
        for (const QString &path : designed) {
            if (reached.contains(path))
                continue;
            const int i = int(paths.indexOf(path));
            QVERIFY2(i >= 0, qPrintable(path));
            // only an entry whose command lacks what it needs may be missing
            QVERIFY2(!w->Available(MainMenuTable().at(i)), qPrintable(path + QStringLiteral(" is available but not reachable")));
            waiting << path;
        }
        // every kind, delivery, import and window is there: the user reaches exactly what the
        // design offers
        QVERIFY2(waiting.isEmpty(), qPrintable(QStringLiteral("Not reachable, for want of what their commands need:\n  ") + waiting.join(QStringLiteral("\n  "))));
        // Each set contained in the other with no duplicates, equal sizes confirm the two sets
        // match.
        QCOMPARE(reached.size(), designed.size());
        // the registers, the withdrawal, exit and the help are there in any case
        for (const char *path : {"Evidence » Vnos » Zavezanci / Zavarovanci", "Evidence » Pregled » Skupnosti",
                                 "Podatki dohodnine » Umik podatkov", "Podatki dohodnine » Izhod", "Pomoč » Vsebinska pomoč",
                                 "Pomoč » Delo s programom", "Pomoč » Vizitka"})
            QVERIFY2(reached.contains(QString::fromUtf8(path)), path);
    }

    // Every entry of the menu, shown or hidden, opens its window (or its help page), which
    // answers F1 with a page of the help beside the program and closes without an error.
    void walk_data()
    {
        // Rows come from the built menu bar, hidden actions included, each carrying its table
        // index.
        QTest::addColumn<int>("index");
        TFRM022XMni *w = program->window();
        w->UpdateMenu();
        const QStringList reached = reachable(w->menuBar());
        const QList<MenuEntry> &table = MainMenuTable();
        for (const auto &[path, action] : runtimeActions(w->menuBar())) {
            // The action is matched to its table row by pointer; an action found in no row keeps
            // -1.
            int index = -1;
            for (int i = 0; i < table.size(); ++i)
                if (w->MenuAction(i) == action)
                    index = i;
            const Command c = table.value(index).command;
            // Unmatched actions, submenus and dead entries have nothing to run; exit is left to
            // mainWindowHelpAndExit, the last slot, since it closes the main window.
            if (index < 0 || c == Command::Submenu || c == Command::None || c == Command::Exit)
                continue;
            // Hidden entries are marked in the row name so a failure shows that a user could not
            // reach them.
            const QString name = (reached.contains(path) ? QString() : QStringLiteral("(hidden) ")) + path;
            QTest::newRow(qPrintable(name)) << index;
        }
    }

    void walk()
    {
        QFETCH(int, index);
        TFRM022XMni *w = program->window();
        const MenuEntry &e = MainMenuTable().at(index);
        // every command, hidden ones too, finds what it needs
        QVERIFY2(w->Available(e), "the program lacks what this command needs");
        WalkDialogs &dialogs = program->dialogs;
        // Per-row state is reset so counts and URLs belong to this command only.
        dialogs.opened.clear();
        dialogs.urls.clear();
        dialogs.clear();
        // For an import the kind's criterion is accepted, so the import window opens after it.
        dialogs.confirm = e.command == Command::Import ? KindTable::instance().kind(QString::fromUtf8(e.target))->criterion : nullptr;
        program->errors.clear();
        // hidden entries run as the program would run them; an entry disabled as designed is
        // enabled for the moment, so that its command is run too
        QAction *action = w->MenuAction(index);
        const bool enabled = action->isEnabled();
        // The previous enabled state is put back right after the trigger so later rows see the
        // menu as designed.
        action->setEnabled(true);
        action->trigger();
        action->setEnabled(enabled);
        // Pending events are processed so anything queued by the trigger runs before the checks.
        QCoreApplication::processEvents();

        QVERIFY2(program->errors.isEmpty(), qPrintable(program->errors.join(QLatin1Char('\n'))));
        for (const Message &m : dialogs.messages)
            QVERIFY2(m.kind != MessageKind::Error && m.kind != MessageKind::Warning, qPrintable(m.text));
        QCOMPARE(dialogs.unexpected, 0);
        // The help directory from BeriReg is cleaned so prefix checks compare like with like.
        const QString helpDir = QDir::cleanPath(BeriReg->Help);
        // Help commands open no window and exactly one URL, the resolved contents or topic page.
        if (e.command == Command::HelpContents || e.command == Command::HelpTopic) {
            QCOMPARE(dialogs.opened.size(), 0);
            QCOMPARE(dialogs.urls.size(), 1);
            const QString topic = e.command == Command::HelpContents ? HelpContentsTopic : QString::fromUtf8(e.target);
            QCOMPARE(dialogs.urls.first(), QUrl::fromLocalFile(resolveHelpTopic(helpDir, topic)));
            return;
        }
        QVERIFY(!dialogs.opened.isEmpty());
        // The first window must be the one expectedWindow names for the command.
        QCOMPARE(dialogs.opened.first().window.data(), expectedWindow(e));
        if (const QString topic = expectedHelp(e); !topic.isEmpty())
            QCOMPARE(dialogs.opened.first().help, QUrl::fromLocalFile(resolveHelpTopic(helpDir, topic)));
        // Both windows of a delivery, the criterion included, must open the delivery's own page.
        if (e.command == Command::Delivery) {
            // confirmed, the delivery dialog hands over to the kind's criterion, which offers
            // the delivery's own help
            QCOMPARE(dialogs.opened.size(), 2);
            QCOMPARE(dialogs.opened.at(1).window.data(), KindTable::instance().kind(QString::fromUtf8(e.target))->criterion);
            const QString topic = HelpRec.Dostava.value(QString::fromUtf8(e.target));
            QCOMPARE(dialogs.opened.at(0).help, QUrl::fromLocalFile(resolveHelpTopic(helpDir, topic)));
            QCOMPARE(dialogs.opened.at(1).help, QUrl::fromLocalFile(resolveHelpTopic(helpDir, topic)));
        }
        if (e.command == Command::Import) {
            // confirmed, the criterion hands over to the import window with its own help
            QCOMPARE(dialogs.opened.size(), 2);
            QCOMPARE(dialogs.opened.at(1).name, QStringLiteral("FRM022Uvoz"));
            QCOMPARE(dialogs.opened.at(1).help, QUrl::fromLocalFile(resolveHelpTopic(helpDir, HelpRec.UvozPodatkov)));
        }
        for (const WalkDialogs::Opened &o : dialogs.opened) {
            QVERIFY2(o.help.isLocalFile(), qPrintable(o.name + QStringLiteral(": F1 opened nothing")));
            // The trailing slash keeps a sibling directory whose name merely starts the same from
            // passing.
            QVERIFY2(QDir::cleanPath(o.help.toLocalFile()).startsWith(helpDir + QLatin1Char('/')), qPrintable(o.help.toString()));
            QVERIFY2(QFileInfo(o.help.toLocalFile()).isFile(), qPrintable(o.help.toString()));
            // A window destroyed after use leaves a null QPointer, which also passes.
            QVERIFY2(!o.window || !o.window->isVisible(), qPrintable(o.name));
        }
        // No modal window may be left open for the next row.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The windows that the commands open on the way answer F1 too: the error list, the directory
    // picker, the delivery preview, the new-version and the carry-over dialogs.
    void otherWindowsAnswerF1()
    {
        WalkDialogs &dialogs = program->dialogs;
        dialogs.opened.clear();
        // A one-line VIR.DAT is written into the test root for the print call to read.
        const QString file = program->env.root() + QStringLiteral("/VIR.DAT");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("13123456780000001\r\n");
        f.close();
        // Printing the file opens one window through the dialog service, which with the four exec
        // calls below makes five.
        RPT022SAsc->IzpisiDatoteko(file, 0);
        TFrm022KVerzija version;
        TFrm022KPrp carryOver(program->window());
        // The error list and directory picker are globals; the version and carry-over dialogs are
        // built locally for this check.
        for (QDialog *d : QList<QDialog *>{FRM022Napake, FRM022Dir, &version, &carryOver})
            dialogs.exec(d);
        QCOMPARE(dialogs.opened.size(), 5);
        for (const WalkDialogs::Opened &o : dialogs.opened) {
            QVERIFY2(o.help.isLocalFile() && QFileInfo(o.help.toLocalFile()).isFile(), qPrintable(o.name));
            // Here the prefix has no trailing slash, a looser check than the walk's.
            QVERIFY2(QDir::cleanPath(o.help.toLocalFile()).startsWith(QDir::cleanPath(BeriReg->Help)), qPrintable(o.name));
        }
        QVERIFY(program->errors.isEmpty());
        QCOMPARE(dialogs.unexpected, 0);
    }

    // The main window answers F1 with its page; "Izhod" closes it.
    void mainWindowHelpAndExit()
    {
        TFRM022XMni *w = program->window();
        program->dialogs.urls.clear();
        // Triggering APomoc must open exactly the general help page, as F1 on the main window
        // does.
        w->APomoc->trigger();
        QCOMPARE(program->dialogs.urls.size(), 1);
        QCOMPARE(program->dialogs.urls.first(),
                 QUrl::fromLocalFile(resolveHelpTopic(BeriReg->Help, QStringLiteral("Splosno o programu\\Delo s programom.htm"))));
        // the version page does not answer: the program goes on offline at once
        Registry::instance().writeString(DirektorijiKey, QStringLiteral("URLVerzija"), QStringLiteral("http://127.0.0.1:9/verzija.htm"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // QTRY_VERIFY polls until the window reports it is activated, letting startup work finish
        // first.
        QTRY_VERIFY(w->Activated());
        if (!program->dialogs.picturesDir.isEmpty())
            w->grab().save(program->dialogs.picturesDir + QStringLiteral("/000_FRM022XMni.png"));
        // Exit is run through its handler action, and the main window must then become hidden
        // without any error.
        w->HandlerAction(QStringLiteral("Izhod1Click"))->trigger();
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(program->errors.isEmpty());
    }
};

KQZ_TEST_MAIN(TestMeni)
#include "tst_meni.moc"
