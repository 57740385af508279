/*
 * Describes each delivery file the writers produce: its fixed-width line as a list of fields
 * (caption, width, alignment, source column, scaling), the query that yields its lines, the query
 * of its kind codes and, for some files, the test run on each line. Vzorci builds the table of
 * files once, pairing each file name with a function that builds its description and with its line
 * query; OpisDatoteke finds a file by name and calls that function. The column a field names must
 * be an alias its file's query selects, so a layout and its query change together. Each query is
 * returned as its clauses in order: SELECT, FROM, an optional GROUP BY, then ORDER BY.
 */
#include "U022Vzorci.h"

#include "U022Preveri.h"
#include "U022Vir.h"
#include "database.h"
#include "errors.h"

namespace kqz {

// clang-format off

TVrsta GlavaVrstice(const char *davIz, const char *davZa, const char *ime, const char *priimek)
{
    // The six fields that open most layouts: the arguments name the columns of the payer's and
    // taxpayer's tax numbers and of the taxpayer's names. ZapSt is numeric and reads no column.
    return {
        Polje("Leto",                         2, 'D', 0, false, "LL"),
        Polje("Davčna številka Izplačevalca", 8, 'L', 0, false, davIz),
        Polje("ZapSt",                        7, 'D', 0, true,  ""),
        Polje("Davčna številka zavezanca",    8, 'L', 0, false, davZa),
        Polje("Ime zavezanca",               20, 'L', 0, false, ime),
        Polje("Priimek zavezanca",           20, 'L', 0, false, priimek),
    };
}

namespace {

// An amount field of twelve positions read from stolpec and scaled by mnozitelj: with the default
// 100 an amount of 12.34 is written from 1234 cents. rezerva is 1 unless given; kmetijstvo passes
// 0 so its amount fills all twelve positions.
TPolje znesek(const char *opis, const char *stolpec, int rezerva = 1, int mnozitelj = 100)
{
    return Polje(opis, 12, 'D', rezerva, true, stolpec, mnozitelj);
}

// A date field: Datum marks it as a date, and PrazenDatum holds the text it takes when the date is
// empty, eight blanks unless given, as VIRPN2.DAT's "00000000".
TPolje datum(const char *opis, int dolzina, char poravnava, const char *stolpec, const char *prazen = "        ")
{
    TPolje p = Polje(opis, dolzina, poravnava, 0, false, stolpec);
    p.Datum = true;
    p.PrazenDatum = QString::fromLatin1(prazen);
    return p;
}

// A field whose value is set here, not read from a column, as the income code "5200" of
// VIR5200.DAT; stevilcno marks it numeric, as the blank counts of VIRPN2.DAT's plan record.
TPolje konstanta(const char *opis, int dolzina, char poravnava, const char *vrednost, bool stevilcno = false)
{
    TPolje p = Polje(opis, dolzina, poravnava, 0, stevilcno, "");
    p.Vrednost = QString::fromLatin1(vrednost);
    return p;
}

// The numbers (from 1) of the layout's fields with these fields' captions. A layout whose lines
// take subsets of its fields names them so: a field put in between shifts none of them.
QList<int> numbers(const TVrsta &vrsta, std::initializer_list<const TPolje *> polja)
{
    QList<int> out;
    for (const TPolje *p : polja) {
        qsizetype i = 0;
        // The first field with that caption wins: of two fields with the same caption, as the two
        // "Prazno polje" of VIROPR.DAT, only the first can be named.
        while (i < vrsta.size() && vrsta.at(i).Opis != p->Opis)
            ++i;
        // A caption missing from the layout throws Error naming it, so a description is never
        // built with a wrong field number.
        if (i == vrsta.size())
            throw Error(QStringLiteral("Ni polja %1").arg(p->Opis));
        // Counted from 1: ZapSt, the third field of VIRPN2.DAT's line, is 3.
        out << int(i + 1);
    }
    return out;
}

// One field's number, e.g. 7 for the premium sum in VIRPN2.DAT's plan record.
int number(const TVrsta &vrsta, const TPolje &polje) { return numbers(vrsta, {&polje}).first(); }

// The query of a family kind: the income table as VIR, the payer IZP, the taxpayer ZAV and the
// code list as VRSTA (joined by its key) under the criterion's names. Tax numbers and codes are
// digits: their plain order is the order of the collation. The lines follow the payer's and the
// taxpayer's tax numbers, then orderBy; the taxpayer's key (and then tail) only breaks ties, so
// taxpayers who share a number ("00000000") do not reorder the codes.
QStringList druzina(const QString &select, const QString &table, const QString &codeTable, const QString &codeKey,
                    const QString &groupBy, const QString &orderBy, const QString &tail = QString())
{
    // Both people come from POsebe, IZP through the row's ID_POsebe and ZAV through ID_Zavezanec;
    // these are inner joins, so a row whose payer or taxpayer has no POsebe row yields no line.
    QString from = QStringLiteral("FROM %1 VIR JOIN POsebe IZP ON IZP.ID_POsebe = VIR.ID_POsebe "
                                  "JOIN POsebe ZAV ON ZAV.ID_POsebe = VIR.ID_Zavezanec").arg(table);
    // A family without a code list, as VirInv, has no VRSTA, so its select list must name no VRSTA
    // column.
    if (!codeTable.isEmpty())
        from += QStringLiteral(" JOIN %1 VRSTA ON VRSTA.%2 = VIR.%2").arg(codeTable, codeKey);
    // Every family query begins with the aliases LL, DavIz, DavZa, NazZa and PriZa; select is
    // appended after the comma, so it must be a column list with no leading comma.
    QStringList sql{QStringLiteral("SELECT VIR.LL AS LL, IZP.DavSt AS DavIz, ZAV.DavSt AS DavZa, ZAV.P_Oseba AS NazZa, "
                                   "ZAV.Priimek AS PriZa, ") + select,
                    from};
    if (!groupBy.isEmpty())
        sql << QStringLiteral("GROUP BY ") + groupBy;
    // orderBy and tail must each start with a comma. For VirObr, vrstica gives "ORDER BY DavIz
    // COLLATE BINARY, DavZa COLLATE BINARY, Sifra COLLATE BINARY, VIR.ID_Zavezanec,
    // VIR.ID_VirObr"; with an empty orderBy, as VirInv's, the tax numbers are followed straight by
    // the keys.
    sql << QStringLiteral("ORDER BY DavIz COLLATE BINARY, DavZa COLLATE BINARY") + orderBy + QStringLiteral(", VIR.ID_Zavezanec") + tail;
    return sql;
}

// The roles of the row's payer and taxpayer, for the existence test of its line.
const char *const kVloge = ", IZP.PF AS PFIz, ZAV.PF AS PFZa";

// A family kind's rows one line each, in the order of their codes.
QStringList vrstica(const QString &select, const QString &table, const QString &codeTable, const QString &codeKey,
                    const QString &order = QStringLiteral(", Sifra COLLATE BINARY"))
{
    // Adds the role columns the existence test reads and the row's own key as ID_<table>, e.g.
    // "VIR.ID_VirObr AS ID_VirObr"; the same key closes the order, so rows equal in every other
    // sort column still come out in a fixed order. There is no GROUP BY.
    return druzina(select + QLatin1String(kVloge) + QStringLiteral(", VIR.ID_") + table + QStringLiteral(" AS ID_") + table, table, codeTable, codeKey, QString(),
                   order, QStringLiteral(", VIR.ID_") + table);
}

// A family kind's rows summed per payer, taxpayer, kind and residence (by their keys).
QStringList vsota(const QString &table, const QString &codeTable, const QString &codeKey)
{
    // Codes here are the code list's Oznaka, as oznake lists them. Without a code table every row
    // gets the empty code, so all rows of one year, payer, taxpayer and residency make a single
    // line.
    const QString code = codeTable.isEmpty() ? QStringLiteral("'' AS Sifra") : QStringLiteral("VRSTA.Oznaka AS Sifra");
    // Year and residency group by their bytes, so "R" and "r" make separate lines; payer and
    // taxpayer group by key, so two people sharing a tax number stay apart.
    QString groupBy = QStringLiteral("VIR.LL COLLATE BINARY, VIR.ID_POsebe, VIR.ID_Zavezanec, ");
    if (!codeTable.isEmpty())
        groupBy += QStringLiteral("VIR.%1, ").arg(codeKey);
    groupBy += QStringLiteral("VIR.Rezident COLLATE BINARY");
    // SUM adds Znesek over the group: rows of 100.00 and 50.50 with the same payer, taxpayer, kind
    // and residency give one line of 150.50. After the tax numbers the lines follow the code, then
    // residency.
    return druzina(QStringLiteral("VIR.Rezident AS Rez, SUM(VIR.Znesek) AS Znesek, ") + code, table, codeTable, codeKey, groupBy,
                   codeTable.isEmpty() ? QStringLiteral(", Rez COLLATE BINARY") : QStringLiteral(", Sifra COLLATE BINARY, Rez COLLATE BINARY"));
}

// The code lists of the files read row by row: the whole table, ordered by Sifra.
QStringList vrste(const char *table) { return {QStringLiteral("SELECT *"), QStringLiteral("FROM ") + QLatin1String(table), QStringLiteral("ORDER BY Sifra")}; }
// The code lists of the summed files: Oznaka is renamed Sifra, the same name vsota gives the code
// of its lines.
QStringList oznake(const char *table, const char *key)
{
    return {QStringLiteral("SELECT %1, Oznaka AS Sifra").arg(QLatin1String(key)), QStringLiteral("FROM ") + QLatin1String(table),
            QStringLiteral("ORDER BY Oznaka")};
}

// The test of a file's lines with its registry override and the columns it reads.
void preverjanje(TOpisDatoteke &o, std::function<TPreveriVrstico(ErrorList &)> test, const char *pisiV, const char *znesek, const char *vrsta, const char *rezident)
{
    // Stores the test with the names of the override and of the line's amount, kind and residency
    // columns; a name is empty where the layout has no such column, as VIRVDC.DAT's amount.
    o.Preverjanje.Preveri = std::move(test);
    o.Preverjanje.PisiV = QLatin1String(pisiV);
    o.Preverjanje.StolpecZneska = QLatin1String(znesek);
    o.Preverjanje.StolpecVrste = QLatin1String(vrsta);
    o.Preverjanje.StolpecRezidenta = QLatin1String(rezident);
}

// The existence test of a file.
void obstoj(TOpisDatoteke &o, TObstoj t, const char *pisiV, const char *znesek, const char *vrsta, const char *rezident)
{
    // The lambda holds its own copy of t, so the description can be copied and its test run long
    // after obstojDruzine's value is gone.
    preverjanje(o, [t](ErrorList &napake) { return PreverjanjeObstoja(t, napake); }, pisiV, znesek, vrsta, rezident);
    // The test looks for the line's own row.
    o.Preverjanje.StolpecVlogeIzplacevalca = QStringLiteral("PFIz");
    // PFIz and PFZa are the aliases kVloge selects, so any file given this test must select
    // kVloge, as vrstica and virSkupKmSql do.
    o.Preverjanje.StolpecVlogeZavezanca = QStringLiteral("PFZa");
}

TObstoj obstojDruzine(const char *table, const char *codeTable, bool residency, const char *besedilo,
                      const char *konec = " ni vnešenih dohodkov!")
{
    TObstoj t;
    t.Tabela = QLatin1String(table);
    // A null or empty code table leaves Sifrant empty, the mark of a file without a kind code, as
    // VirInv; otherwise the key is ID_ plus the table name, e.g. ID_VrstaObr.
    if (codeTable && *codeTable) {
        t.Sifrant = QLatin1String(codeTable);
        t.KljucSifranta = QStringLiteral("ID_") + t.Sifrant;
    }
    // A file with residency reads it from the table's Rezident column, and its error names the
    // residency.
    if (residency)
        t.StolpecRezidenta = QStringLiteral("Rezident");
    // The texts hold č and š, so they are read as UTF-8; fromLatin1 would turn each of those
    // letters into two wrong characters.
    t.Besedilo = QString::fromUtf8(besedilo);
    t.Konec = QString::fromUtf8(konec);
    return t;
}

TOpisDatoteke virPovp()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIRPOVP.DAT");
    o.Polja = GlavaVrstice() + TVrsta{
        Polje("Vrsta prejemka",                4, 'L', 0, false, "Sifra"),
        znesek("Bruto",                          "Znesek"),
        znesek("Prispevki za socialno varnost",  "Prispevki"),
        znesek("Normirani stroški",              "Stroski"),
        Polje("Mesec Od",                      2, 'D', 0, false, "MesOd"),
        Polje("Leto Od",                       2, 'D', 0, false, "LetOd"),
        Polje("Mesec do",                      2, 'D', 0, false, "MesDo"),
        Polje("Leto do",                       2, 'D', 0, false, "LetDo"),
        Polje("Rezidentstvo",                  1, 'D', 0, false, "Rez"),
    };
    o.SQLVrst = vrste("VrstaDohPov");
    // PreverjanjePovp compares by kind and residency as well as amount, so the Sifra and Rez
    // columns are named along with Znesek.
    preverjanje(o, PreverjanjePovp, "PisiVPovp", "Znesek", "Sifra", "Rez");
    // Its test warns where the others err: the list is shown as the test left it.
    o.ZakljucnaNapaka = false;
    return o;
}

TOpisDatoteke virOpr()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIROPR.DAT");
    o.Polja = GlavaVrstice() + TVrsta{
        Polje("Vrsta prejemka",  4, 'L', 0, false, "Sifra"),
        znesek("Bruto",            "Znesek"),
        Polje("Prazno polje",   36, 'D', 0, false, ""),
        Polje("Rezidentstvo",    1, 'D', 0, false, "Rez"),
        Polje("Prazno polje",   27, 'D', 0, false, ""),
    };
    // No test is set here: the lines come from vsota, which selects no role columns for the
    // existence test.
    o.SQLVrst = oznake("VrstaOpro", "ID_VrstaOpro");
    return o;
}

