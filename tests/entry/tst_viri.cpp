// The income kinds beside VIR.DAT on the family: what each kind's save checks, its duplicate rule,
// its taxpayer lookup, its criterion, its list and its code, and each kind entered through its
// real entry window from the main window's command.

#include "D022Vir.h"
#include "F022DVir.h"
#include "F022Dir.h"
#include "F022KVir.h"
#include "F022Napake.h"
#include "F022SVir.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "U022Viri.h"
#include "U022Vrste.h"
#include "database.h"
#include "dbwidgets.h"
#include "kindfixture.h"
#include "../framework/testwindows.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace kqz;

namespace {

// Prefix of every error line the save checks report; each expected line in saveChecks_data is
// built by putting it in front of the message text.
const QString kNapaka = QStringLiteral("NAPAKA: ");
// The duplicate question each kind with a code or a residence asks when a stored row matches;
// duplicates compares the dialog texts against this one string exactly, so its wording and final
// '!' must match character for character.
const QString kZamenjaj = QStringLiteral("Za zavezanca že obstaja ta oznaka vrste dohodka. Ali želite te podatke potrditi!");
// VIRINVA's own duplicate message, used only by that kind; duplicates answers it with Ok and
// checks that Ok is its only button. The trailing space is part of the expected text.
const QString kInvalid = QStringLiteral("Za zavezanca za dajanje podatkov že obstaja zapis o tem invalidu! ");

// The eight kinds' files; taxpayersOffered_data makes one row per entry, so a kind added here is
// tested there too.
const QStringList kFiles{QStringLiteral("VIRAPS.DAT"),  QStringLiteral("VIROPR.DAT"),  QStringLiteral("VIROBR.DAT"),   QStringLiteral("VIRODIV.DAT"),
                         QStringLiteral("VIR6600.DAT"), QStringLiteral("VIRINVA.DAT"), QStringLiteral("VIROPRKM.DAT"), QStringLiteral("VIRSUB.DAT")};

// The main window with every income kind in its kind table, on the registers' database, with
// two payers, two taxpayers, a non-resident "00000000" and a taxpayer with the first payer's
// tax number. VIRODIV gets a code "5810" whose rules show both of its other amounts.
struct Kinds : test::EveryPersonFixture {
    // Besides the shared fixture, adds VrstaOdiv row 9 with code '5810' and Z9 and Z10 set to 'T';
    // saveChecks, duplicates and amountBoxes pick this code for VIRODIV so that both of its other
    // amount boxes are shown.
    Kinds() : EveryPersonFixture(Start::MainWindow)
    {
        execSql(db(), QStringLiteral("INSERT INTO VrstaOdiv (ID_VrstaOdiv, Sifra, Naziv, Z8, Z9, Z10) VALUES (9, '5810', 'Obresti', 'X', 'T', 'T')"));
    }

    // Linear search of Viri() by file name. An unknown name ends the whole run through qFatal,
    // which does not return, so no fallback value is needed after the loop.
    VirOken kind(const QString &file)
    {
        for (const VirOken &v : Viri())
            if (v.file == file)
                return v;
        qFatal("no kind %s", qPrintable(file));
    }
    TFRM022KVir *criterion(const QString &file) { return kind(file).criterion; }
    // The kind's sheet as its entry window holds it; fill, stored and the tests read table,
    // codeField, residence, amounts and the captions from it.
    const KindSheet &sheet(const QString &file) { return entry(file)->Sheet(); }
    // After the fixture's open, the entry window must be visible; a failed QVERIFY returns only
    // from this helper, so the calling test keeps running and fails on its own checks.
    void open(const QString &file)
    {
        KindFixture::open(file);
        QVERIFY(entry(file)->isVisible());
    }
    // The row as the user would fill it, field by field.
    void fill(const QString &file, double payer, double taxpayer, const QString &sifra, const QVariantMap &values,
              const QString &rezident = QStringLiteral("R"))
    {
        // Values go straight into the dataset's fields rather than through the widgets, so only
        // the save's own checks are exercised, not the boxes' exit handlers.
        DataSet &d = t(file);
        d.fieldByName(QStringLiteral("ID_POsebe")).setValue(payer);
        d.fieldByName(QStringLiteral("ID_Zavezanec")).setValue(taxpayer);
        // The rezident argument is ignored for kinds whose sheet has no residence; the saveChecks
        // rows for VIRAPS, VIROBR and VIRINVA pass an empty one.
        if (sheet(file).residence)
            d.fieldByName(QStringLiteral("Rezident")).setValue(rezident);
        // An empty sifra leaves the code field untouched, as VIRINVA and VIRSUB need; otherwise
        // the code text, such as "5810", is turned into its key with code(file, sifra) before it
        // is stored.
        if (!sifra.isEmpty())
            d.fieldByName(sheet(file).codeField).setValue(code(file, sifra));
        // Extra values are set last, in QVariantMap's key order, so they can override anything set
        // above; a null QVariant here leaves the field empty, as the "VIROPR income empty" row
        // uses.
        for (auto it = values.begin(); it != values.end(); ++it)
            d.fieldByName(it.key()).setValue(it.value());
    }
    // A stored row of the kind.
    void stored(const QString &file, const QString &leto, double payer, double taxpayer, const QString &sifra, double znesek,
                const QString &rezident = QStringLiteral("R"))
    {
        // Builds the row by hand and writes it with addRow, bypassing the entry window and its
        // checks, so duplicates can plant a row that a save would never produce, such as one with
        // an older year.
        const KindSheet &s = sheet(file);
        QVariantMap row{{QStringLiteral("LL"), leto}, {QStringLiteral("ID_POsebe"), payer}, {QStringLiteral("ID_Zavezanec"), taxpayer}};
        // Only kinds with a code field get one, and only kinds with amounts get Znesek, so the
        // znesek argument is dropped for a kind whose sheet lists no amounts.
        if (!s.codeField.isEmpty())
            row.insert(s.codeField, code(file, sifra));
        if (!s.amounts.isEmpty())
            row.insert(QStringLiteral("Znesek"), znesek);
        if (s.residence)
            row.insert(QStringLiteral("Rezident"), rezident);
        addRow(s.table, row);
    }
};

// Turns a literal list of name and value pairs into a QVariantMap; a repeated name keeps its last
// value, because insert replaces.
QVariantMap v(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap m;
    for (const auto &[k, value] : values)
        m.insert(QLatin1String(k), value);
    return m;
}

using test::typeAndLeave;

} // namespace

