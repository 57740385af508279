/*
 * Turns a hand-written list of tables into the schema catalogue. Each entry gives a file name, a
 * marker version and description, its fields and indexes as compact text, a name width and its
 * built-in rows. On the first call to SchemaCatalogue, build walks the entries in order, parses
 * every field and index item, checks each built-in row against the field count, and converts its
 * texts to typed values with a running key in front. The result lives in a function-local static
 * for the rest of the program, and FindCatalogueTable searches it by file or table name. A
 * malformed entry throws Error, prefixed "Schema catalogue: ", out of that first call.
 */
#include "U022Katalog.h"

#include "errors.h"

#include <QStringList>

namespace kqz {

namespace {

// One table as written below.
//   fields:  "Name Type" items, comma-separated, in stored order. Type S<n> string of n
//            characters, F float, I 32-bit integer, D date; a trailing "!" marks a required field.
//   indexes: "Name=Field;Field Kind" items; an empty name is the primary index. Kind P primary
//            and unique, C case-insensitive, N none.
//   pad:     the width to which the built-in rows give their names (`Naziv`), filled with blanks
//            on the right; the field then keeps its first characters. 0: as they stand.
//   rows:    the built-in rows without their key (1, 2, 3, ... in row order); "" is empty.
struct Source {
    // Includes the ".dat" ending. build drops the last four characters to get the table name, so
    // "davcna.dat" gives the table "davcna"; lookups accept either form.
    const char *file;
    // Goes into the table's marker with the description. Raising it changes the marker, which the
    // builder compares with the stored one to decide on a rebuild; only davcna.dat and
    // VirSkupKm.dat carry 1.
    int version;
    // Second part of the marker; it is empty for every entry except sporocila.dat.
    const char *description;
    // Items are split on a comma followed by exactly one blank. Each item must then be exactly two
    // blank-separated words, name and type, so a field name cannot contain a blank.
    const char *fields;
    // Split on ", " like the fields. Inside an item, the part after "=" must be exactly two
    // blank-separated words, which is why the field list is joined by ";" and carries no blanks.
    const char *indexes;
    // Applies only to a String field named Naziv and only to texts shorter than pad. For example,
    // vrvira.dat has 57, so "Vrednostni papir" (16 characters) gets 41 blanks appended.
    int pad;
    // Each inner list must have exactly one value fewer than the table has fields, because build
    // puts the key in front; a mismatch throws when the catalogue is built. The key follows row
    // position, so inserting or reordering rows gives later rows different keys.
    QList<QStringList> rows;
};

// Returns the raw entries in catalogue order. build keeps this order, so SchemaCatalogue and
// FindCatalogueTable see the tables in the same sequence. The list is a function-local static,
// made on the first call and shared by reference afterwards.
const QList<Source> &sources()
{
    // Every entry lists its fields in stored order with the key field first; an entry whose rows
    // list is empty yields a table with no built-in rows.
    static const QList<Source> s = {
        {"poknacrt.dat", 0, "",
         "Id_PokNacrt F, Oznaka_PN S30, Dav_Urad_Sifra S2, Izvajalec S50, Velja_od I, Velja_do I",
         "=Id_PokNacrt P, Ind_Oznaka=Oznaka_PN N, Ind_Izvajalec=Izvajalec N",
         0,
         {
             {"PN-SK-01", "LJ", "SKUPNA POKOJNINSKA DRUŽBA D.D.", "0", "9999"},
             {"PN-PPD-01", "LJ", "PRVA POKOJNINSKA DRUŽBA, DRUŽBA ZA PDZ D.D.", "0", "9999"},
             {"PN PPD-02", "LJ", "PRVA POKOJNINSKA DRUŽBA, DRUŽBA ZA PDZ D.D.", "0", "9999"},
             {"PN PPD-03", "LJ", "PRVA POKOJNINSKA DRUŽBA, DRUŽBA ZA PDZ D.D.", "0", "9999"},
             {"PN PPD-04", "LJ", "PRVA POKOJNINSKA DRUŽBA, DRUŽBA ZA PDZ D.D.", "0", "9999"},
             {"PN PPD-06", "LJ", "PRVA POKOJNINSKA DRUŽBA, DRUŽBA ZA PDZ D.D.", "0", "9999"},
             {"PN PPD-07", "LJ", "PRVA POKOJNINSKA DRUŽBA, DRUŽBA ZA PDZ D.D.", "0", "9999"},
             {"PN PPD-08", "LJ", "PRVA POKOJNINSKA DRUŽBA, DRUŽBA ZA PDZ D.D.", "0", "9999"},
             {"PN PPD-09", "LJ", "PRVA POKOJNINSKA DRUŽBA, DRUŽBA ZA PDZ D.D.", "0", "9999"},
             {"PN-S01", "77", "SLOVENICA ZAVAROVALNI[KA HIŠA D.D.", "0", "9999"},
             {"PN-PDPZ-ZM-01/2000", "77", "ZAVAROVALNICA MARIBOR D.D.", "0", "9999"},
             {"PNA-01", "LJ", "POKOJNINSKA DRUŽBA A D.D.", "0", "9999"},
             {"PN-SK-03", "LJ", "SKUPNA POKOJNINSKA DRUŽBA", "2005", "9999"},
             {"PNA-02", "LJ", "POKOJNINSKA DRUŽBA A D.D.", "0", "9999"},
             {"PN-PDPZ-SKB-01/2000", "LJ", "POKOJNINSKA DRUŽBA SKB, POK. SKLAD D.D.", "0", "9999"},
             {"PN-PDPZ-SKB-02/2001", "LJ", "POKOJNINSKA DRUŽBA SKB, POK. SKLAD D.D.", "0", "9999"},
             {"PNJU K", "LJ", "ZAPRT VZAJEMNI POKOJNINSKI SKLAD ZA JAVNE USLUŽBEN", "2004", "9999"},
             {"PN-A01", "77", "ADRIATIC ZAVAROVALNA DRUŽBA D.D.", "0", "9999"},
             {"PN-ZT-01", "77", "ZAVAROVALNICA TRIGLAV D.D.", "0", "9999"},
             {"PN-DP01", "MB", "DRUGA PENZIJA, POK. DRUŽBA", "0", "9999"},
             {"PN-ZT-03", "77", "ZAVAROVALNICA TRIGLAV D.D.", "0", "9999"},
             {"PN LEON 2I", "77", "GENERALI", "0", "9999"},
             {"PN LEON 2K", "77", "GENERALI", "0", "9999"},
             {"PN-PDPZ-KZ-01/2000", "77", "KREKOVA ZAVAROVALNICA D.D.", "0", "9999"},
             {"PN-PDPZ-MN-01/2000", "MB", "MOJA NALOŽBA POKOJNINSKA DRUŽBA D.D.", "0", "9999"},
             {"PN-PDPZ-MN-02/2001", "MB", "MOJA NALOŽBA POKOJNINSKA DRUŽBA D.D.", "0", "9999"},
             {"PN-PDPZ-SKB-04/2001", "LJ", "POKOJNINSKA DRUŽBA SKB, POK. SKLAD D.D.", "0", "9999"},
             {"PN-VPSAIII-01", "77", "AIII VZAJEMNI POKOJNINSKI SKLAD A BANKE", "0", "9999"},
             {"PN-VPSAIII-02", "77", "A BANKA D.D. LJUBLJANA", "0", "9999"},
             {"PN1 P", "LJ", "KAPITALSKI VZAJEMNI POKOJNINSKI SKLAD", "0", "9999"},
             {"PN1 K", "LJ", "KAPITALSKI VZAJEMNI POKOJNINSKI SKLAD", "0", "9999"},
             {"PN2", "LJ", "KAPITALSKI VZAJEMNI POKOJNINSKI SKLAD", "0", "9999"},
             {"PN-ZT-04", "77", "ZAVAROVALNICA TRIGLAV D.D.", "0", "9999"},
             {"OVPS 01", "77", "ODPRTI VZAJEMNI POKOJNINSKI SKLAD BANKE KOPER D.D.", "0", "9999"},
             {"PN-PRO-01/02", "77", "DELTA, VZAJEMNI POKOJNINSKI SKLAD", "0", "9999"},
             {"PN-ZT-02", "77", "ZAVAROVALNICA TRIGLAV D.D.", "0", "9999"},
             {"OVPS 02", "77", "BANKA KOPER D.D. - S.P.A. DVOJEZIČNA FIRMA", "0", "9999"},
             {"PN-P01", "77", "SLOVENICA ZAVAROVALNIŠKA HIŠA D.D. LJUBLJANA", "0", "9999"},
             {"PN-PRO-02/02", "77", "PROBANKA D.D.", "0", "9999"},
             {"PN-SK-02", "LJ", "SKUPNA POKOJNINSKA DRUŽBA D.D.", "0", "9999"},
             {"PN-PDPZ-SKB-03/2001", "LJ", "POKOJNINSKA DRUŽBA SKB, POK. SKLAD D.D.", "0", "9999"},
             {"PN-ZT-05", "77", "ZAVAROVALNICA TRIGLAV D.D.", "0", "9999"},
             {"PN-ZT-06", "77", "ZAVAROVALNICA TRIGLAV D.D.", "0", "9999"},
             {"SKLAD LEON 1", "77", "GENERALI", "0", "9999"},
             {"PN-PD02", "LJ", "DRUGA DRUŽBA", "0", "9999"},
         }},
        {"virpn2.dat", 0, "",
         "ID_VIRPN2 F!, LLLL S4!, ID_Delodajalec F!, NacinPlacila S1, DatVstopa D, ID_Zavarovanec F!, DatVplacila D!, ZnesekPremije F!, ZnesekObvPri F, DatIzstopa D, OznakaPN S29!, StevPDR S28!, StZaposlenih F, PovStZaposlenih F, DatVstopaZav D, DatIzstopaZav D",
         "=ID_VIRPN2 P, I_1=LLLL;OznakaPN;ID_Delodajalec;ID_Zavarovanec C, I_2=LLLL;ID_Zavarovanec;ID_Delodajalec;OznakaPN C, I_3=LLLL;ID_Delodajalec;ID_Zavarovanec;OznakaPN C, ID_ID_Delodajalec=ID_Delodajalec C, ID_ID_Zavarovanec=ID_Zavarovanec C, ID_OznakaPN=OznakaPN C",
         0,
         {}},
        {"vrstadoh.dat", 0, "",
         "ID_VrstaDoh F!, Sifra S4!, Naziv S61!, Z8 S1, Z9 S1, Z11 S1, Z10a S1, Z10b S1",
         "=ID_VrstaDoh P, Isifra=Sifra C, INaziv=Naziv C",
         61,
         {
             {"1101", "Plače, nadomestilo plače in povračila stroškov v zvezi z delo", "X", "F", "T", "T", "T"},
             {"1102", "Bonitete", "X", "F", "T", "T", "T"},
             {"1103", "Regres za letni dopust", "X", "F", "T", "T", "T"},
             {"1104", "Jubilejne nagrade, odpravnine ob upokojitvi in solidarnostne", "X", "F", "T", "T", "T"},
             {"1105", "Premije za prostovoljno dodatno pokojninsko in invalidsko zav", "X", "F", "T", "T", "T"},
             {"1106", "Pokojnine iz naslova obveznega pokojninskega in invalidskega", "X", "F", "T", "T", "F"},
             {"1107", "Nadomestila iz naslova obveznega pokojninskega in invalidskeg", "X", "F", "T", "T", "F"},
             {"1108", "Nadomestila in drugi dohodki iz naslova obveznega socialnega", "X", "F", "T", "T", "F"},
             {"1109", "Drugi dohodki iz delovnega razmerja", "T", "F", "T", "T", "T"},
             {"1211", "Dohodki dijakov in študentov, upravičenih do posebne olajšave", "X", "T", "F", "T", "F"},
             {"1212", "Dohodki dijakov in študentov, ki niso upravičeni do posebne", "X", "T", "F", "T", "F"},
             {"1220", "Dohodki verskih delavcev", "X", "F", "T", "T", "F"},
             {"1230", "Preostali dohodki iz drugega pogodbenega razmerja", "X", "T", "F", "T", "F"},
             {"2210", "Dohodek, ugotovljen z upoštevanjem normiranih odhodkov (25%)", "X", "F", "F", "T", "F"},
             {"2220", "Dohodek, ugotovljen z upoštevanjem posebne olajšave za samoza", "X", "F", "F", "T", "F"},
             {"2230", "Dohodek, ugotovljen z upoštevanjem posebne olajšave za samost", "X", "F", "F", "T", "F"},
             {"2240", "Dohodek, ugotovljen z upoštevanjem normiranih odhodkov (70%)", "X", "F", "F", "T", "F"},
             {"2250", "Dohodek, ugotovljen z upoštevanjem posebne olajšave za samos", "X", "F", "F", "T", "F"},
             {"2500", "Dohodek iz dejavnosti - davčni odtegljaj po 68. čl. ZDoh-2", "X", "F", "F", "T", "F"},
             {"4100", "Dohodek iz oddajanja premoženja v najem", "X", "T", "F", "T", "F"},
             {"4200", "Dohodek iz prenosa premoženjske pravice", "X", "T", "F", "T", "F"},
             {"6100", "Darila", "X", "F", "F", "T", "F"},
             {"6200", "Priznavalnine", "X", "F", "F", "T", "F"},
             {"6300", "Preostali drugi dohodki", "X", "F", "F", "T", "F"},
         }},
        {"virdoh.dat", 0, "",
         "ID_VIRDOH F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrstaDoh F!, Znesek F, Stroski F, AkontacijaRS F, AkontacijaEU F, Prispevki F, Datum D, UpoVzd S1, Rezident S1",
         "=ID_VIRDOH P, I_1=LL;ID_VrstaDoh;ID_POsebe;ID_Zavezanec C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrstaDoh C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrstaDoh C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C, ID_ID_VrastaDoh=ID_VrstaDoh C",
         0,
         {}},
        {"vrvira.dat", 0, "",
         "ID_VrVira F!, Sifra S2!, Naziv S61!, Z1 S1, Z2 S1, Z3 S1, Z4 S1, Z5 S1, Z6 S1, Z7 S1, Z8 S1, Z9 S1, Z10 S1, Z11 S1, Z12 S1, Z13 S1, Z14 S1, Z15 S1, Z16 S1, Z17 S1, Z18 S1, Z19 S1",
         "=ID_VrVira P, Isifra=Sifra C, INaziv=Naziv C",
         57,
         {
             {"01", "Vrednostni papir", "X", "X", "X", "X", "X", "X", "X", "X", "F", "X", "X", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y"},
             {"02", "Delež v kapitalu, ki ni del pretežnega lastniškega deleža", "X", "X", "X", "X", "X", "X", "X", "X", "F", "Y", "X", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y"},
         }},
        {"vir41.dat", 0, "",
         "ID_Vir41 F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrVira F!, Vrsta S12, Izdajatelj S20!, Dat_nab D, Kol_nab F, Cena_nab F, Dat_prod D, Kol_prod F, Cena_prod F, Stroski_nab F, Stroski_prod F, PretDod S1, VrsPos S1",
         "=ID_Vir41 P, I_1=LL;ID_VrVira;ID_POsebe;ID_Zavezanec C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrVira C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrVira C, ID_ID_Posebe=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C, ID_ID_VrstaVira=ID_VrVira C",
         0,
         {}},
        {"vrsta5900.dat", 0, "",
         "ID_Vrsta5900 F!, Sifra S2!, Naziv S61!, Z1 S1, Z2 S1, Z3 S1, Z4 S1, Z5 S1, Z6 S1, Z7 S1, Z8 S1, Z9 S1, Z10 S1, Z11 S1, Z12 S1, Z13 S1, Z14 S1",
         "=ID_Vrsta5900 P, Isifra=Sifra C, INaziv=Naziv C",
         47,
         {
             {"01", "Zakladne menice", "X", "X", "X", "X", "X", "X", "X", "X", "X", "Y", "Y", "X", "X", "Y"},
             {"02", "Drugi diskontirani dolžniški vrednostni papirji", "X", "X", "X", "X", "X", "X", "X", "X", "X", "Y", "Y", "X", "X", "Y"},
         }},
        {"vir5900.dat", 0, "",
         "ID_Vir5900 F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_Vrsta5900 F!, Vrsta S12, Oznaka S20!, Dat_nab D, Kol_nab F, Dat_prod D, Kol_prod F, Obresti_prod F, Rezident S1",
         "=ID_Vir5900 P, I_1=LL;ID_Vrsta5900;ID_POsebe;ID_Zavezanec C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_Vrsta5900 C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_Vrsta5900 C, ID_ID_Posebe=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C, ID_ID_Vrsta5900=ID_Vrsta5900 C",
         0,
         {}},
        {"vrstaifi.dat", 0, "",
         "ID_VrVira F!, Sifra S2!, Naziv S61!, Z1 S1, Z2 S1, Z3 S1, Z4 S1, Z5 S1, Z6 S1, Z7 S1, Z8 S1, Z9 S1, Z10 S1, Z11 S1, Z12 S1, Z13 S1, Z14 S1, Z15 S1, Z16 S1, Z17 S1, Z18 S1, Z19 S1",
         "=ID_VrVira P, Isifra=Sifra C, INaziv=Naziv C",
         28,
         {
             {"01", "Opcije in certifikati", "X", "X", "X", "X", "X", "X", "X", "X", "F", "Y", "Y", "Y", "Y", "Y", "X", "Y", "Y", "Y", "Y"},
             {"02", "Terminske pogodbe", "X", "X", "X", "X", "X", "X", "X", "X", "F", "Y", "Y", "Y", "Y", "Y", "X", "Y", "Y", "Y", "Y"},
             {"03", "Finančne pogodbe na razliko", "X", "X", "X", "X", "X", "X", "X", "X", "F", "Y", "Y", "Y", "Y", "Y", "X", "Y", "Y", "Y", "Y"},
             {"04", "Ostalo", "X", "X", "X", "X", "X", "X", "X", "X", "F", "Y", "Y", "Y", "Y", "Y", "X", "Y", "Y", "Y", "Y"},
         }},
        {"virifi.dat", 0, "",
         "ID_VirIFI F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrVira F!, Vrsta S12, Izdajatelj S40!, Dat_nab D, Kol_nab F, Cena_nab F, Dat_prod D, Kol_prod F, Cena_prod F, Stroski_nab F, Stroski_prod F, PretDod S1, VrsPos S1",
         "=ID_VirIFI P, I_1=LL;ID_VrVira;ID_POsebe;ID_Zavezanec C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrVira C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrVira C, ID_ID_Posebe=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C, ID_ID_VrstaVira=ID_VrVira C",
         0,
         {}},
        {"posebe.dat", 0, "",
         "ID_POsebe F!, P_Oseba S35!, Priimek S20, Sedez S35!, DavSt S8!, MatSt S7, PF S1, ID_davcna F",
         "=ID_POsebe P, Imatst=MatSt C, Idavst=DavSt C, Isedez=Sedez C, Inaziv=P_Oseba C",
         0,
         {}},
        {"davcna.dat", 1, "",
         "ID_Davcna F!, Sifra S4!, Naziv S25!",
         "=ID_Davcna P, ISifra=Sifra C, INaziv=Naziv C",
         0,
         {
             {"03", "BREŽICE"},
             {"04", "CELJE"},
             {"05", "KOČEVJE"},
             {"06", "KOPER"},
             {"07", "KRANJ"},
             {"08", "LJUBLJANA"},
             {"09", "MARIBOR"},
             {"10", "MURSKA SOBOTA"},
             {"11", "NOVA GORICA"},
             {"12", "NOVO MESTO"},
             {"13", "POSTOJNA"},
             {"14", "PTUJ"},
             {"15", "HRASTNIK"},
             {"16", "VELENJE"},
             {"21", "DRAVOGRAD"},
         }},
        {"sporocila.dat", 0, "Opozorila",
         "Ident F!, Text S250!",
         "=Ident P",
         0,
         {
             {"Letni znesek obračunanih prispevkov za obvezno pokojninsko in invalidsko zavarovanje za zavarovanca (15,5% + 8,85%)."},
             {"V polje se vpiše znesek premije prostovoljnega dodatnega pokojninskega zavarovanja delodajalca vplačane tekom leta. Vpiše se le en znesek t.j. seštevek vseh premij za zavarovanca vplačanih v letu, za katerega vnašate."},
             {"V programu so vam na voljo gumbi z namigi, ki vam ponujajo še dodatna navodila za delo s programom."},
             {"Priporočamo vam, da vsaj enkrat dnevno naredite arhiv podatkov Morvik2013. To naredite s programom Arhiviranje - Restavriranje, ki se nahaja v programski skupini ULMO (Start / Programi / ULMO2013). Več informacij si lahko preberete v Pomoči."},
             {"Podatek s pravilnikom o dostavi podatkov ni predpisan, vendar priporočamo, da ga vnesete."},
             {"Pomembna novost v letu 2005 je ta, da se za posamezno vrsto dohodka vnašajo letni zneski in ne mesečni kot v preteklih letih, zato program omogoča za zavezanca in vrsto dohodka le en vnos."},
             {"Za NEREZIDENTE, ki nimajo davčne številke je možen sledeč vnos: 00000000"},
         }},
        {"skupnosti.dat", 0, "",
         "ID_Skupnosti F!, Naziv S40!, KmgMid S9!",
         "=ID_Skupnosti P, Ikmgmid=KmgMid C, Inaziv=Naziv C",
         0,
         {}},
        {"VirSkupKm.dat", 1, "",
         "ID_SkupKm F!, LL S4!, ID_POsebe F!, ID_Skupnosti F!, ID_Zavezanec F!, Delez F, Znesek F, Rezident S1!",
         "=ID_SkupKm P, Idx_ID_POsebe=ID_POsebe C, Idx_ID_Skupnosti=ID_Skupnosti C, Idx_ID_Zavezanec=ID_Zavezanec C",
         0,
         {}},
        {"vrstaopro.dat", 0, "",
         "ID_VrstaOpro F!, Clen S3!, Tocka S2, Oznaka S4!, Naziv S61!",
         "=ID_VrstaOpro P, INaziv=Naziv C",
         0,
         {
             {"21", "4", "8003", "Doživljenjske mesečne rente, ki jo posameznik prejme po zakonu o žrtvah vojnega nasilja"},
             {"22", "1", "8007", "Starševski dodatek, ki ga upravičenci prejmejo  na podlagi zakona, ki ureja starševsko varstvo"},
             {"29", "2", "8012", "Nagrade v skladu z zakonom, ki ureja zakonsko zvezo in družinska razmerja"},
             {"31", "4", "8013", "Prejemki, ki jih rejnik ali izvajalec socialno-varstvene storitve oskrbe v drugi družini"},
             {"22", "3", "8014", "Denarne pomoči za brezposelnost, ki se izplačujejo iz proračuna v skladu z zakonom"},
             {"20", "8", "8015", "Pomoči in prejemki, ki jih država in samoupravna lokalna skupnost zagotavlja socialno ogroženim"},
             {"31", "1", "8016", "Prejemki za občasno delo invalidov, ki niso v delovnem razmerju in so vključeni v programe po predpisih"},
             {"21", "3", "8017", "Invalidnine, invalidski dodatek in dodatek za posebno invalidnost po zakonu o vojnih in nadomestilo za invalidnost"},
             {"23", "3", "8018", "Varstveni dodatek k pokojnini po zakonu o pokojninskem in invalidskem zavarovanju"},
             {"23", "4", "8019", "Dodatek za pomoč in postrežbo po zakonu o vojnih veteranih, zakonu o vojnih invalidih"},
             {"25", "1", "8020", "Štipendije in drugi prejemki, izplačani osebi, ki je vpisana kot učenec, dijak ali študent"},
             {"31", "5", "8030", "Denarne nagrade za osvojeno medaljo na olimpijskih igrah ter svetovnih, evropskih in drugih mednarodnih prvenstvih"},
             {"24", "3", "8031", "Dohodki, prejeti na podlagi pogodbe o vojaški službi v rezervni sestavi"},
             {"24", "6", "8032", "Dohodki, prejeti na podlagi pogodbe o prostovoljnem služenju vojaškega roka"},
             {"32", "3", "8035", "Pokojninske rente in odkupne vrednosti, izplačane v skladu z zakonom o prvem pokojninskem skladu"},
             {"21", "5", "8036", "Veteranski dodatek po zakonu o vojnih veteranih"},
             {"31", "3", "8041", "Posebni dodatek po zakonu o posebnem dodatku za socialno ogrožene"},
             {"20", "6", "8042", "Pomoči, ki jih socialno ali drugače ogroženim osebam izplačajo organizacije, ki imajo status humanitarne organizacije"},
             {"20", "7", "8043", "Pomoči, ki jih pomoči potrebnim osebam izplačajo dobrodelne ustanove"},
             {"24", "4", "8044", "Dohodki, prejeti na podlagi pogodbe o služni v Civilni zaščiti, razen od nadomestil plače oziroma izgubljenega zaslužka"},
             {"25", "2", "8045", "Prejemki , izplačani za kritje šolnine in stroškov prevoza ter bivanja osebi, ki je vpisana kot učenec, dijak ali študent"},
             {"31", "2", "8046", "Prejemki za delo pripornikov, obsojencev in mladoletnikov"},
             {"31", "3", "8047", "Prejemki za opravljanje občasne ali začasne nege ali pomoči invalidom"},
             {"20", "2", "8048", "Subvencije, ki se v skladu s posebnimi predpisi izplačujejo iz proračuna"},
             {"30", "1", "8049", "Zamudne obresti, izplačane na podlagi sodne ali upravne odločbe kot tudi izplačane na podlagi sodne ali izvensodne poravnave ali poravnave v upravnem postopku"},
             {"29", "2", "8051", "Denarne pomoči, ki jo posameznik prejme zaradi naravne in druge nesreče v skladu s posebnimi predpisi"},
             {"31", "4", "8052", "Subvencije, ki pripada mladi družini kot spodbuda za prvo reševanje stanovanjskega vprašanja in po zakonu, ki ueja nacionalno stanovanjsko varčevalno shemo"},
             {"22", "3", "8053", "Enkratne denarne pomoči po zakonu , ki ureja varstvo pred naravnimi in drugimi nesrečami, zakonu o obrambi in zakonu o notranjih zadevah"},
             {"20", "8", "8054", "Otroški dodatek, dodatek za veliko družino in dodatek za nego in varstvo otroka po zakonu, ki ureja starševsko varstvo in družinske prejemke"},
             {"31", "1", "8055", "Nadomestila za uporabo sredstev, ki jih je zavezanec dal na razpolago  za obrambne potrebe in potrebe varstva pred nesrečami"},
             {"21", "3", "8056", "Dohodki v zvezi s prostovoljnim usposabljanjem za nepoklicno opravljanje nalog zaščite, reševanja in pomoči v skladu s posebnimi predpisi"},
             {"23", "3", "8057", "Odškodnine neupravičeno obsojenim in priprtim v skladu z zakonom, ki ureja kazenski postopek"},
             {"23", "4", "8058", "Odškodnine upravičencem po zakonu, ki ureja povrnitev škode osebam, okuženim z virusom HIV"},
             {"25", "1", "8059", "Odškodnine po zakonu, ki ureja plačilo odškodnine žrtvam vojnega in povojnega nasilja in podobne odškodnine"},
             {"31", "5", "8060", "Odškodnine v skladu z zakonom, ki ureja denacionalizacijo in zakonom, ki ureja izvrševanje kazenskih sankcij v denarju"},
             {"24", "3", "8061", "Odškodnine na podlagi sodbe sodišča zaradi osebnih poškodb (telesnih poškodb, bolezni ali smrti) ali škode na osebnem premoženju, vključno z zamudnimi obrestmi"},
             {"24", "6", "8062", "Odškodnine žrtvam kaznivih dejanj po zakonu, ki ureja odškodnine žrtvam kaznivih dejanj, razen odškodnine, ki predstavlja nadomestilo za izgubljeni dohodek"},
             {"32", "3", "8063", "Denarne odškodnine za nepremoženjsko škodo, prejete v skladu z določbami zakona, ki ureja varstvo pravice do sojenja brez nepotrebnega odlašanja"},
             {"21", "5", "8064", "Povračila stroškov sodnega ali upravnega postopka, ki jih je fizični osebi dolžna plačati druga oseba na podlagi sodne ali upravne odločbe oziroma sklepa"},
             {"31", "3", "8065", "Posmrtnina, izplačana posamezniku iz Sklada vzajemne samopomoči, katerega ustanovitelj je Zveza društev upokojencev Slovenije"},
             {"21", "5", "8066", "Prejemki, ki jih osebam s statusom begunca v Sloveniji, osebam z začasnim zatočiščem v Sloveniji in tujcem, ki jim je dovoljeno začasno zadrževanje v Sloveniji"},
             {"31", "3", "8067", "Nadomestilo preživnine, izplačane na podlagi zakona, ki ureja jamstveni in preživninski sklad"},
         }},
        {"viropr.dat", 0, "",
         "ID_VIROPR F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrstaOpro F!, Znesek F, Datum D, Rezident S1",
         "=ID_VIROPR P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_VrstaOpro C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrstaOpro C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrstaOpro C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C, ID_ID_VrastaOpro=ID_VrstaOpro C",
         0,
         {}},
        {"VrstaOprkm.dat", 0, "",
         "ID_VrstaOprkm F!, Clen S3, Tocka S2, Oznaka S4!, Naziv S61!",
         "=ID_VrstaOprkm P, INaziv=Naziv C",
         0,
         {
             {"", "", "8100", "Dohodki v zvezi z opravljanjem osnovne kmetijske in osnovne gozdarske dejavnosti"},
             {"", "", "8101", "Plačila iz naslova ukrepov kmetijske politike, pridobljenih v zvezi z dolgoročnimi vlaganji"},
             {"", "", "8102", "Izplačila na podlagi zavarovanja za škodo na premoženju"},
             {"", "", "8103", "Denarne pomoči, ki jo posameznik prejme zaradi naravne in druge nesreče"},
             {"", "", "8104", "Plačila za vodenje knjigovodstva na kmetijah po uradni metodologiji Evropske unije"},
         }},
        {"VirOprkm.dat", 0, "",
         "ID_VirOprkm F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrstaOprkm F!, Znesek F, Datum D, Rezident S1",
         "=ID_VirOprkm P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_VrstaOprkm C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrstaOprkm C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrstaOprkm C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C",
         0,
         {}},
        {"VrstaSub.dat", 0, "",
         "ID_VrstaSub F!, Clen S3, Tocka S2, Oznaka S4, Naziv S61",
         "=ID_VrstaSub P, INaziv=Naziv C",
         0,
         {
             {"", "", "", ""},
         }},
        {"VirSub.dat", 0, "",
         "ID_VirSub F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrstaSub F, Znesek F, Datum D, Rezident S1",
         "=ID_VirSub P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_VrstaSub C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrstaSub C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrstaSub C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C",
         0,
         {}},
        {"vrstadohpov.dat", 0, "",
         "ID_vrstaDohPov F!, Sifra S4!, Naziv S61!, Z8 S1, Z9 S1, Z10 S1, Z11 S1",
         "=ID_vrstaDohPov P",
         60,
         {
             {"1101", "Plače, nadomestila plače in povračila stroškov v zvezi z delo", "X", "T", "F", "F"},
             {"1102", "Bonitete", "X", "T", "F", "F"},
             {"1103", "Regres za letni dopust", "X", "T", "F", "F"},
             {"1104", "Jubilejne nagrade, odpravnine ob upokojitvi in solidarnostne", "X", "T", "F", "F"},
             {"1106", "Pokojnine iz naslova  obveznega pokojninskega in invalidskega", "X", "T", "F", "F"},
             {"1107", "Nadomestila iz naslova obveznega  pokojninskega in invalidske", "X", "T", "F", "F"},
             {"1108", "Nadomestila in drugi dohodki iz naslova obveznega socialnega", "X", "T", "F", "F"},
             {"1109", "Drugi dohodki iz delovnega razmerja", "T", "T", "F", "F"},
             {"4100", "Dohodek iz oddaje premoženja v najem", "X", "F", "T", "F"},
             {"6300", "Preostali drugi dohodki", "X", "F", "F", "F"},
         }},
        {"virpovp.dat", 0, "",
         "ID_VIRPOVP F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrstaDohPov F!, Znesek F, Prispevki F, Stroski F, Datum D, MesOd S2, LetoOd S4, MesDo S2, LetoDo S4, Rezident S1",
         "=ID_VIRPOVP P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_VrstaDohPov C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrstaDohPov C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrstaDohPov C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C, ID_ID_VrastaDohPov=ID_VrstaDohPov C",
         0,
         {}},
        {"VrstaAps.dat", 0, "",
         "ID_VrstaAps F!, Sifra S4!, Naziv S61!, Z8 S1, Z9 S1",
         "=ID_VrstaAps P, Isifra=Sifra C, INaziv=Naziv C",
         65,
         {
             {"3213", "Dohodek agrarne skupnosti, ki ni v zvezi z dolgoročnimi vlaganji,", "X", "T"},
             {"3223", "Dohodek agrarne skupnosti v zvezi z dolgoročnimi vlaganji", "X", "T"},
         }},
        {"VirAps.dat", 0, "",
         "ID_VirAps F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrstaAps F!, Znesek F, AkontacijaRS F",
         "=ID_VirAps P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_VrstaAps C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrstaAps C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrstaAps C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C",
         0,
         {}},
        {"VrstaVdc.dat", 0, "",
         "ID_VrstaVdc F!, Sifra S4, Naziv S61!",
         "=ID_VrstaVdc P, Isifra=Sifra C, INaziv=Naziv C",
         0,
         {
             {"A1", "otrok do 18. leta starosti"},
             {"A2", "otrok od 18. do 26. leta starosti, ki nadaljuje šolanje"},
             {"A3", "otrok po 26. letu starosti, če se vpiše na študij do 26. leta"},
             {"A4", "otrok, starejši od 18 let, ki se ne izobražuje in je za delo sposoben"},
             {"A5", "otrok, ki potrebuje nego in varstvo in ima pravico do dodatka"},
             {"B", "za delo nezmožen otrok vskladu s predpisi o družbenem varstvu duševno in telesno prizadetih oseb"},
             {"C", "zakonec ali zunajzakonski partner, ki ni zaposlen in ne opravlja dejavnosti"},
             {"D", "starši oziroma posvojitelji zavezanca"},
             {"E", "drug član kmetijskega gospodinjstva"},
         }},
        {"VirVdc.dat", 0, "",
         "ID_VirVdc F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_Clana F!, Ime_Clana S20!, Priimek_Clana S20!, Od_MM S4!, Do_MM S4!, ID_VrstaVdc F!",
         "=ID_VirVdc P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_Clana C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_Clana C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_Clana C, I_4=LL;ID_Zavezanec;ID_POsebe;Priimek_Clana;Ime_Clana C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C, ID_ID_Clana=ID_Clana C, ID_ID_VrstaVdc=ID_VrstaVdc C",
         0,
         {}},
        {"VirInv.dat", 0, "",
         "ID_VirInv F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!",
         "=ID_VirInv P, I_1=LL;ID_POsebe;ID_Zavezanec C, I_3=LL;ID_Zavezanec;ID_POsebe C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C",
         0,
         {}},
        {"VrstaObr.dat", 0, "",
         "ID_VrstaObr F!, Sifra S4!, Naziv S61!, Z8 S1",
         "=ID_VrstaObr P, Isifra=Sifra C, INaziv=Naziv C",
         0,
         {
             {"5300", "Obresti na denarne depozite pri bankah in hranilnicah", "X"},
         }},
        {"VirObr.dat", 0, "",
         "ID_VirObr F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrstaObr F!, Znesek F",
         "=ID_VirObr P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_VrstaObr C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrstaObr C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrstaObr C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C",
         0,
         {}},
        {"VrstaOdiv.dat", 0, "",
         "ID_VrstaOdiv F!, Sifra S4!, Naziv S61!, Z8 S1, Z9 S1, Z10 S1",
         "=ID_VrstaOdiv P, Isifra=Sifra C, INaziv=Naziv C",
         0,
         {
             {"5800", "Dividende, izplačane preko plačnika davka, ki ni dolžan izračunati in odtegniti davka", "X", "F", "T"},
         }},
        {"VirOdiv.dat", 0, "",
         "ID_VirOdiv F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrstaOdiv F!, Znesek F, Dohodnina F, DohodninaEU F, Rezident S1",
         "=ID_VirOdiv P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_VrstaOdiv C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrstaOdiv C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrstaOdiv C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C",
         0,
         {}},
        {"Vrsta6600.dat", 0, "",
         "ID_Vrsta6600 F!, Sifra S4!, Naziv S61!, Z8 S1, Z9 S1, Z10 S1",
         "=ID_Vrsta6600 P, Isifra=Sifra C, INaziv=Naziv C",
         0,
         {
             {"6600", "Dohodek, ki se všteva v letno davčno osnovo, od katerega se akontacija dohodnine izračuna na podlagi napovedi zavezanca", "X", "T", "T"},
         }},
        {"Vir6600.dat", 0, "",
         "ID_Vir6600 F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_Vrsta6600 F!, Znesek F, Dohodnina F, DohodninaEU F, Rezident S1",
         "=ID_Vir6600 P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_Vrsta6600 C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_Vrsta6600 C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_Vrsta6600 C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C",
         0,
         {}},
        {"VrstaPon.dat", 0, "",
         "ID_VrstaPon F!, Sifra S4!, Naziv S61!, Z8 S1, Z9 S1, Z10 S1, Z11 S1, Z12 S1",
         "=ID_VrstaPon P, Isifra=Sifra C, INaziv=Naziv C",
         70,
         {
             {"7110", "Plača in nadomestilo plače", "X", "T", "X", "T", "T"},
             {"7111", "Plačilo za vodenje poslov na podlagi poslovnega razmerja", "X", "T", "X", "T", "T"},
             {"7120", "Nagrade za poslovno uspešnost", "X", "T", "F", "T", "T"},
             {"7130", "Odpravnine", "X", "T", "F", "T", "T"},
             {"7140", "Dohodki na podlagi udeležbe v dobičku", "X", "T", "F", "T", "T"},
             {"7150", "Bonitete v obliki pravice do nakupa delnic in darila", "X", "T", "F", "T", "T"},
             {"7160", "Drugi dohodki za vodenje poslov poslovnega subjekta", "X", "T", "F", "X", "T"},
             {"7210", "Sejnine", "X", "T", "X", "T", "T"},
             {"7220", "Dohodki na podlagi udeležbe v dobičku", "X", "T", "F", "X", "T"},
             {"7230", "Drugi dohodki za opravljanje nadzora poslovnega subjekta", "X", "T", "F", "T", "T"},
         }},
        {"VirPon.dat", 0, "",
         "ID_VirPon F!, LL S4!, ID_POsebe F!, ID_Zavezanec F!, ID_VrstaPon F!, Znesek F, Dohodnina F, Datum D, ZnesekO F, DohodninaO F, Rezident S1",
         "=ID_VirPon P, I_1=LL;ID_POsebe;ID_Zavezanec;ID_VrstaPon C, I_2=LL;ID_POsebe;ID_Zavezanec;ID_VrstaPon C, I_3=LL;ID_Zavezanec;ID_POsebe;ID_VrstaPon C, ID_ID_POSEBE=ID_POsebe C, ID_ID_Zavezanec=ID_Zavezanec C",
         0,
         {}},
        {"VirUmik.dat", 0, "",
         "ID_VirUmik F!, LL S4!, ID_POsebe F!, Tip_Vira S20!, Oznaka_Vrste F!",
         "=ID_VirUmik P, I_1=LL;ID_POsebe;Tip_Vira C",
         0,
         {}},
    };
    return s;
}

// Throws Error whose text starts with "Schema catalogue: " and names the file and the faulty item.
// Marked noreturn so that the failed checks and the switch default in the parsers need no return
// path after the call.
[[noreturn]] void badCatalogue(const QString &what) { throw Error(QStringLiteral("Schema catalogue: ") + what); }

// Turns one "Name Type" item into a FieldDef: the name, the type from the first letter, a required
// flag from a trailing "!" and, for strings, the width. Example: "Naziv S61!" gives Naziv,
// required, String of size 61; "Znesek F" gives an optional Float. Any other shape throws through
// badCatalogue with the file name.
FieldDef parseField(const QString &item, const QString &file)
{
    // SkipEmptyParts lets double blanks pass. A third word, such as a blank inside a name, or a
    // missing type makes the count differ from two and throws.
    const QStringList p = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.size() != 2)
        badCatalogue(file + QStringLiteral(": field '") + item + QLatin1Char('\''));
    FieldDef f;
    f.name = p.at(0);
    QString type = p.at(1);
    // The "!" is stripped before the letter is read, so "S4!" is then parsed as "S4".
    f.required = type.endsWith(QLatin1Char('!'));
    if (f.required)
        type.chop(1);
    // A type of just "!" is empty after the chop. It maps to a blank so that it falls to the
    // default and throws instead of reading past the end.
    switch (type.isEmpty() ? u' ' : type.at(0).unicode()) {
    case u'S': {
        bool ok = false;
        // The type is set before the size is checked, but a bad size throws, so a half-filled
        // FieldDef never leaves this function.
        f.type = FieldType::String;
        // The digits after S must form a number from 1 to 250. "S" alone fails toInt and "S0" is
        // below the range; the widest field in the catalogue, the hints text, is exactly S250.
        f.size = type.mid(1).toInt(&ok);
        if (!ok || f.size < 1 || f.size > 250)
            badCatalogue(file + QStringLiteral(": size of ") + f.name);
        break;
    }
    case u'F':
        f.type = FieldType::Float;
        break;
    case u'I':
        f.type = FieldType::Integer;
        break;
    case u'D':
        f.type = FieldType::Date;
        break;
    default:
        badCatalogue(file + QStringLiteral(": type of ") + f.name);
    }
    return f;
}

// Turns one "Name=Field;Field Kind" item into an IndexDef. Example:
// "I_1=LL;ID_VrVira;ID_POsebe;ID_Zavezanec C" gives name I_1, four fields in that order and kind
// CaseInsensitive; "=ID_VIRPN2 P" gives an empty name and Primary, the form every entry uses for
// its primary index.
IndexDef parseIndex(const QString &item, const QString &file)
{
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    // Computed before the check. With no "=", eq is -1 and mid(0) is the whole item, which may
    // still split into two words, so the eq test below is what rejects it.
    const QStringList p = item.mid(eq + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (eq < 0 || p.size() != 2)
        badCatalogue(file + QStringLiteral(": index '") + item + QLatin1Char('\''));
    IndexDef ix;
    // Blanks before "=" are dropped by trimmed. Blanks inside the field list cannot reach this
    // point, because they would have made more than two words above.
    ix.name = item.left(eq).trimmed();
    ix.fields = p.at(0).split(QLatin1Char(';'));
    // The kind must be exactly one of the capital letters P, C or N; anything else, lower case
    // included, throws with the index name.
    if (p.at(1) == QLatin1String("P"))
        ix.kind = IndexKind::Primary;
    else if (p.at(1) == QLatin1String("C"))
        ix.kind = IndexKind::CaseInsensitive;
    else if (p.at(1) == QLatin1String("N"))
        ix.kind = IndexKind::Plain;
    else
        badCatalogue(file + QStringLiteral(": kind of index ") + ix.name);
    // The fields keep the order in which the item lists them.
    return ix;
}

QVariant builtInValue(const FieldDef &f, const QString &text, int pad)
{
    switch (f.type) {
    case FieldType::String:
        // Texts already as long as pad or longer come back unchanged, and fields with any other
        // name are never padded even when pad is set.
        if (pad > 0 && f.name == QLatin1String("Naziv") && text.size() < pad)
            return text + QString(pad - text.size(), QLatin1Char(' '));
        // Any other string, an empty one included, is returned as text. So "" in a built-in row
        // stores an empty string, not null: the single row of VrstaSub.dat gets empty Clen, Tocka,
        // Oznaka and Naziv.
        return text;
    case FieldType::Integer:
        return text.isEmpty() ? QVariant() : QVariant(text.toInt());
    case FieldType::Float:
        return text.isEmpty() ? QVariant() : QVariant(text.toDouble());
    // Date, and the three types parseField never produces, leave the switch and reach the last
    // line. It passes the text through unchanged, or gives null when the text is empty.
    case FieldType::Date:
    case FieldType::Boolean:
    case FieldType::Memo:
    case FieldType::Blob:
        break;
    }
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Builds the catalogue from sources(), one CatalogueTable per entry, in the same order. For each
// entry it derives the table name, sets the marker, parses fields and indexes, flags the hints
// table and converts the built-in rows. The first malformed entry throws and nothing is returned,
// so a catalogue error surfaces on the first call to SchemaCatalogue.
QList<CatalogueTable> build()
{
    QList<CatalogueTable> out;
    for (const Source &s : sources()) {
        CatalogueTable t;
        t.fileName = QString::fromUtf8(s.file);
        // Drops the last four characters, the ".dat" that every entry ends with, so
        // "VirSkupKm.dat" becomes the table "VirSkupKm".
        t.definition.name = t.fileName.chopped(4);
        // The marker pairs the entry's version and description with a third value that is the same
        // for every table, so within the catalogue only version and description vary from table to
        // table.
        t.definition.marker = {s.version, QString::fromUtf8(s.description), 1060};
        // The whole list is split on ", " exactly. Two items joined by a bare comma would reach
        // parseField as one item with too many words, and it would throw.
        for (const QString &item : QString::fromUtf8(s.fields).split(QStringLiteral(", ")))
            t.definition.fields << parseField(item, t.fileName);
        for (const QString &item : QString::fromUtf8(s.indexes).split(QStringLiteral(", ")))
            t.definition.indexes << parseIndex(item, t.fileName);
        // Only the hints table sporocila.dat is flagged. The builder makes that table anew at
        // every start, so after each start it holds exactly the rows listed for it.
        t.rebuiltAtEveryStart = t.fileName == QLatin1String("sporocila.dat");
        // Entries whose rows list is empty skip this loop and end with no built-in rows.
        for (qsizetype r = 0; r < s.rows.size(); ++r) {
            const QStringList &texts = s.rows.at(r);
            // Every row must have one value per field after the key. Example: davcna.dat has three
            // fields, so each of its two-value rows passes; a row with three values would throw,
            // naming the row (counted from 1) and its value count.
            if (texts.size() + 1 != t.definition.fields.size())
                badCatalogue(t.fileName + QStringLiteral(": row %1 has %2 values").arg(r + 1).arg(texts.size()));
            // The key is r + 1 as a double, matching the F type of the first field in every entry
            // that has rows: the first row gets 1.0, the fifteenth 15.0.
            QVariantList row{double(r + 1)};
            for (qsizetype i = 0; i < texts.size(); ++i)
                row << builtInValue(t.definition.fields.at(i + 1), texts.at(i), s.pad);
            // The finished row holds the key and then one value per remaining field, the same
            // count as the field list.
            t.builtInRows << row;
        }
        out << t;
    }
    return out;
}

} // namespace

// Returns the catalogue, built on first use and kept for the life of the program, so references
// and pointers into it stay valid. If build throws, the static stays uninitialised, and the next
// call builds again and throws again on the same entry.
const QList<CatalogueTable> &SchemaCatalogue()
{
    static const QList<CatalogueTable> catalogue = build();
    return catalogue;
}

// Finds a table by its file name or its table name, both compared without regard to case, so
// "VIRDOH", "virdoh.DAT" and "virdoh.dat" all give the virdoh.dat entry. The name must be given in
// full, as no prefix is matched.
const CatalogueTable *FindCatalogueTable(const QString &name)
{
    // Walks every entry in catalogue order and returns the first match; it builds the catalogue if
    // this is the first call.
    for (const CatalogueTable &t : SchemaCatalogue())
        if (t.fileName.compare(name, Qt::CaseInsensitive) == 0 || t.definition.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    // An unknown name is not an error here; callers must check for nullptr.
    return nullptr;
}

} // namespace kqz