// VIROPRKM.DAT and VIRSUB.DAT: the amount fills all twelve positions.
TOpisDatoteke kmetijstvo(const char *file, const char *table, const char *key)
{
    TOpisDatoteke o;
    o.Datoteka = QLatin1String(file);
    o.Polja = GlavaVrstice() + TVrsta{
        Polje("Vrsta prejemka", 4, 'L', 0, false, "Sifra"),
        znesek("Bruto",           "Znesek", 0),
        Polje("Rezidentstvo",   1, 'D', 0, false, "Rez"),
    };
    o.SQLVrst = oznake(table, key);
    return o;
}
// The two files differ only in name and code list.
TOpisDatoteke virOprkm() { return kmetijstvo("VIROPRKM.DAT", "VrstaOprkm", "ID_VrstaOprkm"); }
TOpisDatoteke virSub() { return kmetijstvo("VIRSUB.DAT", "VrstaSub", "ID_VrstaSub"); }

TOpisDatoteke virAps()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIRAPS.DAT");
    // Whole euros: the amounts are rounded, not turned into cents.
    o.Polja = GlavaVrstice() + TVrsta{
        Polje("Vrsta dohodka",                4, 'L', 0, false, "Sifra"),
        znesek("Dohodek",                       "Znesek", 1, 1),
        znesek("Znesek akontacije dohodnine ",  "AkontacijaRS", 1, 1),
    };
    o.SQLVrst = vrste("VrstaAps");
    // This file has no residency, so neither the layout nor the test has a residency column.
    obstoj(o, obstojDruzine("VirAps", "VrstaAps", false,
                            "VIRAPS.DAT - podatki o dohodkih, izplačanih agrarnim in pašnim skupnostim za "),
           "PisiVAps", "Znesek", "Sifra", "");
    return o;
}