// Every slot builds its own Kinds fixture, so no rows, windows or queued answers carry over from
// one data row to the next.
class TestViri : public QObject {
    Q_OBJECT

private slots:
    // Each kind's save: the checks it runs, their texts and order, and whether the row was saved.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("who"); // "same": the taxpayer with the payer's number; "foreign": "00000000"
        QTest::addColumn<QString>("sifra");
        QTest::addColumn<QString>("rezident");
        QTest::addColumn<QVariantMap>("values");
        // Expected error lines, in the order the save reports them; an empty list means the save
        // must show no error list at all.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("saved");

        // Messages shared by several kinds; a kind that adds a '!' or uses its own text builds
        // that text inline in its row instead.
        const QString nicDohodek = kNapaka + QStringLiteral("Polje Dohodek ne sme biti 0!");
        const QString negDohodek = kNapaka + QStringLiteral("Dohodek ne sme biti manjši od 0 ");
        const QString ista = kNapaka + QStringLiteral("Davčna številka izplačevalca in zavezanca ne sme biti ista");
        const QString rezident = kNapaka + QStringLiteral("Nepravilna davčna številka za vnos podatkov REZIDENTA!");
        const QString datum = kNapaka + QStringLiteral("Največji Datum plačila je lahko 31.12.2013.");
        const QString mest = kNapaka + QStringLiteral("V polje Dohodek je dovoljeno vnesti največ 9 celih mest!");
        // One day past the 31.12.2013 limit named in datum; silvestrovo falls exactly on it, and
        // the VIROPRKM row that uses it must save.
        const QDate novoLeto(2014, 1, 1);
        const QDate silvestrovo(2013, 12, 31);

        // VIRAPS refuses zero and negative income, but a zero advance passes and only a negative
        // one is refused.
        QTest::newRow("VIRAPS income 0") << "VIRAPS.DAT" << "" << "3213" << "" << v({{"Znesek", 0}, {"AkontacijaRS", 0}}) << QStringList{nicDohodek}
                                         << false;
        QTest::newRow("VIRAPS advance 0") << "VIRAPS.DAT" << "" << "3213" << "" << v({{"Znesek", 100}, {"AkontacijaRS", 0}}) << QStringList() << true;
        QTest::newRow("VIRAPS advance -1") << "VIRAPS.DAT" << "" << "3213" << "" << v({{"Znesek", 100}, {"AkontacijaRS", -1}})
                                           << QStringList{kNapaka + QStringLiteral("Akontacija ne sme biti manjša od 0 ")} << false;
        QTest::newRow("VIRAPS income -1") << "VIRAPS.DAT" << "" << "3213" << "" << v({{"Znesek", -1}, {"AkontacijaRS", 0}}) << QStringList{negDohodek}
                                          << false;
        // VIRAPS saves a row whose taxpayer has the payer's tax number, while VIROBR below refuses
        // the same row.
        QTest::newRow("VIRAPS one tax number") << "VIRAPS.DAT" << "same" << "3213" << "" << v({{"Znesek", 100}, {"AkontacijaRS", 10}}) << QStringList()
                                               << true;

        // VIROBR's same-number message is ista with a '!' appended; VIRINVA, VIROPRKM and VIRSUB
        // expect ista without it.
        QTest::newRow("VIROBR one tax number") << "VIROBR.DAT" << "same" << "5300" << "" << v({{"Znesek", 100}}) << QStringList{ista + QLatin1Char('!')}
                                               << false;
        QTest::newRow("VIROBR income 0") << "VIROBR.DAT" << "" << "5300" << "" << v({{"Znesek", 0}}) << QStringList{nicDohodek} << false;
        QTest::newRow("VIROBR income -1") << "VIROBR.DAT" << "" << "5300" << "" << v({{"Znesek", -1}}) << QStringList{negDohodek} << false;
        // 1000000000 has ten whole digits, one more than the nine allowed; VIRSUB refuses the same
        // amount.
        QTest::newRow("VIROBR ten digits") << "VIROBR.DAT" << "" << "5300" << "" << v({{"Znesek", 1000000000.0}}) << QStringList{mest} << false;

        // An advance equal to the income is accepted and 100.01 is refused, so the limit includes
        // the income and holds to the cent.
        QTest::newRow("VIRODIV advance equal to the income") << "VIRODIV.DAT" << "" << "5810" << "R" << v({{"Znesek", 100}, {"Dohodnina", 100.0}})
                                                             << QStringList() << true;
        QTest::newRow("VIRODIV advance a cent above") << "VIRODIV.DAT" << "" << "5810" << "R" << v({{"Znesek", 100}, {"Dohodnina", 100.01}})
                                                      << QStringList{kNapaka + QStringLiteral("Znesek akontacije dohodnine ne sme biti višji od dohodka ")}
                                                      << false;
        QTest::newRow("VIRODIV advance -1") << "VIRODIV.DAT" << "" << "5810" << "R" << v({{"Znesek", 100}, {"Dohodnina", -1}})
                                            << QStringList{kNapaka + QStringLiteral("Znesek dohodnine ne sme biti manjši od 0 ")} << false;
        // A negative foreign tax passes on VIRODIV; only its upper bound against the income is
        // checked, as the next row shows.
        QTest::newRow("VIRODIV foreign tax -1") << "VIRODIV.DAT" << "" << "5810" << "R" << v({{"Znesek", 100}, {"DohodninaEU", -1}}) << QStringList()
                                                << true;
        QTest::newRow("VIRODIV foreign tax above the income")
            << "VIRODIV.DAT" << "" << "5810" << "R" << v({{"Znesek", 100}, {"Dohodnina", 50}, {"DohodninaEU", 100.01}})
            << QStringList{kNapaka + QStringLiteral("Znesek odbitka davka iz tujine ne sme biti višji od dohodka ")} << false;
        // VIRODIV reports the shared tax number with its own, longer text.
        QTest::newRow("VIRODIV one tax number")
            << "VIRODIV.DAT" << "same" << "5810" << "R" << v({{"Znesek", 100}})
            << QStringList{kNapaka + QStringLiteral("Davčna številka zavezanca za dajanje podatkov in davčnega zavezanca ne sme biti ista!")} << false;
        // The "00000000" taxpayer is refused as a resident but saved as a non-resident, even with
        // a foreign tax entered.
        QTest::newRow("VIRODIV resident 00000000") << "VIRODIV.DAT" << "foreign" << "5810" << "R" << v({{"Znesek", 100}}) << QStringList{rezident}
                                                   << false;
        QTest::newRow("VIRODIV non-resident with foreign tax") << "VIRODIV.DAT" << "foreign" << "5810" << "N"
                                                               << v({{"Znesek", 100}, {"DohodninaEU", 5}}) << QStringList() << true;