TOpisDatoteke virObr()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIROBR.DAT");
    o.Polja = GlavaVrstice() + TVrsta{
        Polje("Vrsta dohodka", 4, 'L', 0, false, "Sifra"),
        znesek("Dohodek",        "Znesek"),
    };
    o.SQLVrst = vrste("VrstaObr");
    obstoj(o, obstojDruzine("VirObr", "VrstaObr", false,
                            "VIROBR.DAT - podatki o obrestih na denarne depozite pri bankah in hranilnicah za "),
           "PisiVObr", "Znesek", "Sifra", "");
    return o;
}

// VIRODIV.DAT and VIR6600.DAT share their layout and the text of their test.
TOpisDatoteke dividende(const char *file, const char *table, const char *codeTable, const char *besedilo, const char *pisiV)
{
    TOpisDatoteke o;
    o.Datoteka = QLatin1String(file);
    o.Polja = GlavaVrstice() + TVrsta{
        Polje("Vrsta dohodka",             4, 'L', 0, false, "Sifra"),
        znesek("Dohodek",                    "Znesek"),
        znesek("Znesek dohodnine v RS",      "Dohodnina"),
        znesek("Znesek dohodnine v tujini",  "DohodninaEU"),
        Polje("Rezidentstvo",              1, 'D', 0, false, "Rez"),
    };
    o.SQLVrst = vrste(codeTable);
    // Both dividend tables carry Rezident, so the test is given residency (true) and the line's
    // Rez column.
    obstoj(o, obstojDruzine(table, codeTable, true, besedilo), pisiV, "Znesek", "Sifra", "Rez");
    return o;
}
TOpisDatoteke virOdiv()
{
    return dividende("VIRODIV.DAT", "VirOdiv", "VrstaOdiv", "VIRODIV.DAT - podatki o obrestih in dividendah za ", "PisiVOdiv");
}
TOpisDatoteke vir6600()
{
    return dividende("VIR6600.DAT", "Vir6600", "Vrsta6600", "VIR6600.DAT - podatki o obrestih in dividendah za ", "PisiV6600");
}

TVrsta poljaVirPon()
{
    return GlavaVrstice() + TVrsta{
        Polje("Vrsta dohodka",             4, 'L', 0, false, "Sifra"),
        znesek("Dohodek",                    "Znesek"),
        znesek("Prisp. za soc. var.",        "Dohodnina"),
        znesek("Dohodek za obdavčitev",      "ZnesekO"),
        znesek("Prisp. od dohodka za obd.",  "DohodninaO"),
        datum("Datum izplačila",           8, 'D', "Datum"),
    };
}

// The one line of a payer without rows: the working year, the payer, the first number, code
// 9999 and zero amounts.
QString praznaVirPon(int izplacevalec)
{
    // Built from the file's own layout, so the blank line has the width of the others; only the
    // values are filled below.
    TVrsta v = poljaVirPon();
    // A payer key of 0 skips the lookup and leaves the payer's tax number empty, as does a null
    // result.
    const QVariant davSt = izplacevalec ? selectValue(openConnection(QStringLiteral("MORVIK")),
                                                      QStringLiteral("SELECT DavSt FROM POsebe WHERE ID_POsebe = ?"), {izplacevalec})
                                        : QVariant();
    // The indices follow poljaVirPon: 0 year, 1 payer, 2 running number, 6 kind, 7 to 10 the four
    // amounts; 3 to 5 (the taxpayer) and 11 (the date) are not set. A field put in before them
    // shifts these numbers.
    v[0].Vrednost = DelovnoLeto();
    v[1].Vrednost = davSt.isNull() ? QString() : davSt.toString();
    v[2].Vrednost = QStringLiteral("1");
    v[6].Vrednost = QStringLiteral("9999");
    for (int i = 7; i <= 10; ++i)
        v[i].Vrednost = QStringLiteral("0");
    QString line;
    for (const TPolje &p : std::as_const(v))
        line += TDM022Pisec::OblikujPolje(p);
    return line;
}

TOpisDatoteke virPon()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIRPON.DAT");
    o.Polja = poljaVirPon();
    o.SQLVrst = vrste("VrstaPon");
    obstoj(o, obstojDruzine("VirPon", "VrstaPon", true,
                            "VIRPON.DAT - podatki o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in "
                            "gospodarske krize za "),
           "PisiVPon", "Znesek", "Sifra", "Rez");
    o.PraznaVrstica = praznaVirPon;
    return o;
}

TOpisDatoteke virVdc()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIRVDC.DAT");
    TPolje od = Polje("Mesec Od", 2, 'D', 0, false, "OD_MM");
    TPolje doM = Polje("Mesec do", 2, 'D', 0, false, "DO_MM");
    // Both month fields take '0' as their fill; every other field keeps what Polje gave it.
    od.PolniLevo = doM.PolniLevo = QLatin1Char('0');
    o.Polja = GlavaVrstice() + TVrsta{
        Polje("Davčna številka vzdrž. družin. člana", 8, 'L', 0, false, "DS_Clana"),
        Polje("Ime člana",                           20, 'L', 0, false, "Ime_Clana"),
        Polje("Priimek člana",                       20, 'L', 0, false, "Priimek_Clana"),
        od,
        doM,
        Polje("Oznaka vzdrž. druž. člana",            2, 'L', 0, false, "VrstaVdc"),
    };
    // A member's tax number is never a kind code: the file has no totals lines.
    o.PoljeVrste = 0;
    // The test has no amount column, since the layout has none, and reads the kind from VrstaVdc.
    obstoj(o, obstojDruzine("VirVdc", "VrstaVdc", false, "VIRVDC.DAT - podatki o vzdrževanih družinskih članih "), "PisiVVdc", "",
           "VrstaVdc", "");
    return o;
}

TOpisDatoteke virInva()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIRINVA.DAT");
    o.Polja = GlavaVrstice();
    o.PoljeVrste = 0;
    // Never overridden.
    obstoj(o, obstojDruzine("VirInv", "", false, "VIRINV.DAT - podatki o invalidih s 100% telesno okvaro ", " ni vnešenih podatkov!"), "",
           "", "", "");
    return o;
}

// The capital-gains files: grouped by the payer's key, one totals row for the file's constant
// income code, dates, and quantities and prices scaled.
TOpisDatoteke kapital(const char *file, const char *code, TVrsta polja)
{
    TOpisDatoteke o;
    o.Datoteka = QLatin1String(file);
    o.Polja = std::move(polja);
    o.StolpecSkupine = QStringLiteral("ID_Posebe");
    o.Vrste = {QLatin1String(code)};
    o.NiPoljaKonec = QStringLiteral(" !!");
    return o;
}

// A quantity or price: a whole number of its scale, halves to even.
TPolje kolicina(const char *opis, int dolzina, const char *stolpec, int mnozitelj = 1)
{
    return Polje(opis, dolzina, 'D', 0, true, stolpec, mnozitelj);
}

TOpisDatoteke vir5200()
{
    TPolje nabava = kolicina("Nabavna količina", 12, "Kol_nab", 10000);
    TPolje prodaja = kolicina("Prodajna količina", 12, "Kol_prod", 10000);
    // Securities and shares count in ten-thousandths; other capital in whole units.
    for (TPolje *p : {&nabava, &prodaja}) {
        // The scale is chosen per line from VRSTAVIRA: kinds 01 and 02 take mnozitelj, so 1.5
        // units are written as 15000; other kinds are written in whole units, so 1.5 becomes 2.
        p->MnoziteljStolpec = QStringLiteral("VRSTAVIRA");
        p->MnoziteljVrednosti = {QStringLiteral("01"), QStringLiteral("02")};
    }
    // PDAVST and FDAVST are the aliases kapitalSql gives the payer's and taxpayer's tax numbers.
    return kapital("VIR5200.DAT", "5200", GlavaVrstice("PDAVST", "FDAVST") + TVrsta{
        konstanta("Vrsta prejemka",                     4, 'L', "5200"),
        Polje("Vrsta kapitala",                         2, 'D', 0, false, "VRSTAVIRA"),
        Polje("Vrsta kapita II",                        1, 'D', 0, false, "VRSPOS"),
        Polje("Koda vrednostnega papirja",             12, 'L', 0, false, "VRSTA"),
        Polje("Izdajatelj vrednostnega papirja",       20, 'L', 0, false, "IZDAJATELJ"),
        datum("Datum pridobitve",                       8, 'D', "Dat_nab"),
        nabava,
        kolicina("Nabavna cena",                       12, "Cena_nab", 100),
        datum("Datum prodaje",                          8, 'D', "Dat_prod"),
        prodaja,
        kolicina("Prodajna cena",                      12, "Cena_prod", 100),
        Polje("Rezidentstvo",                           1, 'D', 0, false, "PretDod"),
    });
}