        // On VIR6600, Dohodnina is checked like contributions and DohodninaEU like costs. Each is
        // compared with the income on its own: 60 plus 60 is 120, above the income of 100, yet the
        // row saves.
        QTest::newRow("VIR6600 contributions a cent above")
            << "VIR6600.DAT" << "" << "6600" << "R" << v({{"Znesek", 100}, {"Dohodnina", 100.01}})
            << QStringList{kNapaka + QStringLiteral("Prispevki za soc. var. ne smejo biti višji od dohodka ")} << false;
        QTest::newRow("VIR6600 contributions -1") << "VIR6600.DAT" << "" << "6600" << "R" << v({{"Znesek", 100}, {"Dohodnina", -1}})
                                                  << QStringList{kNapaka + QStringLiteral("Prispevki za soc. var. ne smejo biti manjši od 0 ")} << false;
        QTest::newRow("VIR6600 contributions equal") << "VIR6600.DAT" << "" << "6600" << "R" << v({{"Znesek", 100}, {"Dohodnina", 100}})
                                                     << QStringList() << true;
        QTest::newRow("VIR6600 together above, each below") << "VIR6600.DAT" << "" << "6600" << "R"
                                                            << v({{"Znesek", 100}, {"Dohodnina", 60}, {"DohodninaEU", 60}}) << QStringList() << true;
        QTest::newRow("VIR6600 costs above") << "VIR6600.DAT" << "" << "6600" << "R" << v({{"Znesek", 100}, {"DohodninaEU", 100.01}})
                                             << QStringList{kNapaka + QStringLiteral("Normirani stroški ne smejo biti višji od dohodka ")} << false;
        // Negative costs pass, while negative contributions are refused in the row above.
        QTest::newRow("VIR6600 costs -1") << "VIR6600.DAT" << "" << "6600" << "R" << v({{"Znesek", 100}, {"DohodninaEU", -1}}) << QStringList() << true;
        QTest::newRow("VIR6600 income 0") << "VIR6600.DAT" << "" << "6600" << "R" << v({{"Znesek", 0}}) << QStringList{nicDohodek} << false;

        // VIRINVA has no code and no amounts here, so only the shared-tax-number check can refuse
        // it.
        QTest::newRow("VIRINVA one tax number") << "VIRINVA.DAT" << "same" << "" << "" << QVariantMap() << QStringList{ista} << false;
        QTest::newRow("VIRINVA") << "VIRINVA.DAT" << "" << "" << "" << QVariantMap() << QStringList() << true;

        // With several faults at once, every line is reported in one list and in a fixed order:
        // the taxpayer check first, then the date, then the income. VIROPR's first line is the
        // residence one, because its taxpayer is "00000000" marked resident.
        QTest::newRow("VIROPR in order") << "VIROPR.DAT" << "foreign" << "8003" << "R" << v({{"Znesek", 0}, {"Datum", novoLeto}})
                                         << QStringList{rezident, datum, nicDohodek} << false;
        // An empty income is reported with the same message as a zero one.
        QTest::newRow("VIROPR income empty") << "VIROPR.DAT" << "" << "8003" << "R" << v({{"Znesek", QVariant()}}) << QStringList{nicDohodek} << false;
        // VIROPR, unlike VIROPRKM and VIRSUB, saves a row where payer and taxpayer share a tax
        // number.
        QTest::newRow("VIROPR one tax number") << "VIROPR.DAT" << "same" << "8003" << "R" << v({{"Znesek", 100}}) << QStringList() << true;
        QTest::newRow("VIROPR income -1") << "VIROPR.DAT" << "" << "8003" << "R" << v({{"Znesek", -1}}) << QStringList{negDohodek} << false;

        QTest::newRow("VIROPRKM in order") << "VIROPRKM.DAT" << "same" << "8100" << "R" << v({{"Znesek", 0}, {"Datum", novoLeto}})
                                           << QStringList{ista, datum, nicDohodek} << false;
        QTest::newRow("VIROPRKM resident 00000000") << "VIROPRKM.DAT" << "foreign" << "8100" << "R" << v({{"Znesek", 100}}) << QStringList{rezident}
                                                    << false;
        QTest::newRow("VIROPRKM income -1") << "VIROPRKM.DAT" << "" << "8100" << "R" << v({{"Znesek", -1}}) << QStringList{negDohodek} << false;
        QTest::newRow("VIROPRKM last day of the year") << "VIROPRKM.DAT" << "" << "8100" << "R" << v({{"Znesek", 100}, {"Datum", silvestrovo}})
                                                       << QStringList() << true;