TOpisDatoteke vir5900()
{
    // vir5900Sql names the head columns differently (DSIzpl, DSZav, ImeZav, PriZav), so each is
    // passed.
    return kapital("VIR5900.DAT", "5900", GlavaVrstice("DSIzpl", "DSZav", "ImeZav", "PriZav") + TVrsta{
        konstanta("Vrsta prejemka",                     4, 'L', "5900"),
        Polje("Vrsta vred.papirja",                     2, 'D', 0, false, "VRSTAVIRA"),
        Polje("Oznaka vrednostnega papirja",           12, 'L', 0, false, "OznakaPap"),
        datum("Datum pridobitve",                       8, 'D', "Dat_nab"),
        kolicina("Nabavna količina",                   10, "Kol_nab"),
        datum("Datum prodaje",                          8, 'D', "Dat_prod"),
        kolicina("Prodajna količina",                  10, "Kol_prod"),
        kolicina("Znesek izplačanih obresti",          12, "ZnesekObr", 100),
        Polje("Rezidentstvo",                           1, 'D', 0, false, "Rez"),
    });
}

TOpisDatoteke virIfi()
{
    // Here quantities are whole units and prices ten-thousandths, where VIR5200.DAT writes prices
    // in hundredths.
    return kapital("VIRIFI.DAT", "8000", GlavaVrstice("PDAVST", "FDAVST") + TVrsta{
        konstanta("Vrsta prejemka",                     4, 'L', "8000"),
        Polje("Vrsta IFI",                              2, 'D', 0, false, "VRSTAVIRA"),
        Polje("Vrsta kapita II",                        1, 'D', 0, false, "VRSPOS"),
        Polje("ISIN koda, trgovalna koda IFI",         21, 'L', 0, false, "VRSTA"),
        Polje("Naziv IFI",                             40, 'L', 0, false, "IZDAJATELJ"),
        datum("Datum pridobitve",                       8, 'D', "Dat_nab"),
        kolicina("Nabavna količina",                   12, "Kol_nab"),
        kolicina("Nabavna cena",                       14, "Cena_nab", 10000),
        datum("Datum prodaje",                          8, 'D', "Dat_prod"),
        kolicina("Prodajna količina",                  12, "Kol_prod"),
        kolicina("Prodajna cena",                      14, "Cena_prod", 10000),
    });
}

// The query of VIR5200.DAT and VIRIFI.DAT on the kind's table under its own name.
QStringList kapitalSql(const QString &table, const QString &codeTable)
{
    // The lines follow the payer's key, then the kind code and the taxpayer's tax number by their
    // bytes, then the row's key.
    const QString t = table;
    // One statement serves both tables: %1 is the table and also its alias, and the code list,
    // whichever table it is, is joined on a column named ID_VrVira.
    return {
        QStringLiteral("SELECT %1.ID_%1 AS ID_%1, %1.LL AS LL, %1.ID_POsebe AS ID_Posebe, %1.ID_Zavezanec AS ID_ZAVEZANEC, "
                       "%1.ID_VrVira AS ID_VRVIRA, %1.Vrsta AS VRSTA, %1.Izdajatelj AS IZDAJATELJ, %1.Dat_nab AS Dat_nab, "
                       "%1.Kol_nab AS Kol_nab, %1.Cena_nab AS Cena_nab, %1.Dat_prod AS Dat_prod, %1.Kol_prod AS Kol_prod, "
                       "%1.Cena_prod AS Cena_prod, %1.PretDod AS PretDod, %1.VrsPos AS VrsPos, %1.Stroski_nab AS Stroski_Nab, "
                       "%1.Stroski_prod AS Stroski_Prod, POSEBE.DavSt AS PDAVST, FOSEBE.P_Oseba AS NazZa, FOSEBE.Priimek AS PriZa, "
                       "FOSEBE.DavSt AS FDAVST, VRVIRA.Sifra AS VRSTAVIRA").arg(t),
        QStringLiteral("FROM %1 %1 JOIN POsebe POSEBE ON POSEBE.ID_POsebe = %1.ID_POsebe "
                       "JOIN POsebe FOSEBE ON FOSEBE.ID_POsebe = %1.ID_Zavezanec "
                       "JOIN %2 VRVIRA ON VRVIRA.ID_VrVira = %1.ID_VrVira").arg(t, codeTable),
        QStringLiteral("ORDER BY %1.ID_POsebe, VRSTAVIRA COLLATE BINARY, FDAVST COLLATE BINARY, %1.ID_%1").arg(t),
    };
}

QStringList vir5900Sql()
{
    // The lines follow the payer's tax number and key, then the taxpayer's tax number, then the
    // row's key.
    return {
        QStringLiteral("SELECT vir5900.ID_Vir5900 AS ID_Vir5900, vir5900.LL AS LL, POSEBE.DavSt AS DSIzpl, vir5900.ID_POsebe AS ID_Posebe, "
                       "FOSEBE.DavSt AS DSZav, FOSEBE.P_Oseba AS ImeZav, FOSEBE.Priimek AS PriZav, VRSTA5900.Sifra AS VrstaVira, "
                       "'5900' AS OznDoh, vir5900.Oznaka AS OznakaPap, vir5900.Dat_nab AS Dat_Nab, vir5900.Kol_nab AS Kol_Nab, "
                       "vir5900.Dat_prod AS Dat_Prod, vir5900.Kol_prod AS Kol_Prod, vir5900.Obresti_prod AS ZnesekObr, "
                       "vir5900.Rezident AS Rez"),
        QStringLiteral("FROM vir5900 vir5900 JOIN POsebe POSEBE ON POSEBE.ID_POsebe = vir5900.ID_POsebe "
                       "JOIN POsebe FOSEBE ON FOSEBE.ID_POsebe = vir5900.ID_Zavezanec "
                       "JOIN Vrsta5900 VRSTA5900 ON VRSTA5900.ID_Vrsta5900 = vir5900.ID_Vrsta5900"),
        QStringLiteral("ORDER BY DSIzpl COLLATE BINARY, vir5900.ID_POsebe, DSZav COLLATE BINARY, vir5900.ID_Vir5900"),
    };
}

// VIRPN2.DAT: a line per insured person, and after each employer's plan the plan record with
// the plan's mark and account and the sums of the premiums and contributions.
TOpisDatoteke virPn2()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIRPN2.DAT");
    // One field in both layouts; its number in the line, 3, becomes PoljeZapisa below.
    const TPolje zapSt = Polje("ZapSt", 7, 'D', 0, true, "");
    // The plan record's two sums read no column: they are filled from the line fields whose
    // Sestevek names them.
    const TPolje vsotaPremij = Polje("Znesek vplačane premije", 10, 'D', 0, true, "");
    const TPolje vsotaObveznosti = Polje("Znesek obračunanih obvznosti prispevkov", 10, 'D', 0, true, "");
    // Of the plan record's fields only OznakaPN and StevPDR read a column of the query.
    o.PoljaVsote = {
        Polje("Leto",                                2, 'D', 0, false, ""),
        Polje("Davčna številka Delodajalca",         8, 'L', 0, false, ""),
        zapSt,
        Polje("Oznaka pokojninskega načrta",        29, 'L', 0, false, "OznakaPN"),
        Polje("Številka posebnega denarnega računa",28, 'L', 0, false, "StevPDR"),
        konstanta("Število zaposlenih na dan vstopa",8, 'D', "        ", true),
        vsotaPremij,
        vsotaObveznosti,
        konstanta("Število zaposlenih, vključenih v PDPZ", 8, 'D', "        ", true),
        konstanta("Prazno polje",                    8, 'D', "999999999"),
    };
    // Each amount adds into its own field of the plan record.
    TPolje premija = Polje("Znesek vplačane premije", 10, 'D', 0, true, "ZnesekPremije", 100);
    TPolje obveznosti = Polje("Znesek obračunanih obvznosti prispevkov", 10, 'D', 0, true, "ZnesekObvPri", 100);
    // Sestevek is the field's number in PoljaVsote, counted from Leto as 1: 7 for the premiums, 8
    // for the contributions.
    premija.Sestevek = number(o.PoljaVsote, vsotaPremij);
    obveznosti.Sestevek = number(o.PoljaVsote, vsotaObveznosti);
    o.Polja = {
        Polje("Leto",                                2, 'D', 0, false, "LLLL"),
        Polje("Davčna številka Delodajalca",         8, 'L', 0, false, "DavStDel"),
        zapSt,
        Polje("Naziv Delodajalca",                  20, 'L', 0, false, "NazivDel"),
        Polje("Prazno 1",                            1, 'D', 0, false, ""),
        datum("Datum vstopa zavarovanca v PDPZ",     8, 'L', "DatVstopaZav", "00000000"),
        Polje("Davčna številka zavarovanca",         8, 'L', 0, false, "DavStZav"),
        Polje("Priimek in ime zavarovanca",         20, 'L', 0, false, "NazivZav"),
        Polje("Prazno 2",                            8, 'L', 0, false, ""),
        premija,
        obveznosti,
        datum("Datum izstopa zavarovanca",           8, 'D', "DatIzstopaZav", "00000000"),
        datum("Datum izstopa delodajalca",           8, 'D', "DatIzstopa", "00000000"),
    };
    // Lines group per employer and, within each, per plan mark, the order virPn2Sql sorts them in.
    o.StolpecSkupine = QStringLiteral("ID_Delodajalec");
    o.StolpecPodskupine = QStringLiteral("OznakaPN");
    o.EnaVsota = true;
    // A warning names the line by its running number.
    o.PoljeZapisa = number(o.Polja, zapSt);
    o.PraznaVrednost = QStringLiteral("0");
    return o;
}

QStringList virPn2Sql()
{
    // One line per year, employer, insured person and plan mark: premiums are summed, the other
    // values take their largest, and the line's key is the group's lowest row key. NazivZav is
    // surname, blank, first name; if both are NULL or empty the result is the single blank " ",
    // which NULLIF turns into NULL.
    return {
        QStringLiteral("SELECT MIN(VirPN2.ID_VIRPN2) AS id_virpn2, VirPN2.LLLL AS LLLL, VirPN2.ID_Delodajalec AS ID_Delodajalec, "
                       "VirPN2.ID_Zavarovanec AS ID_Zavarovanec, MAX(VirPN2.NacinPlacila) AS NacinPlacila, "
                       "MAX(VirPN2.DatVstopaZav) AS DatVstopaZav, MAX(VirPN2.DatVplacila) AS DatVplacila, "
                       "SUM(VirPN2.ZnesekPremije) AS ZnesekPremije, MAX(VirPN2.ZnesekObvPri) AS ZneseKObvPri, "
                       "MAX(VirPN2.DatIzstopa) AS DatIzstopa, MAX(VirPN2.DatIzstopaZav) AS DatIzstopaZav, VirPN2.OznakaPN AS OznakaPN, "
                       "MAX(VirPN2.StevPDR) AS StevPDR, MAX(VirPN2.StZaposlenih) AS StZaposlenih, "
                       "MAX(VirPN2.PovStZaposlenih) AS PovStZaposlenih, del.P_Oseba AS NazivDel, del.DavSt AS DavStDel, "
                       "del.Sedez AS SedezDel, NULLIF(COALESCE(zav.Priimek, '') || ' ' || COALESCE(zav.P_Oseba, ''), ' ') AS NazivZav, "
                       "zav.DavSt AS DavStZav, zav.Sedez AS SedezZav"),
        QStringLiteral("FROM VirPN2 VirPN2 JOIN POsebe del ON del.ID_POsebe = VirPN2.ID_Delodajalec "
                       "JOIN POsebe zav ON zav.ID_POsebe = VirPN2.ID_Zavarovanec"),
        QStringLiteral("GROUP BY VirPN2.LLLL COLLATE BINARY, VirPN2.ID_Delodajalec, VirPN2.ID_Zavarovanec, VirPN2.OznakaPN COLLATE BINARY"),
        // Plan marks that differ in letter case only stay together, as the writer groups them.
        QStringLiteral("ORDER BY VirPN2.ID_Delodajalec, VirPN2.OznakaPN COLLATE NOCASE, DavStZav COLLATE BINARY, VirPN2.ID_Zavarovanec"),
    };
}