        QTest::newRow("VIRSUB in order") << "VIRSUB.DAT" << "same" << "" << "R" << v({{"Znesek", 0}, {"Datum", novoLeto}})
                                         << QStringList{ista, datum, nicDohodek} << false;
        // VIRSUB accepts a negative income, although it still limits the number of whole digits.
        QTest::newRow("VIRSUB negative income") << "VIRSUB.DAT" << "" << "" << "R" << v({{"Znesek", -5}}) << QStringList() << true;
        QTest::newRow("VIRSUB ten digits") << "VIRSUB.DAT" << "" << "" << "R" << v({{"Znesek", 1000000000.0}}) << QStringList{mest} << false;
    }
    void saveChecks()
    {
        QFETCH(QString, file);
        QFETCH(QString, who);
        QFETCH(QString, sifra);
        QFETCH(QString, rezident);
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, lines);
        QFETCH(bool, saved);
        Kinds x;
        x.open(file);
        // The payer is always izp1; "same" takes the taxpayer with izp1's tax number, "foreign"
        // the "00000000" one, and anything else the ordinary zav1.
        const double taxpayer = who == QLatin1String("same") ? x.istaDavSt : who == QLatin1String("foreign") ? x.tujec : x.zav1;
        x.fill(file, x.izp1, taxpayer, sifra, values, rezident);
        // The fixture is set up to take an error list only when one is expected; when none is
        // expected the list count below must stay at zero.
        if (!lines.isEmpty())
            x.expectErrorList(2);
        x.save(file);
        // A save gives at most one list, whose lines are joined with '\n' and compared in order
        // after splitting.
        QCOMPARE(x.lists.size(), lines.isEmpty() ? 0 : 1);
        if (!lines.isEmpty())
            QCOMPARE(x.lists.first().split(QLatin1Char('\n')), lines);
        QCOMPARE(x.rows(file), saved ? 1 : 0);
        // A refused save leaves the dataset in Insert, so the user can correct the row without
        // typing it again.
        if (!saved)
            QCOMPARE(x.t(file).state(), DataSetState::Insert);
        // A dialog that no test step was waiting for counts as unexpected and fails the row.
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // Each kind's duplicate rule: which stored row counts as the same, and what the save does.
    void duplicates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sifra");
        // Year of the planted row; an older year must not count as a duplicate.
        QTest::addColumn<QString>("oldLeto");
        // When true, the planted row belongs to the second payer.
        QTest::addColumn<bool>("otherPayer");
        QTest::addColumn<QString>("oldRezident");
        QTest::addColumn<QString>("newRezident");
        // The button queued for the save's dialog; None queues nothing, and no dialog may then
        // appear.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("asked");
        // Rows in the kind's table after the save: 1 when the new row was merged or refused, 2
        // when it was stored beside the planted one.
        QTest::addColumn<int>("rowsAfter");

        const int yes = int(Button::Yes);
        const int none = int(Button::None);
        // Yes and No both end with one row: Yes writes the new values over the stored row, while
        // No keeps the old row and leaves the new one in Insert.
        QTest::newRow("VIRAPS yes") << "VIRAPS.DAT" << "3213" << "2013" << false << "" << "" << yes << kZamenjaj << 1;
        QTest::newRow("VIRAPS no") << "VIRAPS.DAT" << "3213" << "2013" << false << "" << "" << int(Button::No) << kZamenjaj << 1;
        // VIROBR has no residence, so the match rests on year, payer, taxpayer and code alone.
        QTest::newRow("VIROBR without residence") << "VIROBR.DAT" << "5300" << "2013" << false << "" << "" << yes << kZamenjaj << 1;
        QTest::newRow("VIROBR another year") << "VIROBR.DAT" << "5300" << "2012" << false << "" << "" << none << "" << 2;
        QTest::newRow("VIROPR same residence") << "VIROPR.DAT" << "8003" << "2013" << false << "R" << "R" << yes << kZamenjaj << 1;
        // For kinds with a residence, a row that differs only in residence is not a duplicate: no
        // question is asked, and both rows stay.
        QTest::newRow("VIROPR other residence") << "VIROPR.DAT" << "8003" << "2013" << false << "R" << "N" << none << "" << 2;
        QTest::newRow("VIRODIV same residence") << "VIRODIV.DAT" << "5810" << "2013" << false << "N" << "N" << yes << kZamenjaj << 1;
        QTest::newRow("VIRODIV other residence") << "VIRODIV.DAT" << "5810" << "2013" << false << "R" << "N" << none << "" << 2;
        QTest::newRow("VIR6600 same residence") << "VIR6600.DAT" << "6600" << "2013" << false << "R" << "R" << yes << kZamenjaj << 1;
        QTest::newRow("VIROPRKM same residence") << "VIROPRKM.DAT" << "8100" << "2013" << false << "R" << "R" << yes << kZamenjaj << 1;
        QTest::newRow("VIROPRKM other residence") << "VIROPRKM.DAT" << "8100" << "2013" << false << "R" << "N" << none << "" << 2;
        QTest::newRow("VIRSUB same residence") << "VIRSUB.DAT" << "" << "2013" << false << "R" << "R" << yes << kZamenjaj << 1;
        QTest::newRow("VIRSUB other residence") << "VIRSUB.DAT" << "" << "2013" << false << "R" << "N" << none << "" << 2;
        // VIRINVA matches on the same year, payer and taxpayer, and only tells the user with an Ok
        // message instead of asking; the new row is not stored.
        QTest::newRow("VIRINVA same person") << "VIRINVA.DAT" << "" << "2013" << false << "" << "" << int(Button::Ok) << kInvalid << 1;
        QTest::newRow("VIRINVA another payer") << "VIRINVA.DAT" << "" << "2013" << true << "" << "" << none << "" << 2;
        QTest::newRow("VIRINVA another year") << "VIRINVA.DAT" << "" << "2012" << false << "" << "" << none << "" << 2;
    }
    void duplicates()
    {
        QFETCH(QString, file);
        QFETCH(QString, sifra);
        QFETCH(QString, oldLeto);
        QFETCH(bool, otherPayer);
        QFETCH(QString, oldRezident);
        QFETCH(QString, newRezident);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(int, rowsAfter);
        Kinds x;
        // The planted row always has taxpayer zav1 and an income of 100; only its year, its payer
        // and its residence vary.
        x.stored(file, oldLeto, otherPayer ? x.izp2 : x.izp1, x.zav1, sifra, 100, oldRezident);
        x.open(file);
        // The new row carries an income of 700 where the kind has amounts, so a replacement can be
        // told apart from the planted 100.
        x.fill(file, x.izp1, x.zav1, sifra, x.sheet(file).amounts.isEmpty() ? QVariantMap() : v({{"Znesek", 700}}), newRezident);
        // The answer is queued before the save, because the save's dialog is modal and reads it
        // when it opens.
        if (answer != int(Button::None))
            x.env.dialogs.answer(Button(answer));
        x.save(file);
        QCOMPARE(x.env.dialogs.texts(), asked.isEmpty() ? QStringList() : QStringList{asked});
        if (file == QLatin1String("VIRINVA.DAT") && !asked.isEmpty())
            QCOMPARE(x.env.dialogs.messages.first().buttons, QList<Button>{Button::Ok});
        QCOMPARE(x.rows(file), rowsAfter);
        const bool replaced = answer == int(Button::Yes);
        // With Yes, the single remaining row must hold 700, so the stored row was overwritten
        // rather than the new one dropped.
        if (replaced && !x.sheet(file).amounts.isEmpty())
            QCOMPARE(selectValue(x.db(), QStringLiteral("SELECT Znesek FROM ") + x.sheet(file).table).toDouble(), 700.0);
        // A question answered with anything but Yes, including VIRINVA's Ok, leaves the new row in
        // Insert.
        if (!asked.isEmpty() && !replaced)
            QCOMPARE(x.t(file).state(), DataSetState::Insert);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // VIROPRKM's code stays changeable on a stored row, and changing it to a code the pair
    // already has asks the duplicate question; VIRODIV's code is fixed once saved.
    void codeOfAStoredRow()
    {
        Kinds x;
        const QString oprkm = QStringLiteral("VIROPRKM.DAT");
        // Two stored rows for the same payer, taxpayer and year that differ only in code: 8100 and
        // 8101.
        x.stored(oprkm, QStringLiteral("2013"), x.izp1, x.zav1, QStringLiteral("8100"), 100);
        x.stored(oprkm, QStringLiteral("2013"), x.izp1, x.zav1, QStringLiteral("8101"), 200);
        TFRM022DVir *f = x.entry(oprkm);
        // Opens the entry window on a stored row rather than a new one; the code box must still be
        // enabled there.
        f->ShowRecord(false, 1, 2);
        QVERIFY(f->DBComboVirDoh->isEnabled());
        // Switching the code to 8100, which the pair already has, makes the save ask kZamenjaj;
        // the answer is No.
        QVERIFY(f->DBComboVirDoh->setKeyValue(x.code(oprkm, QStringLiteral("8100"))));
        x.env.dialogs.answer(Button::No);
        x.save(oprkm);
        QCOMPARE(x.env.dialogs.texts(), QStringList{kZamenjaj});
        // Cancelling drops the edit, and hiding the window lets the VIRODIV part below open its
        // own window cleanly.
        x.t(oprkm).cancel();
        f->hide();

        const QString odiv = QStringLiteral("VIRODIV.DAT");
        x.stored(odiv, QStringLiteral("2013"), x.izp1, x.zav1, QStringLiteral("5810"), 100);
        x.entry(odiv)->ShowRecord(false, 1, 1);
        // A stored VIRODIV row shown the same way has its code box disabled.
        QVERIFY(!x.entry(odiv)->DBComboVirDoh->isEnabled());
    }

    // The amount boxes: VIRAPS and VIROBR require theirs whatever the code; VIRODIV's income is
    // always shown and its other two follow the code's Z9 and Z10, "F" hiding and zeroing.
    void amountBoxes()
    {
        Kinds x;
        for (const QString &file : {QStringLiteral("VIRAPS.DAT"), QStringLiteral("VIROBR.DAT")}) {
            x.open(file);
            // The income is required and tagged 1 for both VIRAPS and VIROBR before any code is
            // chosen.
            QVERIFY(x.t(file).fieldByName(QStringLiteral("Znesek")).Required);
            QCOMPARE(x.t(file).fieldByName(QStringLiteral("Znesek")).Tag, 1);
            QVERIFY(x.entry(file)->Zneski.value(QStringLiteral("Znesek"))->isVisible());
            // Neither kind has a residence group at all; the pointer is null.
            QVERIFY(!x.entry(file)->DBRGRezidentstvo);
            // Cancelled and hidden so that the next file starts with a fresh insert.
            x.t(file).cancel();
            x.entry(file)->hide();
        }
        const QString odiv = QStringLiteral("VIRODIV.DAT");
        x.open(odiv);
        TFRM022DVir *f = x.entry(odiv);
        // With no code chosen yet, all three VIRODIV boxes are shown.
        for (const char *a : {"Znesek", "Dohodnina", "DohodninaEU"})
            QVERIFY2(f->Zneski.value(QLatin1String(a))->isVisible(), a);
        // With code 5810 chosen, Dohodnina becomes required.
        x.fill(odiv, x.izp1, x.zav1, QStringLiteral("5810"), v({{"Znesek", 100}, {"Dohodnina", 7}, {"DohodninaEU", 7}}));
        QVERIFY(x.t(odiv).fieldByName(QStringLiteral("Dohodnina")).Required);
        // Moving to code 5800 hides the Dohodnina box and resets its value from 7 to 0, while
        // DohodninaEU keeps its 7 and stays shown, so each amount follows its own rule.
        x.t(odiv).fieldByName(QStringLiteral("ID_VrstaOdiv")).setValue(x.code(odiv, QStringLiteral("5800")));
        QVERIFY(!f->Zneski.value(QStringLiteral("Dohodnina"))->isVisible());
        QCOMPARE(x.t(odiv).fieldByName(QStringLiteral("Dohodnina")).asFloat(), 0.0);
        QVERIFY(f->Zneski.value(QStringLiteral("DohodninaEU"))->isVisible());
        QCOMPARE(x.t(odiv).fieldByName(QStringLiteral("DohodninaEU")).asFloat(), 7.0);
        QVERIFY(f->Zneski.value(QStringLiteral("Znesek"))->isVisible());
        // The EOprostitev box shows text that follows the chosen code.
        QVERIFY(f->findChild<QLineEdit *>(QStringLiteral("EOprostitev"))->text().startsWith(QStringLiteral("Dividende, izplačane")));
    }

    // An amount of ten million or more is shown whole while its box has no focus, and typed in
    // its edit form with it: the box's size limits what is typed, never what is shown.
    void largeAmountsShownWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        for (const char *file : {"VIROPR.DAT", "VIROBR.DAT", "VIRODIV.DAT", "VIR6600.DAT"}) {
            // Display form uses '.' between thousands and ',' for decimals; the edit form drops
            // the thousands separators. 999999999.99 is the largest value with nine whole digits.
            QTest::addRow("%s ten million", file) << QString::fromLatin1(file) << 12345678.91 << QStringLiteral("12.345.678,91")
                                                  << QStringLiteral("12345678,91");
            QTest::addRow("%s largest", file) << QString::fromLatin1(file) << 999999999.99 << QStringLiteral("999.999.999,99")
                                              << QStringLiteral("999999999,99");
        }
    }

    void largeAmountsShownWhole()
    {
        QFETCH(QString, file);
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        Kinds x;
        x.open(file);
        TFRM022DVir *f = x.entry(file);
        // The window must be active for the focus changes below to reach its boxes.
        QVERIFY(test::activate(f));
        DBEdit *box = f->Zneski.value(QStringLiteral("Znesek"));
        QVERIFY(box && box->isVisible());
        // Focus is moved off the amount box before the value is set, so the box starts in display
        // form.
        f->EditIzpDs->setFocus();
        x.t(file).fieldByName(QStringLiteral("Znesek")).setValue(value);
        QCOMPARE(box->text(), shown);
        // The file name is built from the kind and the whole part of the value; qint64 truncates,
        // so 999999999.99 gives znesek_VIROPR_999999999.
        test::screenshot(f, qPrintable(QStringLiteral("znesek_%1_%2").arg(file.section(QLatin1Char('.'), 0, 0)).arg(qint64(value))));
        // Taking focus switches the box to its edit form, and losing it switches back to the
        // display form.
        box->setFocus();
        QCOMPARE(box->text(), typed);
        f->EditIzpDs->setFocus();
        QCOMPARE(box->text(), shown);
        x.t(file).cancel();
        f->hide();
    }

    // The taxpayers offered: VIRAPS, VIROBR and VIRINVA leave out the "00000000" ones; typed,
    // "00000000" is refused as a payer's number would be, and the taxpayer is cleared.
    void taxpayersOffered_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("zeros");
        // zeros is false only for VIRAPS, VIROBR and VIRINVA, whose taxpayer box must not offer
        // the "00000000" taxpayer.
        for (const QString &f : kFiles)
            QTest::newRow(qPrintable(f)) << f
                                         << !(f == QLatin1String("VIRAPS.DAT") || f == QLatin1String("VIROBR.DAT") || f == QLatin1String("VIRINVA.DAT"));
    }
    void taxpayersOffered()
    {
        QFETCH(QString, file);
        QFETCH(bool, zeros);
        Kinds x;
        x.open(file);
        TFRM022DVir *f = x.entry(file);
        // "Smith John" is the taxpayer looked for only where zeros is true; "Novak Janez" must be
        // offered by every kind.
        QCOMPARE(f->DBComboZavezanec->findText(QStringLiteral("Smith John")) >= 0, zeros);
        QVERIFY(f->DBComboZavezanec->findText(QStringLiteral("Novak Janez")) >= 0);
        // A taxpayer is set first, so that clearing it on the refusal can be seen.
        x.t(file).fieldByName(QStringLiteral("ID_Zavezanec")).setValue(x.zav1);
        f->EditZavDS->setText(QStringLiteral("00000000"));
        x.expectErrorList(2);
        // The exit handler is called directly, as if the user had left the box after typing.
        f->EditZavDSExit();
        QCOMPARE(x.lists, QStringList{kNapaka + QStringLiteral("Nepravilna davčna številka!")});
        QVERIFY(x.t(file).fieldByName(QStringLiteral("ID_Zavezanec")).isNull());
    }

    // Each kind's criterion: the lines and the description with nothing chosen and with one
    // payer (and one code where the kind has one).
    void criterion_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("codeLine"); // empty: the kind has no code row
        QTest::addColumn<bool>("allCodes");    // the description names the codes when none is chosen
        QTest::newRow("VIRAPS") << "VIRAPS.DAT" << "WHERE VIR.Id_VrstaAps=" << true;
        QTest::newRow("VIROPR") << "VIROPR.DAT" << "WHERE VIR.Id_VrstaOpro=" << true;
        QTest::newRow("VIROBR") << "VIROBR.DAT" << "WHERE VIR.Id_Vrstaobr=" << true;
        QTest::newRow("VIRODIV") << "VIRODIV.DAT" << "WHERE VIR.Id_Vrstaodiv=" << true;
        QTest::newRow("VIR6600") << "VIR6600.DAT" << "WHERE VIR.Id_Vrsta6600=" << true;
        // VIRINVA has neither a code row nor the "Vrsta dohodka" part in its description; VIRSUB
        // lacks the code row but keeps that part.
        QTest::newRow("VIRINVA") << "VIRINVA.DAT" << "" << false;
        QTest::newRow("VIROPRKM") << "VIROPRKM.DAT" << "WHERE VIR.Id_VrstaOprkm=" << true;
        // no code row, yet its description says that every code is taken
        QTest::newRow("VIRSUB") << "VIRSUB.DAT" << "" << true;
    }
    void criterion()
    {
        QFETCH(QString, file);
        QFETCH(QString, codeLine);
        QFETCH(bool, allCodes);
        Kinds x;
        // The criterion window comes from the kind, and its title must match the sheet's
        // criterionCaption.
        TFRM022KVir *k = x.criterion(file);
        QCOMPARE(k->windowTitle(), x.sheet(file).criterionCaption);
        // Cleared, the criterion keeps only the year condition, and the description shows <Vse> or
        // <Vsi> in every part.
        k->PocistiKriterij();
        const QString vse = allCodes ? QStringLiteral("   Vrsta dohodka: <Vse> ") : QString();
        QCOMPARE(k->Conditions, QStringList{QStringLiteral("WHERE VIR.LL='2013'")});
        QCOMPARE(k->Description, QStringLiteral("Leto : 2013") + vse +
                                     QStringLiteral("     Zavezanec za dajanje podatkov : <Vsi>      Davčni zavezanec : <Vsi>    Izpostava: <Vse> "));
        // The code list exists exactly for the kinds that have a code condition.
        QCOMPARE(k->DBLVir != nullptr, !codeLine.isEmpty());

        QString codeText;
        // Runs when the criterion window is opened modally: it picks izp1 as payer and code key 1
        // where a code exists, remembers the code's shown text, and confirms with BitBtn1.
        x.env.dialogs.onDialog([&](QDialog *) {
            k->show();
            k->DBLIzp->setKeyValue(x.izp1);
            if (k->DBLVir) {
                k->DBLVir->setKeyValue(1);
                codeText = k->DBLVir->currentText();
            }
            QTest::mouseClick(k->BitBtn1, Qt::LeftButton);
            return k->result();
        });
        QCOMPARE(x.env.dialogs.exec(k), 1);
        // Conditions come in a fixed order: year, then code, then payer. For VIROPR they are WHERE
        // VIR.LL='2013', WHERE VIR.Id_VrstaOpro=1 and WHERE VIR.ID_POsebe= followed by izp1's
        // number.
        QStringList lines{QStringLiteral("WHERE VIR.LL='2013'")};
        if (!codeLine.isEmpty())
            lines << codeLine + QStringLiteral("1");
        lines << QStringLiteral("WHERE VIR.ID_POsebe=") + QString::number(x.izp1);
        QCOMPARE(k->Conditions, lines);
        // The description names the code by the text the list showed; kinds without a code row
        // keep the <Vse> part, or none at all for VIRINVA.
        const QString code = !codeLine.isEmpty() ? QStringLiteral("     Vrsta dohodka : ") + codeText : vse;
        QVERIFY(codeLine.isEmpty() || !codeText.isEmpty());
        // The chosen payer appears by its name; the taxpayer and the office stay at <Vsi> and
        // <Vse>.
        QCOMPARE(k->Description, QStringLiteral("Leto : 2013") + code +
                                     QStringLiteral("     Zavezanec za dajanje podatkov : Podjetje d.o.o.     Davčni zavezanec : <Vsi>    Izpostava: <Vse> "));
    }

    // VIRSUB has no code anywhere: no code box, no code column, no code criterion, and its
    // rows are saved with an empty code; its list has two orders.
    void virsubWithoutCode()
    {
        Kinds x;
        const QString sub = QStringLiteral("VIRSUB.DAT");
        TFRM022DVir *f = x.entry(sub);
        // Besides the code box, the window has no LVirDoh label and the criterion has no code
        // list.
        QVERIFY(!f->DBComboVirDoh);
        QVERIFY(!f->findChild<QLabel *>(QStringLiteral("LVirDoh")));
        QVERIFY(!x.criterion(sub)->DBLVir);
        auto *list = qobject_cast<TFRM022SVir *>(x.kind(sub).list);
        QVERIFY(list);
        // The list's data is bound first, so that its order box is filled before it is counted.
        list->VeziPodatke();
        QCOMPARE(list->CBUredi->count(), 2);
        x.open(sub);
        x.fill(sub, x.izp1, x.zav1, QString(), v({{"Znesek", 250}}));
        x.save(sub);
        QCOMPARE(x.rows(sub), 1);
        // The saved row has no code at all; ID_VrstaSub reads back as null.
        QVERIFY(selectValue(x.db(), QStringLiteral("SELECT ID_VrstaSub FROM VirSub")).isNull());
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }

    // VIRINVA's grid lists every disabled person of the payer in the year, by surname.
    void virinvaGrid()
    {
        Kinds x;
        const QString inv = QStringLiteral("VIRINVA.DAT");
        // Four rows: two for izp1 in 2013, one for izp2 in 2013 and one for izp1 in 2012. Only the
        // first two fit izp1 and 2013.
        x.stored(inv, QStringLiteral("2013"), x.izp1, x.zav1, QString(), 0);
        x.stored(inv, QStringLiteral("2013"), x.izp1, x.zav2, QString(), 0);
        x.stored(inv, QStringLiteral("2013"), x.izp2, x.istaDavSt, QString(), 0);
        x.stored(inv, QStringLiteral("2012"), x.izp1, x.tujec, QString(), 0);
        x.open(inv);
        TFRM022DVir *f = x.entry(inv);
        // The grid stays hidden until the payer and the taxpayer are filled in.
        QVERIFY(!f->DBGrid1->isVisible());
        x.fill(inv, x.izp1, x.zav1, QString(), QVariantMap());
        QVERIFY(f->DBGrid1->isVisible());
        DataSet &g = f->DM().QVsiViri;
        QStringList names;
        for (g.first(); !g.eof(); g.next())
            names << g.fieldByName(QStringLiteral("Priimek")).asString() + QLatin1Char(' ') + g.fieldByName(QStringLiteral("Ime")).asString();
        // Only izp1's 2013 rows are listed, sorted by surname, so Kranjc comes before Novak; the
        // 2012 row and izp2's row are left out.
        QCOMPARE(names, (QStringList{QStringLiteral("Kranjc Marija"), QStringLiteral("Novak Janez")}));
        // Changing the payer refreshes the grid to izp2's single 2013 row.
        x.t(inv).fieldByName(QStringLiteral("ID_POsebe")).setValue(x.izp2);
        QCOMPARE(g.recordCount(), 1);
    }

    // The shipped menu shows the entries of VIROPR, VIROBR, VIRODIV, VIR6600 and VIRSUB and hides
    // those of VIRAPS, VIRINVA and VIROPRKM; each kind's row is in the kind table.
    void menuEntries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("enter");
        QTest::addColumn<QString>("review");
        QTest::addColumn<bool>("shown");
        QTest::newRow("VIRAPS") << "VIRAPS.DAT" << "Vnospodatkovkisopo20100in101lenuZdoh1oproeniplailadohodnine1Click"
                                << "Pregledpodatkovkisopo20100in101lenuZdoh1oproeniplailadohodnine1Click" << false;
        QTest::newRow("VIROPR") << "VIROPR.DAT" << "VnosVIROPRDATpodatkovodohodkihkisopo20lenuZdoh1oproeniplailadohodnine1Click"
                                << "PregledVIROPRDATpodatkovodohodkihkisopo20lenuZdoh1oproeniplailadohodnine1Click" << true;
        QTest::newRow("VIROBR") << "VIROBR.DAT"
                                << "VnosVIROBRDATpodatkovoobrestihdoseenenadenarnedepozitepribankahinhranilnicahustanovljenihvskladuspredpisivSloveniji1Click"
                                << "VnosVIROBRDATpodatkovoobrestihdoseenenadenarnedepozitepribankahinhranilnicahustanovljenihvskladuspredpisivSloveniji2Click"
                                << true;
        QTest::newRow("VIRODIV") << "VIRODIV.DAT" << "VnosVIRODIVDATpodatkovoobrestihindividendahrazenobrestinadenarnedepozitepribankahinhranilnicah1Click"
                                 << "PregledVIRODIVDATpodatkovoobrestihindividendahrazenobrestinadenarnedepozitepribankahinhranilnicah1Click" << true;
        QTest::newRow("VIR6600") << "VIR6600.DAT" << "VnosVIR6600Click" << "PregledVIR6600Click" << true;
        QTest::newRow("VIRINVA") << "VIRINVA.DAT" << "VnosVIRINVCDATClick" << "PregledVIRINVDATClick" << false;
        QTest::newRow("VIROPRKM") << "VIROPRKM.DAT" << "VnosVIROPRKM1Click" << "PregledVIROPRKM1Click" << false;
        QTest::newRow("VIRSUB") << "VIRSUB.DAT" << "VnosVIRSUB1Click" << "PregledVIRSUBDAT1Click" << true;
    }
    void menuEntries()
    {
        QFETCH(QString, file);
        QFETCH(QString, enter);
        QFETCH(QString, review);
        QFETCH(bool, shown);
        Kinds x;
        // Every kind must be registered in the kind table, whether or not its menu entries are
        // shown.
        QVERIFY(KindTable::instance().kind(file));
        for (const QString &h : {enter, review}) {
            // Both the enter and the review action are looked up by handler name, and they must
            // share the expected visibility; enabled is checked only for shown ones.
            QAction *a = x.window->HandlerAction(h);
            QVERIFY2(a, qPrintable(h));
            QCOMPARE(a->isVisible(), shown);
            if (shown)
                QVERIFY(a->isEnabled());
        }
    }

    // Each kind entered as the user does it: the main window's enter command opens its entry
    // window, the tax numbers are typed, the code chosen from its box, the amounts typed in the
    // Slovene way, and the row saved; the review command then lists it.
    void enterThroughTheWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("enter");
        QTest::addColumn<QString>("review");
        QTest::addColumn<QStringList>("typed"); // into the shown amount boxes in their order
        QTest::addColumn<QVariantMap>("stored");
        QTest::newRow("VIRAPS") << "VIRAPS.DAT" << "Vnospodatkovkisopo20100in101lenuZdoh1oproeniplailadohodnine1Click"
                                << "Pregledpodatkovkisopo20100in101lenuZdoh1oproeniplailadohodnine1Click" << QStringList{"1500", "150"}
                                << v({{"Znesek", 1500.0}, {"AkontacijaRS", 150.0}});
        QTest::newRow("VIROPR") << "VIROPR.DAT" << "VnosVIROPRDATpodatkovodohodkihkisopo20lenuZdoh1oproeniplailadohodnine1Click"
                                << "PregledVIROPRDATpodatkovodohodkihkisopo20lenuZdoh1oproeniplailadohodnine1Click" << QStringList{"1234,56"}
                                << v({{"Znesek", 1234.56}, {"Rezident", "R"}});
        QTest::newRow("VIROBR") << "VIROBR.DAT"
                                << "VnosVIROBRDATpodatkovoobrestihdoseenenadenarnedepozitepribankahinhranilnicahustanovljenihvskladuspredpisivSloveniji1Click"
                                << "VnosVIROBRDATpodatkovoobrestihdoseenenadenarnedepozitepribankahinhranilnicahustanovljenihvskladuspredpisivSloveniji2Click"
                                << QStringList{"88,20"} << v({{"Znesek", 88.2}});
        QTest::newRow("VIRODIV") << "VIRODIV.DAT" << "VnosVIRODIVDATpodatkovoobrestihindividendahrazenobrestinadenarnedepozitepribankahinhranilnicah1Click"
                                 << "PregledVIRODIVDATpodatkovoobrestihindividendahrazenobrestinadenarnedepozitepribankahinhranilnicah1Click"
                                 << QStringList{"1000,50", "12,25"} << v({{"Znesek", 1000.5}, {"Dohodnina", 0.0}, {"DohodninaEU", 12.25}});
        QTest::newRow("VIR6600") << "VIR6600.DAT" << "VnosVIR6600Click" << "PregledVIR6600Click" << QStringList{"2000", "300,10", "400"}
                                 << v({{"Znesek", 2000.0}, {"Dohodnina", 300.1}, {"DohodninaEU", 400.0}});
        QTest::newRow("VIRINVA") << "VIRINVA.DAT" << "VnosVIRINVCDATClick" << "PregledVIRINVDATClick" << QStringList() << QVariantMap();
        QTest::newRow("VIROPRKM") << "VIROPRKM.DAT" << "VnosVIROPRKM1Click" << "PregledVIROPRKM1Click" << QStringList{"999,99"}
                                  << v({{"Znesek", 999.99}, {"Rezident", "R"}});
        QTest::newRow("VIRSUB") << "VIRSUB.DAT" << "VnosVIRSUB1Click" << "PregledVIRSUBDAT1Click" << QStringList{"77,70"}
                                << v({{"Znesek", 77.7}, {"Rezident", "R"}});
    }
    void enterThroughTheWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, enter);
        QFETCH(QString, review);
        QFETCH(QStringList, typed);
        QFETCH(QVariantMap, stored);
        Kinds x;
        TFRM022DVir *f = x.entry(file);
        const KindSheet &s = x.sheet(file);
        QString seenCaption;
        // Runs when the entry window opens modally, and checks that the modal dialog is that very
        // window.
        test::onModal(x.env.dialogs, [&](QDialog *d) {
            QCOMPARE(d, static_cast<QDialog *>(f));
            seenCaption = f->windowTitle();
            // These tax numbers must lead to izp1 and zav1, which the stored row is checked
            // against below.
            typeAndLeave(f->EditIzpDs, QStringLiteral("12345679"));
            typeAndLeave(f->EditZavDS, QStringLiteral("76543218"));
            if (f->DBComboVirDoh) {
                f->DBComboVirDoh->setFocus();
                // Down picks the next code in the box, and Tab leaves it so that its exit handling
                // runs before the amounts are typed.
                QTest::keyClick(f->DBComboVirDoh, Qt::Key_Down);
                QTest::keyClick(f->DBComboVirDoh, Qt::Key_Tab);
            }
            // Typed values go only into visible boxes, in the sheet's amount order; a hidden box
            // uses up no value, which is how the VIRODIV row places its second value.
            int i = 0;
            for (const KindAmount &a : s.amounts) {
                DBEdit *box = f->Zneski.value(a.field);
                if (box->isVisible() && i < typed.size())
                    typeAndLeave(box, typed[i++]);
            }
            // The row is saved and the window closed inside the handler, so the enter command
            // returns afterwards.
            QTest::mouseClick(f->BBShrani, Qt::LeftButton);
            QTest::mouseClick(f->BBZapri, Qt::LeftButton);
        });
        x.command(enter);
        QCOMPARE(seenCaption, s.entryCaption);
        // The whole entry, save included, must show no message or question.
        QCOMPARE(x.env.dialogs.texts(), QStringList());
        QCOMPARE(x.rows(file), 1);
        QSqlQuery q = execSql(x.db(), QStringLiteral("SELECT * FROM ") + s.table);
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("LL")).toString(), QStringLiteral("2013"));
        QCOMPARE(q.value(QStringLiteral("ID_POsebe")).toDouble(), x.izp1);
        QCOMPARE(q.value(QStringLiteral("ID_Zavezanec")).toDouble(), x.zav1);
        // Only the presence of a code is checked, not which one was picked.
        if (!s.codeField.isEmpty())
            QVERIFY(!q.value(s.codeField).isNull());
        // Each expected column is compared as a QVariant; "1234,56" typed in the Slovene way must
        // come back as 1234.56.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            QCOMPARE(q.value(it.key()), it.value());

        // The review command must list exactly the one saved row.
        QCOMPARE(x.reviewed(review), 1);
        QCOMPARE(x.env.dialogs.unexpected, 0);
    }
};

KQZ_TEST_MAIN(TestViri)
#include "tst_viri.moc"