// VIRSKUPKM.DAT: the community line ("  G"), a member line per row ("A") and a totals line per
// payer (a blank), each a subset of one layout.
TOpisDatoteke virSkupKm()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIRSKUPKM.DAT");
    const TPolje leto =      Polje("Leto",                           2, 'D', 0, false, "LL");
    const TPolje davIz =     Polje("Davčna številka Izplačevalca",   8, 'L', 0, false, "DavIz");
    const TPolje zapSt =     Polje("ZapSt",                          7, 'D', 0, true,  "");
    const TPolje skupnost =  Polje("Davčna številka skupnosti",      9, 'L', 0, false, "kmgmid");
    const TPolje naziv =     Polje("Naziv skupnosti",               40, 'L', 0, false, "Skupnost");
    const TPolje davZa =     Polje("Davčna številka zavezanca",      8, 'L', 0, false, "DavZa");
    const TPolje ime =       Polje("Ime zavezanca",                 20, 'L', 0, false, "NazZa");
    const TPolje priimek =   Polje("Priimek zavezanca",             20, 'L', 0, false, "PriZa");
    const TPolje nakazilo =  Polje("Nakazilo",                      12, 'D', 0, true,  "Nakazilo", 100);
    const TPolje delez =     Polje("Delež",                          5, 'D', 0, true,  "Znesek", 100);
    const TPolje rezident =  Polje("Rezidentstvo",                   1, 'D', 0, false, "Rezident");
    // Each field is built once and reused in every subset below, so numbers() finds it in o.Polja
    // by its caption.
    o.Polja = {leto, davIz, zapSt, skupnost, naziv, davZa, ime, priimek, nakazilo, delez, rezident};
    // The community line: year, payer, running number, community number, community name and
    // payment, fields 1, 2, 3, 4, 5 and 9.
    o.PoljaGlave = numbers(o.Polja, {&leto, &davIz, &zapSt, &skupnost, &naziv, &nakazilo});
    o.KonecGlave = QStringLiteral("  G");
    // A member line: fields 1, 2, 3, 4, 6, 7, 8, 10 and 11, with the member and the share but no
    // community name or payment.
    o.PoljaVrstice = numbers(o.Polja, {&leto, &davIz, &zapSt, &skupnost, &davZa, &ime, &priimek, &delez, &rezident});
    o.KonecVrstice = QStringLiteral("A");
    // The totals line has the member line's fields and differs only in its closing blank.
    o.PoljaVsotneVrstice = o.PoljaVrstice;
    o.KonecVsotneVrstice = QStringLiteral(" ");
    o.EnaVsota = true;
    o.KopijaVsote = numbers(o.Polja, {&leto, &davIz, &skupnost});
    TObstoj t;
    t.Tabela = QStringLiteral("VirSkupKm");
    t.Sifrant = QStringLiteral("Skupnosti");
    t.KljucSifranta = QStringLiteral("ID_Skupnosti");
    // Communities are coded by KmgMid, not Sifra; the line's code column is the query's alias
    // kmgmid.
    t.StolpecSifre = QStringLiteral("KmgMid");
    t.StolpecRezidenta = QStringLiteral("Rezident");
    t.Besedilo = QStringLiteral("VIRSkupKM.DAT - podatki o članih agrarnih skupnosti, skupnih pašnikov in planin, katerim so se "
                                "izplačali  drugih dohodkih iz 70. člena zakona o dohodnini ");
    t.Konec = QStringLiteral(" ni vnešenih dohodkov!");
    obstoj(o, t, "PisiVSkupKM", "Znesek", "kmgmid", "Rezident");
    return o;
}

QStringList virSkupKmSql()
{
    // Delez is selected as Znesek and Znesek as Nakazilo: the share fills the member line's Delež
    // field and is the amount the test reads, while the payment fills the community line. kVloge
    // adds the roles for the existence test.
    return {
        QStringLiteral("SELECT VIR.ID_SkupKm AS id_skupkm, VIR.LL AS LL, IZP.DavSt AS DavIz, ZAV.DavSt AS DavZa, ZAV.P_Oseba AS NazZa, "
                       "ZAV.Priimek AS PriZa, SKU.KmgMid AS kmgmid, SKU.Naziv AS Skupnost, VIR.Delez AS Znesek, "
                       "VIR.Rezident AS Rezident, VIR.Znesek AS Nakazilo")
            + QLatin1String(kVloge),
        QStringLiteral("FROM VirSkupKm VIR JOIN POsebe IZP ON IZP.ID_POsebe = VIR.ID_POsebe "
                       "JOIN POsebe ZAV ON ZAV.ID_POsebe = VIR.ID_Zavezanec "
                       "JOIN Skupnosti SKU ON SKU.ID_Skupnosti = VIR.ID_Skupnosti"),
        QStringLiteral("ORDER BY DavIz COLLATE BINARY, DavZa COLLATE BINARY, VIR.ID_Zavezanec, VIR.ID_SkupKm"),
    };
}

// clang-format on

} // namespace

const QList<VzorecDatoteke> &Vzorci()
{
    // Built on the first call and kept for the life of the program; C++ runs this build once even
    // when callers race.
    static const QList<VzorecDatoteke> vzorci = [] {
        // Shared by VIRODIV.DAT and VIR6600.DAT, whose layouts read these five columns.
        const QString amounts3 = QStringLiteral("VIR.Znesek AS Znesek, VIR.Dohodnina AS Dohodnina, VIR.DohodninaEU AS DohodninaEU, "
                                                "VRSTA.Sifra AS Sifra, VIR.Rezident AS Rez");
        // Each entry pairs a file name with a second name, the function that builds its
        // description and its line query. VIRINVA.DAT passes an empty order because VirInv has no
        // code to sort by.
        return QList<VzorecDatoteke>{
            {QStringLiteral("VIRPOVP.DAT"), QStringLiteral("DM022PPOV"), virPovp,
             vrstica(QStringLiteral("VIR.Znesek AS Znesek, VIR.Prispevki AS Prispevki, VIR.Stroski AS Stroski, VIR.MesOd AS MesOd, "
                                    "VIR.LetoOd AS LetOd, VIR.MesDo AS MesDo, VIR.LetoDo AS LetDo, VIR.Rezident AS Rez, "
                                    "VRSTA.Sifra AS Sifra"),
                     QStringLiteral("VirPovp"), QStringLiteral("VrstaDohPov"), QStringLiteral("ID_VrstaDohPov"))},
            {QStringLiteral("VIROPR.DAT"), QStringLiteral("DM022POpr"), virOpr,
             vsota(QStringLiteral("VirOpr"), QStringLiteral("VrstaOpro"), QStringLiteral("ID_VrstaOpro"))},
            {QStringLiteral("VIR5200.DAT"), QStringLiteral("DM022PV41"), vir5200, kapitalSql(QStringLiteral("vir41"), QStringLiteral("VrVira"))},
            {QStringLiteral("VIRPN2.DAT"), QStringLiteral("DM022Ppn2"), virPn2, virPn2Sql()},
            {QStringLiteral("VIRAPS.DAT"), QStringLiteral("DM022PVaps"), virAps,
             vrstica(QStringLiteral("VIR.Znesek AS Znesek, VIR.AkontacijaRS AS AkontacijaRS, VRSTA.Sifra AS Sifra"), QStringLiteral("VirAps"),
                     QStringLiteral("VrstaAps"), QStringLiteral("ID_VrstaAps"))},
            {QStringLiteral("VIRVDC.DAT"), QStringLiteral("DM022PVvdc"), virVdc,
             // The member's tax number is held as a number: eight digits with its leading zeros.
             vrstica(QStringLiteral("substr('00000000' || CAST(CAST(VIR.ID_Clana AS INTEGER) AS TEXT), -8) AS DS_Clana, "
                                    "VIR.Ime_Clana AS Ime_Clana, VIR.Priimek_Clana AS Priimek_Clana, VIR.Od_MM AS OD_MM, "
                                    "VIR.Do_MM AS DO_MM, VRSTA.Sifra AS VrstaVdc"),
                     QStringLiteral("VirVdc"), QStringLiteral("VrstaVdc"), QStringLiteral("ID_VrstaVdc"),
                     QStringLiteral(", Ime_Clana"))},
            {QStringLiteral("VIROBR.DAT"), QStringLiteral("DM022PVObr"), virObr,
             vrstica(QStringLiteral("VIR.Znesek AS Znesek, VRSTA.Sifra AS Sifra"), QStringLiteral("VirObr"), QStringLiteral("VrstaObr"),
                     QStringLiteral("ID_VrstaObr"))},
            {QStringLiteral("VIRODIV.DAT"), QStringLiteral("DM022PVOdiv"), virOdiv,
             vrstica(amounts3, QStringLiteral("VirOdiv"), QStringLiteral("VrstaOdiv"), QStringLiteral("ID_VrstaOdiv"))},
            {QStringLiteral("VIR5900.DAT"), QStringLiteral("DM022PV5900"), vir5900, vir5900Sql()},
            {QStringLiteral("VIRINVA.DAT"), QStringLiteral("DM022PVINV"), virInva,
             vrstica(QStringLiteral("VIR.ID_POsebe AS ID_POsebe"), QStringLiteral("VirInv"), QString(), QString(), QString())},
            {QStringLiteral("VIRIFI.DAT"), QStringLiteral("DM022PVIFI"), virIfi, kapitalSql(QStringLiteral("virifi"), QStringLiteral("VrstaIfi"))},
            {QStringLiteral("VIRPON.DAT"), QStringLiteral("DM022PVPon"), virPon,
             vrstica(QStringLiteral("VIR.Znesek AS Znesek, VIR.Dohodnina AS Dohodnina, VIR.ZnesekO AS ZnesekO, VIR.DohodninaO AS DohodninaO, "
                                    "VIR.Datum AS Datum, VRSTA.Sifra AS Sifra, VIR.Rezident AS Rez"),
                     QStringLiteral("VirPon"), QStringLiteral("VrstaPon"), QStringLiteral("ID_VrstaPon"))},
            {QStringLiteral("VIR6600.DAT"), QStringLiteral("DM022PV6600"), vir6600,
             vrstica(amounts3, QStringLiteral("Vir6600"), QStringLiteral("Vrsta6600"), QStringLiteral("ID_Vrsta6600"))},
            {QStringLiteral("VIROPRKM.DAT"), QStringLiteral("DM022POprkm"), virOprkm,
             vsota(QStringLiteral("VirOprkm"), QStringLiteral("VrstaOprkm"), QStringLiteral("ID_VrstaOprkm"))},
            {QStringLiteral("VIRSUB.DAT"), QStringLiteral("DM022PSub"), virSub, vsota(QStringLiteral("VirSub"), QString(), QString())},
            {QStringLiteral("VIRSKUPKM.DAT"), QStringLiteral("DM022PVSkupKM"), virSkupKm, virSkupKmSql()},
        };
    }();
    return vzorci;
}

TOpisDatoteke OpisDatoteke(const QString &file)
{
    // Names compare exactly, letter case included; the first entry with that name is used.
    for (const VzorecDatoteke &v : Vzorci())
        if (v.Datoteka == file)
            return v.Opis();
    // An unknown file name throws instead of yielding an empty description.
    throw Error(QStringLiteral("Ni opisa datoteke %1").arg(file));
}

} // namespace kqz
