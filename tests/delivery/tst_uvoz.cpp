// The imports of VIR.DAT and VIRVDC.DAT into a database built by the program's schema builder:
// merging into the payer's rows of the year, overlapping spans of months, taxpayers found or
// added, the report files byte for byte, the round trips with the writers, and files that are
// damaged or not what they claim to be.

#include "F022Napake.h"
#include "U022Dostava.h"
#include "UUvozVirDat.h"
#include "UUvozVirVdc.h"
#include "registry.h"
#include "writerrun.h"
#include "codepage.h"
#include "database.h"
#include "importlines.h"
#include "registerfixture.h"
#include "smalldisk.h"
#include "besidefiles.h"
#include "durablefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace kqz;
using namespace kqz::test;

namespace {

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += toCp1250(l) + "\r\n";
    return out;
}

// The entries of a report file with their dates and times replaced by "D".
QByteArray withoutDates(const QByteArray &report)
{
    QByteArray out = report;
    static const QRegularExpression re(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d - "), QRegularExpression::MultilineOption);
    return QString::fromLatin1(out).replace(re, QStringLiteral("D - ")).toLatin1();
}

struct Fixture : RegisterFixture {
    Fixture()
    {
        UstvariPisce(&owner);
        izp = addPerson(QStringLiteral("P"), QStringLiteral("PODJETJE"), QString(), QStringLiteral("12345679"));
    }
    double taxpayer(const QString &name, const QString &surname, const QString &davSt)
    {
        return addPerson(QStringLiteral("Z"), name, surname, davSt);
    }
    double kind(const QString &code)
    {
        return selectValue(db(), QStringLiteral("SELECT ID_VrstaDoh FROM VrstaDoh WHERE Sifra = ?"), {code}).toDouble();
    }
    void income(double zav, const QString &code, double znesek, double stroski, double prispevki, double akRS, double akEU,
                const QString &rez = QStringLiteral("R"), const QString &upo = QString())
    {
        QVariantMap row{{QStringLiteral("LL"), QStringLiteral("2013")},       {QStringLiteral("ID_POsebe"), izp},
                        {QStringLiteral("ID_Zavezanec"), zav},               {QStringLiteral("ID_VrstaDoh"), kind(code)},
                        {QStringLiteral("Znesek"), znesek},                  {QStringLiteral("Stroski"), stroski},
                        {QStringLiteral("Prispevki"), prispevki},            {QStringLiteral("AkontacijaRS"), akRS},
                        {QStringLiteral("AkontacijaEU"), akEU}};
        if (!rez.isEmpty())
            row.insert(QStringLiteral("Rezident"), rez);
        if (!upo.isEmpty())
            row.insert(QStringLiteral("UpoVzd"), upo);
        addRow(QStringLiteral("VirDoh"), row);
    }
    // Writes the payer's file as the delivery command does.
    void deliver(const QString &file, const QString &kind = QStringLiteral("VIR.DAT"))
    {
        writeWithCriterion(*Pisec(kind), {QStringLiteral("WHERE VIR.LL='2013'"), QStringLiteral("WHERE VIR.ID_POsebe=%1").arg(izp)}, file,
                           int(izp));
    }
    template <typename Engine = TUvozVirDat>
    int import(const QString &file, double payer = -1, QProgressBar *bar = nullptr)
    {
        Engine e;
        e.PB1 = bar;
        last.clear();
        try {
            const int n = e.UvoziDatoteko(file, int(payer < 0 ? izp : payer));
            last = e.NeustrezenIzplacevalec;
            errors = e.ImaNapake;
            warnings = e.ImaOpozorila;
            return n;
        } catch (const Error &err) {
            failure = err.message();
            return -1 - e.Uvozeno();
        }
    }
    // The payer's rows: taxpayer's tax number, code, residency, amounts in cents, mark, date.
    QStringList rows()
    {
        QStringList out;
        QSqlQuery q = execSql(db(), QStringLiteral(
                                        "SELECT Z.DavSt, K.Sifra, COALESCE(V.Rezident, '-'), CAST(ROUND(V.Znesek * 100) AS INTEGER), "
                                        "CAST(ROUND(V.Stroski * 100) AS INTEGER), CAST(ROUND(V.Prispevki * 100) AS INTEGER), "
                                        "CAST(ROUND(V.AkontacijaRS * 100) AS INTEGER), CAST(ROUND(V.AkontacijaEU * 100) AS INTEGER), "
                                        "COALESCE(V.UpoVzd, '-'), V.LL FROM VirDoh V JOIN POsebe Z ON Z.ID_POsebe = V.ID_Zavezanec "
                                        "JOIN VrstaDoh K ON K.ID_VrstaDoh = V.ID_VrstaDoh ORDER BY V.ID_VIRDOH"));
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 10; ++i)
                r << q.value(i).toString();
            out << r.join(QLatin1Char(' '));
        }
        return out;
    }
    // The payer's members: taxpayer's tax number, member, names, months, kind.
    QStringList members()
    {
        QStringList out;
        QSqlQuery q = execSql(db(), QStringLiteral("SELECT Z.DavSt, CAST(V.ID_Clana AS INTEGER), V.Ime_Clana, V.Priimek_Clana, V.Od_MM, V.Do_MM, "
                                                   "K.Sifra, V.LL FROM VirVdc V JOIN POsebe Z ON Z.ID_POsebe = V.ID_Zavezanec "
                                                   "JOIN VrstaVdc K ON K.ID_VrstaVdc = V.ID_VrstaVdc WHERE V.ID_POsebe = ? ORDER BY V.ID_VirVdc"),
                              {izp});
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < 8; ++i)
                r << q.value(i).toString();
            out << r.join(QLatin1Char(' '));
        }
        return out;
    }
    void member(double zav, qint64 clan, const QString &od, const QString &doMeseca, const QString &kind = QStringLiteral("A1"))
    {
        addRow(QStringLiteral("VirVdc"),
               {{QStringLiteral("LL"), QStringLiteral("2013")}, {QStringLiteral("ID_POsebe"), izp}, {QStringLiteral("ID_Zavezanec"), zav},
                {QStringLiteral("ID_Clana"), clan}, {QStringLiteral("Ime_Clana"), QStringLiteral("MIHA")},
                {QStringLiteral("Priimek_Clana"), QStringLiteral("NOVAK")}, {QStringLiteral("Od_MM"), od}, {QStringLiteral("Do_MM"), doMeseca},
                {QStringLiteral("ID_VrstaVdc"), selectValue(db(), QStringLiteral("SELECT ID_VrstaVdc FROM VrstaVdc WHERE Sifra = ?"), {kind})}});
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QObject owner;
    double izp = 0;
    QTemporaryDir dir;
    QString last, failure;
    bool errors = false, warnings = false;
};

// Imports the file in batches of ten and stops the program at the step of the batch: the
// database (its journal included) and the folder's files are put back as they were at that
// instant, as a killed program leaves them, and the database is opened again. Answers what the
// run that went on would have answered.
template <typename Engine>
int importStoppedAt(Fixture &f, const QString &file, int stopBatch, TUvoz::Korak stopStep)
{
    const QString dbFile = f.db().databaseName();
    const QStringList database{dbFile, dbFile + QStringLiteral("-journal")};
    QTemporaryDir snapshot;
    const QDir folder(QFileInfo(file).absolutePath());
    const QDir kept(snapshot.filePath(QStringLiteral("folder")));
    // The files at the instant of the stop; a file that did not exist then has no copy.
    auto copy = [&] {
        QDir(snapshot.path()).removeRecursively();
        QDir().mkpath(kept.path());
        for (const QString &name : folder.entryList(QDir::Files))
            QFile::copy(folder.filePath(name), kept.filePath(name));
        for (int i = 0; i < database.size(); ++i)
            if (QFile::exists(database.at(i)))
                QFile::copy(database.at(i), snapshot.filePath(QString::number(i)));
    };
    int answer = 0;
    {
        Engine e;
        e.VelikostPaketa = 10;
        e.CasPaketaMs = 1000000;
        int batch = 0;
        e.Kontrola = [&](TUvoz::Korak k) {
            if (k == TUvoz::Korak::VrsticeVBazi)
                ++batch;
            if (batch == stopBatch && k == stopStep)
                copy();
            return true;
        };
        answer = e.UvoziDatoteko(file, int(f.izp));
    }
    closeDatabase(QStringLiteral("MORVIK"));
    for (const QString &name : folder.entryList(QDir::Files))
        QFile::remove(folder.filePath(name));
    for (const QString &name : kept.entryList(QDir::Files))
        QFile::copy(kept.filePath(name), folder.filePath(name));
    for (int i = 0; i < database.size(); ++i) {
        QFile::remove(database.at(i));
        if (QFile::exists(snapshot.filePath(QString::number(i))))
            QFile::copy(snapshot.filePath(QString::number(i)), database.at(i));
    }
    openDatabaseFile(QStringLiteral("MORVIK"), dbFile);
    return answer;
}

} // namespace

class TestUvoz : public QObject {
    Q_OBJECT

private slots:
    void roundTripGivesTheSameRowsAndTheSameFile()
    {
        Fixture f;
        const double a = f.taxpayer(QStringLiteral("Tomaž"), QStringLiteral("Čebašek"), QStringLiteral("76543218"));
        const double b = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("11111119"));
        f.income(a, QStringLiteral("1101"), 1234.56, 0, 100, 250.5, 0);
        f.income(a, QStringLiteral("1109"), 10, 0, 0.3, 1, 0.01);
        f.income(b, QStringLiteral("1101"), 99999.99, 0, 0, 0, 0, QString());
        f.income(b, QStringLiteral("2210"), 500, 0, 0, 75, 0);
        const QStringList before = f.rows();
        const QString first = f.path(QStringLiteral("VIR.DAT"));
        f.deliver(first);

        execSql(f.db(), QStringLiteral("DELETE FROM VirDoh"));
        QCOMPARE(f.import(first), 4);
        QVERIFY(!f.errors);
        QVERIFY(f.last.isEmpty());
        QStringList after = f.rows();
        QStringList expected = before;
        after.sort();
        expected.sort();
        QCOMPARE(after, expected);
        // Written again from the imported rows, the file is the same, byte for byte.
        const QString second = f.path(QStringLiteral("VIR2.DAT"));
        f.deliver(second);
        QCOMPARE(readAll(second), readAll(first));
        // The imported file holds the four data lines; the totals lines were skipped silently.
        QList<QByteArray> data = readAll(first).split('\n');
        QCOMPARE(readAll(f.path(QStringLiteral("VIR_uvozeni.dat"))), data.at(0) + '\n' + data.at(1) + '\n' + data.at(2) + '\n' + data.at(3) + '\n');
        QVERIFY(!QFile::exists(f.path(QStringLiteral("VIR_napake_uvoza.dat"))));
    }

    void aSecondImportDoublesTheAmountsAndKeepsTheMark()
    {
        Fixture f;
        const double a = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        f.income(a, QStringLiteral("1101"), 1000, 0, 100, 200, 0, QStringLiteral("R"), QStringLiteral("U"));
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        Vir v;
        v.znesek = amount(1000);
        v.prispevki = amount(50);
        v.akRS = amount(25, QLatin1Char('-'));   // a minus at the twelfth position
        writeFile(file, crlf({v.text()}));
        QCOMPARE(f.import(file), 1);
        QCOMPARE(f.rows(), QStringList{QStringLiteral("76543218 1101 R 101000 0 10050 19975 0 U 2013")});
        QCOMPARE(f.import(file), 1);
        QCOMPARE(f.rows(), QStringList{QStringLiteral("76543218 1101 R 102000 0 10100 19950 0 U 2013")});
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT Datum FROM VirDoh")).toString(), QStringLiteral("2013-12-31"));
        // The imported lines are appended, never emptied.
        QCOMPARE(readAll(f.path(QStringLiteral("VIR_uvozeni.dat"))), crlf({v.text(), v.text()}));
    }

    void residencyAndOtherKindsMakeNewRows()
    {
        Fixture f;
        Vir r, blank, other;
        blank.rez = QStringLiteral(" ");
        other.code = QStringLiteral("1109");
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({r.text(), blank.text(), other.text(), blank.text()}));
        QCOMPARE(f.import(file), 4);
        QCOMPARE(f.rows(), (QStringList{QStringLiteral("76543218 1101 R 123456 0 10000 25050 0 - 2013"),
                                        QStringLiteral("76543218 1101 - 246912 0 20000 50100 0 - 2013"),
                                        QStringLiteral("76543218 1109 R 123456 0 10000 25050 0 - 2013")}));
        // One taxpayer added, as the line names him.
        QSqlQuery q = execSql(f.db(), QStringLiteral("SELECT P_Oseba, Priimek, Sedez, DavSt, PF, ID_davcna FROM POsebe WHERE PF = 'Z'"));
        QVERIFY(q.next());
        QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                              q.value(4).toString(), q.value(5).toString()}),
                 (QStringList{QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("-"), QStringLiteral("76543218"),
                              QStringLiteral("Z"), QStringLiteral("0")}));
        QVERIFY(!q.next());
        // The import writes its rows in their stored form; the tables' own fitting of what others
        // write is on again afterwards: an empty text becomes NULL, a long one is cut.
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT COUNT(*) FROM VirDoh WHERE Rezident IS NULL AND UpoVzd IS NULL")).toInt(), 1);
        execSql(f.db(), QStringLiteral("INSERT INTO POsebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (99, ?, '', '-', '1', 'Z')"),
                {QString(40, QLatin1Char('x'))});
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT length(P_Oseba) || '/' || COALESCE(Priimek, 'NULL') FROM POsebe WHERE ID_POsebe = 99"))
                     .toString(),
                 QStringLiteral("35/NULL"));
    }

    // Each stored value has the type the column's values have wherever the program writes them:
    // keys and amounts REAL, texts TEXT, what is missing NULL; a merged row keeps its types.
    void storedValuesKeepTheirTypes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("types");
        const QString income = QStringLiteral(
            "SELECT typeof(V.ID_VIRDOH), typeof(V.LL), typeof(V.ID_POsebe), typeof(V.ID_Zavezanec), typeof(V.ID_VrstaDoh), "
            "typeof(V.Znesek), typeof(V.Stroski), typeof(V.AkontacijaRS), typeof(V.AkontacijaEU), typeof(V.Prispevki), typeof(V.Datum), "
            "typeof(V.UpoVzd), typeof(V.Rezident) FROM VirDoh V JOIN POsebe Z ON Z.ID_POsebe = V.ID_Zavezanec WHERE Z.DavSt = '%1' ORDER BY ID_VIRDOH");
        const QString person = QStringLiteral("SELECT typeof(ID_POsebe), typeof(P_Oseba), typeof(Priimek), typeof(Sedez), typeof(DavSt), "
                                              "typeof(PF), typeof(ID_davcna) FROM POsebe WHERE DavSt = '%1'");
        QTest::newRow("new row, resident") << income.arg(QStringLiteral("76543218"))
                                           << QStringLiteral("real text real real real real real real real real text null text");
        QTest::newRow("new row, no residency") << income.arg(QStringLiteral("11111119"))
                                               << QStringLiteral("real text real real real real real real real real text null null");
        QTest::newRow("merged row") << income.arg(QStringLiteral("22222227"))
                                    << QStringLiteral("real text real real real real real real real real text null text");
        QTest::newRow("taxpayer added") << person.arg(QStringLiteral("76543218")) << QStringLiteral("real text text text text text real");
        QTest::newRow("taxpayer added without surname")
            << person.arg(QStringLiteral("11111119")) << QStringLiteral("real text null text text text real");
    }

    void storedValuesKeepTheirTypes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, types);
        Fixture f;
        const double known = f.taxpayer(QStringLiteral("ANA"), QStringLiteral("KOS"), QStringLiteral("22222227"));
        f.income(known, QStringLiteral("1101"), 10, 0, 0, 0, 0);
        Vir resident, blank, merged;
        blank.taxpayer = QStringLiteral("11111119");
        blank.surname = QString();
        blank.rez = QStringLiteral(" ");
        merged.taxpayer = QStringLiteral("22222227");
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({resident.text(), blank.text(), merged.text()}));
        QCOMPARE(f.import(file), 3);
        QSqlQuery q = execSql(f.db(), sql);
        QVERIFY(q.next());
        QStringList got;
        for (int i = 0; i < q.record().count(); ++i)
            got << q.value(i).toString();
        QCOMPARE(got.join(QLatin1Char(' ')), types);
        QVERIFY(!q.next());
    }

    void nonResidentsWithoutNumberAreFoundByName()
    {
        Fixture f;
        const double known = f.taxpayer(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("00000000"));
        Vir v;
        v.taxpayer = QStringLiteral("00000000");
        v.name = QStringLiteral(" JANEZ");
        v.surname = QStringLiteral("novak ");
        Vir stranger = v;
        stranger.name = QStringLiteral("ANA");
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({v.text(), stranger.text(), stranger.text()}));
        QCOMPARE(f.import(file), 3);
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT COUNT(*) FROM VirDoh WHERE ID_Zavezanec = ?"), {known}).toInt(), 1);
        QCOMPARE(f.names(QStringLiteral("Z")), (QStringList{QStringLiteral("Novak"), QStringLiteral("novak")}));
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT DavSt FROM POsebe WHERE P_Oseba = 'ANA'")).toString(), QStringLiteral("00000000"));

        // A taxpayer the same file added with his number is found by his name as well, by the
        // lines that follow, though no line asked for a name before he was added.
        Vir numbered = v;
        numbered.taxpayer = QStringLiteral("11111119");
        numbered.name = QStringLiteral("MIHA");
        numbered.surname = QStringLiteral("KOS");
        Vir byName = numbered;
        byName.taxpayer = QStringLiteral("00000000");
        byName.name = QStringLiteral("miha ");
        const QString second = f.path(QStringLiteral("VIR2.DAT"));
        writeFile(second, crlf({numbered.text(), byName.text()}));
        QCOMPARE(f.import(second), 2);
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT COUNT(*) FROM POsebe WHERE upper(P_Oseba) = 'MIHA'")).toInt(), 1);
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT COUNT(*) FROM VirDoh V JOIN POsebe Z ON Z.ID_POsebe = V.ID_Zavezanec "
                                                    "WHERE Z.P_Oseba = 'MIHA'"))
                     .toInt(),
                 1);
    }

    void reportFilesByteForByte()
    {
        Fixture f;
        Vir good, nonResident, noName, sum;
        nonResident.rez = QStringLiteral("N");
        noName.name = QString();
        noName.taxpayer = QStringLiteral("76543219");
        sum.taxpayer = QStringLiteral("11111119");
        sum.stroski = amount(0);
        sum.znesek = amount(100);
        sum.prispevki = amount(60);
        sum.akRS = amount(40);
        Vir totals;
        totals.taxpayer = QStringLiteral("        ");
        const QString file = f.path(QStringLiteral("uvoz.2013.txt"));
        writeFile(file, crlf({good.text(), nonResident.text(), totals.text(), noName.text(), sum.text()}));
        QCOMPARE(f.import(file), 2);
        QVERIFY(f.errors);
        QVERIFY(f.warnings);
        const QByteArray errors = readAll(f.path(QStringLiteral("uvoz.2013_napake_uvoza.dat")));
        QCOMPARE(withoutDates(errors),
                 "D - Napaka v vrstici\r\n" + toCp1250(nonResident.text()) + "\r\n  - Nepravilna oznaka rezidentstva - N\r\n"
                 "D - Napaka v vrstici\r\n" + toCp1250(noName.text()) + "\r\n"
                 + toCp1250(QStringLiteral("  - Nepravilna davčna številka zavezanca - 76543219\r\n  - Ni obveznega imena zavezanca.\r\n")));
        // The date and time are the import's.
        const QByteArray now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
        QVERIFY2(errors.startsWith(now + ' '), errors.left(20).constData());
        // The second import on an existing row: the sum of both against the income of both.
        QCOMPARE(withoutDates(readAll(f.path(QStringLiteral("uvoz.2013_opozorila_uvoza.dat")))),
                 "D - Opozorilo v vrstici\r\n" + toCp1250(sum.text())
                     + toCp1250(QStringLiteral("\r\n  - Vsota normiranih stroškov, prispevkov, akontacije in tujega davka presega dohodek\r\n")));
        writeFile(file, crlf({sum.text()}));
        QCOMPARE(f.import(file), 1);
        QVERIFY(readAll(f.path(QStringLiteral("uvoz.2013_opozorila_uvoza.dat")))
                    .endsWith(toCp1250(QStringLiteral("\r\n  - Vsota normiranih stroškov, prispevkov, akontacije in tujega davka (obstoječega\r"
                                                      "    in uvoženega zapisa skupaj) presega dohodek (obstoječega in uvoženega zapisa skupaj)\r\n"))));
        // The error list keeps nothing of the import.
        QVERIFY(f.pendingLines().isEmpty());
    }

    void sumWarningOnlyForTheListedCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("warned");
        QTest::newRow("1101") << QStringLiteral("1101") << true;
        QTest::newRow("6200") << QStringLiteral("6200") << true;
        QTest::newRow("1109") << QStringLiteral("1109") << false;
        QTest::newRow("2250") << QStringLiteral("2250") << false;
        QTest::newRow("2500") << QStringLiteral("2500") << false;
    }
    void sumWarningOnlyForTheListedCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, warned);
        Fixture f;
        // Every code's letters allow an income of 1 and contributions of 1.
        execSql(f.db(), QStringLiteral("UPDATE VrstaDoh SET Z8 = 'T', Z9 = 'T', Z10a = 'T', Z10b = 'T', Z11 = 'T'"));
        Vir v;
        v.code = code;
        v.znesek = amount(1);
        v.stroski = amount(0);
        v.akRS = amount(0);
        v.prispevki = amount(1);
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({v.text()}));
        QCOMPARE(f.import(file), 1);
        QCOMPARE(f.warnings, warned);
    }

    // A row the table refuses makes its line an error with the engine's words and no warning,
    // wherever the line stands among the rows written together; the rows after it take the keys
    // in turn, and a line adding to a row of the lines just before it finds that row.
    void aRowTheTableRefusesIsItsLinesError()
    {
        Fixture f;
        // The amounts must differ, so that the lines giving one twice are refused.
        execSql(f.db(), QStringLiteral("CREATE UNIQUE INDEX test_znesek ON VirDoh (Znesek)"));
        const QList<int> refused{10, 11, 70, 99};
        QStringList lines;
        for (int i = 0; i < 100; ++i) {
            Vir v;
            v.number = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            v.taxpayer = QStringLiteral("00000000");   // each line a taxpayer of its own, found by name
            v.name = QStringLiteral("IME%1").arg(i == 90 ? 85 : i);
            v.znesek = amount(1000 + (refused.contains(i) ? i - 5 : i));
            v.prispevki = amount(i == 11 || i == 12 ? 5000 : 0);   // the contributions reach the income
            v.akRS = amount(0);
            lines << v.text();
        }
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf(lines));
        QCOMPARE(f.import(file), 100 - refused.size());
        QVERIFY(f.errors);
        QVERIFY(f.warnings);

        // The rows in the order of the lines, their keys one after another; line 90 added its
        // amount to line 85's row.
        QStringList want;
        for (int i = 0; i < 100; ++i)
            if (!refused.contains(i) && i != 90)
                want << QStringLiteral("%1 IME%2 %3").arg(want.size() + 1).arg(i).arg(1000 + i + (i == 85 ? 1090 : 0));
        QStringList got;
        QSqlQuery q = execSql(f.db(), QStringLiteral("SELECT CAST(V.ID_VIRDOH AS INTEGER), Z.P_Oseba, CAST(ROUND(V.Znesek * 100) AS INTEGER) "
                                                     "FROM VirDoh V JOIN POsebe Z ON Z.ID_POsebe = V.ID_Zavezanec ORDER BY V.ID_VIRDOH"));
        while (q.next())
            got << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        QCOMPARE(got, want);

        QByteArray wantImported, wantErrors, wantWarnings;
        for (int i = 0; i < 100; ++i) {
            const QByteArray line = toCp1250(lines.at(i)) + "\r\n";
            if (refused.contains(i))
                wantErrors += "D - Napaka v vrstici\r\n" + line + "  - UNIQUE constraint failed: virdoh.Znesek\r\n";
            else
                wantImported += line;
        }
        wantWarnings = "D - Opozorilo v vrstici\r\n" + toCp1250(lines.at(12)) + "\r\n"
                       + toCp1250(QStringLiteral("  - Vsota normiranih stroškov, prispevkov, akontacije in tujega davka presega dohodek\r\n"));
        QCOMPARE(readAll(f.path(QStringLiteral("VIR_uvozeni.dat"))), wantImported);
        QCOMPARE(withoutDates(readAll(f.path(QStringLiteral("VIR_napake_uvoza.dat")))), wantErrors);
        QCOMPARE(withoutDates(readAll(f.path(QStringLiteral("VIR_opozorila_uvoza.dat")))), wantWarnings);
    }

    void anotherPayersLinesAreSkippedAndNamed()
    {
        Fixture f;
        Vir mine, theirs;
        theirs.payer = QStringLiteral("87654321");
        theirs.rez = QStringLiteral("N");
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({theirs.text(), mine.text()}));
        QCOMPARE(f.import(file), 1);
        QCOMPARE(f.last, PayerMismatchText(QStringLiteral("87654321"), QStringLiteral("12345679")));
        QVERIFY(!f.errors);
        QVERIFY(!QFile::exists(f.path(QStringLiteral("VIR_napake_uvoza.dat"))));
        // A payer key that the register lacks: the chosen number is "0", every line is foreign.
        QCOMPARE(f.import(file, 999), 0);
        QCOMPARE(f.last, PayerMismatchText(QStringLiteral("12345679"), QStringLiteral("0")));
    }

    void badFilesLoseNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("rejected");
        Vir v;
        const QByteArray line = toCp1250(v.text());
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        QTest::newRow("lf only") << line + "\n" + line + "\n" << 2 << 0;
        QTest::newRow("cr only") << line + "\r" + line << 2 << 0;
        QByteArray garbage;
        for (int i = 0; i < 200000; ++i)
            garbage += char((i * 7919 + i / 13) % 256);
        // Refused as a whole, before any line is read as one of VIR.DAT: nothing is imported.
        QTest::newRow("binary garbage") << garbage << -1 << -1;
        QTest::newRow("utf-16 with bom") << QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(v.text().utf16()), v.text().size() * 2)
                                         << -1 << -1;
        QTest::newRow("utf-16 without bom") << QByteArray(reinterpret_cast<const char *>(v.text().utf16()), v.text().size() * 2) + QByteArray("\r\0\n\0", 4)
                                            << -1 << -1;
        // Bytes that no text holds, though the first line is text and has no NUL.
        QByteArray noisy = line + "\r\n";
        quint32 seed = 2013;
        while (noisy.size() < 20000) {
            seed = seed * 1103515245u + 12345u;
            noisy += char(1 + (seed >> 16) % 255);
        }
        QTest::newRow("binary after a text line") << noisy << -1 << -1;
        // Text whose lines have no record's length: the line checks say what each is (two
        // lines without a taxpayer, skipped as totals lines are).
        QTest::newRow("no line of the format's length") << QByteArray("13123456790000001\r\nJANEZ NOVAK\r\n") << 0 << 0;
        QTest::newRow("a control byte in a field") << line.left(30) + '\x01' + line.mid(31) + "\r\n" << 0 << 1;
        QTest::newRow("10 MB line then a good one") << line + QByteArray(10 * 1024 * 1024, 'x') + "\r\n" + line + "\r\n" << 1 << 1;
        // Past the first line a NUL is an error of its line.
        QTest::newRow("nul bytes in the second line") << line + "\r\n" + line.left(18) + QByteArray(3, '\0') + line.mid(21) + "\r\n" << 1 << 1;
    }
    void badFilesLoseNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, imported);
        QFETCH(int, rejected);
        Fixture f;
        const double a = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        f.income(a, QStringLiteral("1102"), 5, 0, 0, 0, 0);
        const QStringList before = f.rows();
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, bytes);
        QProgressBar bar;
        QCOMPARE(f.import(file, -1, &bar), imported);
        QCOMPARE(f.rows().mid(0, 1), before);
        QCOMPARE(f.rows().size(), 1 + (imported > 0 ? 1 : 0));
        if (imported < 0) {
            QVERIFY2(f.failure.startsWith(QStringLiteral("Datoteka ni besedilo oblike VIR.DAT: ")), qPrintable(f.failure));
            QVERIFY(!QFile::exists(f.path(QStringLiteral("VIR_uvozeni.dat"))));
            QVERIFY(f.last.isEmpty());   // no payer check ran
            return;
        }
        QCOMPARE(bar.value(), bar.maximum());
        const QByteArray errors = readAll(f.path(QStringLiteral("VIR_napake_uvoza.dat")));
        if (rejected >= 0)
            QCOMPARE(errors.count(" - Napaka v vrstici\r\n"), rejected);
        if (QByteArray(QTest::currentDataTag()).startsWith("10 MB"))
            QVERIFY(errors.contains(QByteArray(10 * 1024 * 1024, 'x') + toCp1250(QStringLiteral("\r\n  - Vrstica je daljša od 150 znakov.\r\n"))));
    }

    void utf8FileKeepsItsLetters()
    {
        Fixture f;
        Vir v;
        v.name = QStringLiteral("TOMAŽ");
        v.surname = QStringLiteral("ČEBAŠEK");
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, (v.text() + QStringLiteral("\r\n")).toUtf8());
        QCOMPARE(f.import(file), 1);
        QCOMPARE(f.names(QStringLiteral("Z")), QStringList{QStringLiteral("ČEBAŠEK")});
    }

    // Names with letters and their marks apart (a UTF-8 file of a program that keeps them so) are
    // stored composed, and the writer puts them into the delivery file as the code page's own
    // letters; a mark that makes no letter of the code page refuses the line, named by its code
    // point in the errors file.
    void decomposedLettersImportComposed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QByteArray>("delivered");   // the name and surname fields, 40 bytes; empty: refused
        QTest::addColumn<QByteArray>("error");
        const QString caron(QChar(0x030C)), acute(QChar(0x0301));
        const QByteArray blanks(20, ' ');
        QTest::newRow("Č") << QStringLiteral("C") + caron + QStringLiteral("RT") << QStringLiteral("NOVAK")
                           << QByteArray("\xC8" "RT" + blanks.left(17) + "NOVAK" + blanks.left(15)) << QByteArray();
        QTest::newRow("Š") << QStringLiteral("JANEZ") << QStringLiteral("S") + caron + QStringLiteral("USTAR")
                           << QByteArray("JANEZ" + blanks.left(15) + "\x8A" "USTAR" + blanks.left(14)) << QByteArray();
        QTest::newRow("Ž") << QStringLiteral("Z") + caron + QStringLiteral("AN") << QStringLiteral("NOVAK")
                           << QByteArray("\x8E" "AN" + blanks.left(17) + "NOVAK" + blanks.left(15)) << QByteArray();
        QTest::newRow("ć") << QStringLiteral("JANEZ") << QStringLiteral("KOVAc") + acute
                           << QByteArray("JANEZ" + blanks.left(15) + "KOVA\xE6" + blanks.left(15)) << QByteArray();
        QTest::newRow("đ") << QStringLiteral("đURđA") << QStringLiteral("NOVAK")
                           << QByteArray("\xF0" "UR\xF0" "A" + blanks.left(15) + "NOVAK" + blanks.left(15)) << QByteArray();
        QTest::newRow("d with a stroke overlay") << QStringLiteral("d") + QChar(0x0335) + QStringLiteral("URA") << QStringLiteral("NOVAK") << QByteArray()
                                                 << QByteArray("  - V polje Ime zavezanca ni mogo\xE8" "e vnesti znakov: U+0335\r\n");
    }
    void decomposedLettersImportComposed()
    {
        QFETCH(QString, name);
        QFETCH(QString, surname);
        QFETCH(QByteArray, delivered);
        QFETCH(QByteArray, error);
        Fixture f;
        Vir v;
        v.name = name;
        v.surname = surname;
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, (v.text() + QStringLiteral("\r\n")).toUtf8());
        if (delivered.isEmpty()) {
            QCOMPARE(f.import(file), 0);
            QCOMPARE(f.count(QStringLiteral("POsebe")), 1);   // the payer only
            QCOMPARE(withoutDates(readAll(f.path(QStringLiteral("VIR_napake_uvoza.dat")))),
                     "D - Napaka v vrstici\r\n" + (v.text() + QStringLiteral("\r\n")).toUtf8() + error);
            return;
        }
        QCOMPARE(f.import(file), 1);
        QVERIFY(!f.errors);
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT P_Oseba || '|' || Priimek FROM POsebe WHERE PF = 'Z'")).toString(),
                 (name + QLatin1Char('|') + surname).normalized(QString::NormalizationForm_C));
        const QString out = f.path(QStringLiteral("VIR_OUT.DAT"));
        f.deliver(out);
        QCOMPARE(readAll(out).mid(25, 40), delivered);
    }

    void theProgressBarMoves()
    {
        Fixture f;
        QStringList lines;
        for (int i = 0; i < 1000; ++i) {
            Vir v;
            v.number = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            lines << v.text();
        }
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf(lines));
        QProgressBar bar;
        QList<int> seen;
        connect(&bar, &QProgressBar::valueChanged, &bar, [&](int v) { seen << v; });
        QCOMPARE(f.import(file, -1, &bar), 1000);
        QCOMPARE(bar.maximum(), 1000);
        QVERIFY2(seen.size() >= 100, QByteArray::number(seen.size()).constData());
        QCOMPARE(seen.last(), 1000);
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    }

    void aFailureEndsTheRunAndKeepsWhatWasImported()
    {
        Fixture f;
        QStringList lines;
        for (int i = 0; i < 30; ++i) {
            Vir v;
            v.taxpayer = i % 2 ? QStringLiteral("76543218") : QStringLiteral("11111119");
            lines << v.text();
        }
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf(lines));
        // The file of imported lines cannot be written: a directory stands in its place.
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("VIR_uvozeni.dat")));
        TUvozVirDat e;
        e.VelikostPaketa = 10;
        QCOMPARE(errorOf([&] { e.UvoziDatoteko(file, int(f.izp)); }),
                 QStringLiteral("Datoteke ") + QDir::toNativeSeparators(f.path(QStringLiteral("VIR_uvozeni.dat")))
                     + QStringLiteral(" ni mogoče zapisati: Ime pripada mapi, ne datoteki."));
        // The batch whose lines could not be named is undone with them.
        QCOMPARE(e.Uvozeno(), 0);
        QCOMPARE(f.count(QStringLiteral("VirDoh")), 0);
    }

    // The import stopped at every step of ending its second batch, as a killed program leaves its
    // files: the database as it is on the disk (its journal included) and the report files. The
    // next import's repair must leave the table and the three report files agreeing: the file of
    // imported lines names exactly the lines whose amounts the table holds, in whole lines, and the
    // warnings and errors files report exactly the lines of the batches the table kept.
    void aStopAtAnyStepOfABatchLeavesTableAndReportsAgreeing_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("batchesKept");
        QTest::newRow("rows written") << int(TUvoz::Korak::VrsticeVBazi) << 1;
        QTest::newRow("lengths recorded") << int(TUvoz::Korak::DolzineZapisane) << 1;
        QTest::newRow("before the imported lines") << int(TUvoz::Korak::Uvozeni) << 1;
        QTest::newRow("imported lines appended") << int(TUvoz::Korak::Opozorila) << 1;
        QTest::newRow("warnings appended") << int(TUvoz::Korak::Napake) << 1;
        QTest::newRow("all appended, not committed") << int(TUvoz::Korak::PredPotrditvijo) << 1;
        QTest::newRow("committed, not yet forgotten") << int(TUvoz::Korak::Potrjeno) << 2;
    }
    void aStopAtAnyStepOfABatchLeavesTableAndReportsAgreeing()
    {
        QFETCH(int, step);
        QFETCH(int, batchesKept);
        Fixture f;
        // Thirty lines of one taxpayer and kind, so every imported amount goes into one row; each
        // batch of ten has accepted lines, warned lines and rejected lines.
        QStringList lines;
        QList<int> accepted, warned, rejected;   // line indexes
        for (int i = 0; i < 30; ++i) {
            Vir v;
            v.number = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            v.taxpayer = QStringLiteral("00000000");   // each line a taxpayer of its own, found by name
            v.name = QStringLiteral("IME%1").arg(i);
            v.znesek = amount(1000 + i);
            v.prispevki = amount(0);
            v.akRS = amount(0);
            if (i % 5 == 3) {
                v.year = QStringLiteral("12");
                rejected << i;
            } else {
                if (i % 4 == 1) {
                    v.prispevki = amount(5000);   // the contributions reach the income
                    warned << i;
                }
                accepted << i;
            }
            lines << v.text();
        }
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf(lines));
        const QString imported = f.path(QStringLiteral("VIR_uvozeni.dat"));
        const QString warnings = f.path(QStringLiteral("VIR_opozorila_uvoza.dat"));
        const QString errors = f.path(QStringLiteral("VIR_napake_uvoza.dat"));
        QCOMPARE(importStoppedAt<TUvozVirDat>(f, file, 2, TUvoz::Korak(step)), int(accepted.size()));
        TUvoz::PopraviPorocila(f.db());

        const int processed = batchesKept * 10;
        QByteArray wantImported, wantWarnings, wantErrors;
        qint64 cents = 0;
        for (int i = 0; i < processed; ++i) {
            const QByteArray line = toCp1250(lines.at(i)) + "\r\n";
            if (accepted.contains(i)) {
                wantImported += line;
                cents += 1000 + i;
            }
            if (warned.contains(i))
                wantWarnings += "D - Opozorilo v vrstici\r\n" + line;
            if (rejected.contains(i))
                wantErrors += "D - Napaka v vrstici\r\n" + line;
        }
        QCOMPARE(readAll(imported), wantImported);
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT COALESCE(SUM(ROUND(Znesek * 100)), 0) FROM VirDoh")).toLongLong(), cents);
        // The reports without their messages: the entries' head lines and quoted lines.
        auto heads = [](const QByteArray &report) {
            QByteArray out;
            for (const QByteArray &l : withoutDates(report).split('\n'))
                if (!l.startsWith("  - ") && !l.isEmpty())
                    out += l + '\n';
            return out;
        };
        QCOMPARE(heads(readAll(warnings)), wantWarnings);
        QCOMPARE(heads(readAll(errors)), wantErrors);
        // Repaired once, the record is gone: a second repair changes nothing.
        TUvoz::PopraviPorocila(f.db());
        QCOMPARE(readAll(imported), wantImported);
    }

    // The folder of an interrupted import's report files is away when the program starts (a
    // stick not put in yet): its record stays and the user is told, once for all such files; an
    // import of a file elsewhere goes on and tells it too; with the folder back, the file is cut
    // to the length the database knows.
    void aRecordWaitsForItsFolder()
    {
        Fixture f;
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("USB")));
        const QString imported = f.path(QStringLiteral("USB/VIR_uvozeni.dat"));
        const QString errors = f.path(QStringLiteral("VIR_napake_uvoza.dat"));
        writeFile(imported, "0123456789abcdefghij");
        writeFile(errors, "0123456789abcde");
        execSql(f.db(), QStringLiteral("CREATE TABLE kqz_uvoz_porocila (pot TEXT NOT NULL PRIMARY KEY, dolzina INTEGER NOT NULL)"));
        execSql(f.db(), QStringLiteral("INSERT INTO kqz_uvoz_porocila (pot, dolzina) VALUES (?, 10), (?, 5)"), {imported, errors});
        auto records = [&] {
            QStringList out;
            QSqlQuery q = execSql(f.db(), QStringLiteral("SELECT pot, dolzina FROM kqz_uvoz_porocila ORDER BY pot"));
            while (q.next())
                out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
            return out;
        };
        QVERIFY(QDir(f.dir.path()).rename(QStringLiteral("USB"), QStringLiteral("USB-drugje")));

        const QString said = TUvoz::PopraviPorocila(f.db());
        QCOMPARE(said, QStringLiteral("Datotek poročil prekinjenega uvoza ni bilo mogoče popraviti, zato lahko še naštevajo zapise, "
                                      "ki jih v bazi ni:\n")
                           + QDir::toNativeSeparators(imported)
                           + QStringLiteral(" (Mapa datoteke ne obstaja ali ni dosegljiva.)\n"
                                            "Program jih bo popravil ob naslednjem uvozu ali zagonu, ko bodo dosegljive."));
        QCOMPARE(readAll(errors), QByteArray("01234"));   // what could be cut is cut and forgotten
        QCOMPARE(records(), QStringList{imported + QStringLiteral(" 10")});

        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({Vir().text()}));
        {
            TUvozVirDat e;
            QCOMPARE(e.UvoziDatoteko(file, int(f.izp)), 1);
            QCOMPARE(e.NepopravljenaPorocila, said);
        }
        QCOMPARE(records(), QStringList{imported + QStringLiteral(" 10")});
        QCOMPARE(TUvoz::PopraviPorocila(f.db()), said);   // still away: said again at the next start

        QVERIFY(QDir(f.dir.path()).rename(QStringLiteral("USB-drugje"), QStringLiteral("USB")));
        QCOMPARE(TUvoz::PopraviPorocila(f.db()), QString());
        QCOMPARE(readAll(imported), QByteArray("0123456789"));
        QVERIFY(records().isEmpty());
    }

    // The folder of an interrupted import's report file is there but empty (a fixed mount point
    // whose medium is away): a file that is missing has not been cut. Its record stays and the
    // start-up notice names it; with the medium back the file is cut to what the database knows;
    // a file that is gone for good is forgotten by the next import of the file it reports on.
    void aMissingFileKeepsItsRecord()
    {
        Fixture f;
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("USB")));
        const QString imported = f.path(QStringLiteral("USB/VIR_uvozeni.dat"));
        execSql(f.db(), QStringLiteral("CREATE TABLE kqz_uvoz_porocila (pot TEXT NOT NULL PRIMARY KEY, dolzina INTEGER NOT NULL)"));
        auto record = [&](qint64 length) {
            execSql(f.db(), QStringLiteral("INSERT INTO kqz_uvoz_porocila (pot, dolzina) VALUES (?, ?)"), {imported, length});
        };
        auto records = [&] {
            QStringList out;
            QSqlQuery q = execSql(f.db(), QStringLiteral("SELECT pot, dolzina FROM kqz_uvoz_porocila ORDER BY pot"));
            while (q.next())
                out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
            return out;
        };
        for (const qint64 length : {qint64(10), qint64(0)}) {
            record(length);
            const QString said = TUvoz::PopraviPorocila(f.db());
            QCOMPARE(said, QStringLiteral("Datotek poročil prekinjenega uvoza ni bilo mogoče popraviti, zato lahko še naštevajo "
                                          "zapise, ki jih v bazi ni:\n")
                               + QDir::toNativeSeparators(imported)
                               + QStringLiteral(" (Datoteke ni; morda je na nosilcu podatkov, ki ni priključen.)\n"
                                                "Program jih bo popravil ob naslednjem uvozu ali zagonu, ko bodo dosegljive."));
            QCOMPARE(records(), QStringList{imported + QLatin1Char(' ') + QString::number(length)});
            QCOMPARE(TUvoz::PopraviPorocila(f.db()), said);   // said again at the next start

            // The medium is back with the lines of the batch the database lost.
            writeFile(imported, "0123456789abcdefghij");
            QCOMPARE(TUvoz::PopraviPorocila(f.db()), QString());
            QCOMPARE(readAll(imported), QByteArray("0123456789").left(length));
            QVERIFY(records().isEmpty());
            QVERIFY(QFile::remove(imported));
        }

        // Gone for good: the next import of VIR.DAT in that folder replaces the record, and its
        // summary names nothing that waits.
        record(10);
        const QString file = f.path(QStringLiteral("USB/VIR.DAT"));
        writeFile(file, crlf({Vir().text()}));
        {
            TUvozVirDat e;
            QCOMPARE(e.UvoziDatoteko(file, int(f.izp)), 1);
            QCOMPARE(e.NepopravljenaPorocila, QString());
        }
        QCOMPARE(readAll(imported), crlf({Vir().text()}));
        QVERIFY(records().isEmpty());
        QCOMPARE(TUvoz::PopraviPorocila(f.db()), QString());
    }

    // An import that ends on an error before it wrote a report file leaves no record of it: a
    // file it never touched waits for no repair, and no start names it.
    void aRunThatWroteNoReportLeavesNoRecord()
    {
        Fixture f;
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({Vir().text(), Vir().text()}));
        TUvozVirDat e;
        e.VelikostPaketa = 1;
        e.CasPaketaMs = 1000000;
        // The first batch's rows are there, and the run ends before its report lines are.
        e.Kontrola = [](TUvoz::Korak k) {
            if (k == TUvoz::Korak::VrsticeVBazi)
                throw Error(QStringLiteral("ustavljeno"));
            return true;
        };
        QCOMPARE(errorOf([&] { e.UvoziDatoteko(file, int(f.izp)); }), QStringLiteral("ustavljeno"));
        QCOMPARE(f.count(QStringLiteral("VirDoh")), 0);
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("VIR_uvozeni.dat"))));
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT COUNT(*) FROM kqz_uvoz_porocila")).toInt(), 0);
        QCOMPARE(TUvoz::PopraviPorocila(f.db()), QString());
    }

    // An import killed after its last commit, or before it wrote a report file, leaves records of
    // files that got no line (no line was warned or refused): the next start finds nothing to
    // cut and tells the user of nothing; what was imported stays named in its file.
    void aStopLeavesNoNoticeOfFilesWithoutLines_data()
    {
        QTest::addColumn<bool>("vdc");
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("named");   // lines the file of imported lines names after the repair
        QTest::newRow("VIR.DAT, after the last commit") << false << 3 << int(TUvoz::Korak::Potrjeno) << 30;
        QTest::newRow("VIR.DAT, before the first line") << false << 1 << int(TUvoz::Korak::DolzineZapisane) << 0;
        QTest::newRow("VIR.DAT, second batch appended") << false << 2 << int(TUvoz::Korak::PredPotrditvijo) << 10;
        QTest::newRow("VIRVDC.DAT, after the last commit") << true << 3 << int(TUvoz::Korak::Potrjeno) << 30;
    }
    void aStopLeavesNoNoticeOfFilesWithoutLines()
    {
        QFETCH(bool, vdc);
        QFETCH(int, batch);
        QFETCH(int, step);
        QFETCH(int, named);
        Fixture f;
        QStringList lines;
        for (int i = 0; i < 30; ++i) {
            const QString number = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            if (vdc) {
                Vdc v;   // each line a taxpayer of its own, found by name
                v.number = number;
                v.taxpayer = QStringLiteral("00000000");
                v.name = QStringLiteral("IME%1").arg(i);
                lines << v.text();
            } else {
                Vir v;
                v.number = number;
                lines << v.text();
            }
        }
        const QString name = vdc ? QStringLiteral("VIRVDC") : QStringLiteral("VIR");
        const QString file = f.path(name + QStringLiteral(".DAT"));
        writeFile(file, crlf(lines));
        const int answer = vdc ? importStoppedAt<TUvozVirVdc>(f, file, batch, TUvoz::Korak(step))
                               : importStoppedAt<TUvozVirDat>(f, file, batch, TUvoz::Korak(step));
        QCOMPARE(answer, 30);

        QCOMPARE(TUvoz::PopraviPorocila(f.db()), QString());
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT COUNT(*) FROM kqz_uvoz_porocila")).toInt(), 0);
        const QByteArray imported = readAll(f.path(name + QStringLiteral("_uvozeni.dat")));
        QCOMPARE(imported == "<missing>" ? 0 : int(imported.count("\r\n")), named);
        QCOMPARE(f.count(vdc ? QStringLiteral("VirVdc") : QStringLiteral("VirDoh")) > 0, named > 0);
        // No report of lines that were never refused or warned.
        for (const QString &report : {QStringLiteral("_napake_uvoza.dat"), QStringLiteral("_opozorila_uvoza.dat")}) {
            const QByteArray bytes = readAll(f.path(name + report));
            QVERIFY2(bytes == "<missing>" || bytes.isEmpty(), qPrintable(name + report));
        }
        // A VIRVDC.DAT import writes no warnings file, not even an empty one.
        if (vdc)
            QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("VIRVDC_opozorila_uvoza.dat"))));
    }

    // A run that ends leaves no report file it made and wrote nothing into.
    void aRunLeavesNoEmptyReportFile()
    {
        Fixture f;
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({Vir().text()}));
        QCOMPARE(f.import(file), 1);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("VIR.DAT"), QStringLiteral("VIR_uvozeni.dat")}));
        // An empty report file that was there before stays.
        writeFile(f.path(QStringLiteral("VIR_napake_uvoza.dat")), QByteArray());
        QCOMPARE(f.import(file), 1);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files),
                 QStringList({QStringLiteral("VIR.DAT"), QStringLiteral("VIR_napake_uvoza.dat"), QStringLiteral("VIR_uvozeni.dat")}));
    }

    // A report file's append fails as on a full disk: when it is the file of imported lines, the
    // batch is undone with it and the run ends; the warnings and errors files are only left as
    // they were.
    void aFailedAppendUndoesTheBatch_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("imported");      // the import's answer, -1 - Uvozeno() on an error
        QTest::addColumn<int>("warningEntries");
        QTest::newRow("imported lines") << int(TUvoz::Korak::Uvozeni) << -1 - 10 << 10;
        QTest::newRow("warnings") << int(TUvoz::Korak::Opozorila) << 30 << 20;
    }
    void aFailedAppendUndoesTheBatch()
    {
        QFETCH(int, step);
        QFETCH(int, imported);
        QFETCH(int, warningEntries);
        Fixture f;
        QStringList lines;
        for (int i = 0; i < 30; ++i) {
            Vir v;
            v.znesek = amount(1000 + i);
            v.prispevki = amount(5000);   // every line is warned
            lines << v.text();
        }
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf(lines));
        TUvozVirDat e;
        e.VelikostPaketa = 10;
        e.CasPaketaMs = 1000000;
        int batch = 0;
        e.Kontrola = [&](TUvoz::Korak k) {
            if (k == TUvoz::Korak::VrsticeVBazi)
                ++batch;
            return !(batch == 2 && int(k) == step);
        };
        int got = 0;
        const QString failure = errorOf([&] { got = e.UvoziDatoteko(file, int(f.izp)); });
        if (imported < 0) {
            QCOMPARE(failure, QStringLiteral("Datoteke ") + QDir::toNativeSeparators(f.path(QStringLiteral("VIR_uvozeni.dat")))
                                  + QStringLiteral(" ni mogoče zapisati: Na disku ni več prostora."));
            got = -1 - e.Uvozeno();
        }
        QCOMPARE(got, imported);
        const int rows = imported < 0 ? -1 - imported : imported;
        const QByteArray names = readAll(f.path(QStringLiteral("VIR_uvozeni.dat")));
        QCOMPARE(names.count("\r\n"), rows);
        QVERIFY(names.endsWith("\r\n"));
        qint64 cents = 0;
        for (int i = 0; i < rows; ++i)
            cents += 1000 + i;
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT COALESCE(SUM(ROUND(Znesek * 100)), 0) FROM VirDoh")).toLongLong(), cents);
        QCOMPARE(readAll(f.path(QStringLiteral("VIR_opozorila_uvoza.dat"))).count(" - Opozorilo v vrstici\r\n"), warningEntries);
    }

    // A real full disk under the report files: a small file system filled to its last page.
    void aFullDiskKeepsTableAndFileAgreeing()
    {
        Fixture f;
        SmallDisk disk;
        if (!disk.ok())
            QSKIP("no small file system can be mounted here");
        QStringList lines;
        for (int i = 0; i < 30; ++i) {
            Vir v;
            v.number = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            v.znesek = amount(1000 + i);
            lines << v.text();
        }
        const QString file = disk.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf(lines));
        // One page is left: two batches of ten lines fit, the third does not.
        QVERIFY(disk.fillLeaving(4096));
        TUvozVirDat e;
        e.VelikostPaketa = 10;
        e.CasPaketaMs = 1000000;
        const QString failure = errorOf([&] { e.UvoziDatoteko(file, int(f.izp)); });
        QCOMPARE(failure, QStringLiteral("Datoteke ") + QDir::toNativeSeparators(disk.path(QStringLiteral("VIR_uvozeni.dat")))
                              + QStringLiteral(" ni mogoče zapisati: Na disku ni več prostora."));
        QCOMPARE(e.Uvozeno(), 20);
        QByteArray want;
        qint64 cents = 0;
        for (int i = 0; i < 20; ++i) {
            want += toCp1250(lines.at(i)) + "\r\n";
            cents += 1000 + i;
        }
        QCOMPARE(readAll(disk.path(QStringLiteral("VIR_uvozeni.dat"))), want);
        QCOMPARE(selectValue(f.db(), QStringLiteral("SELECT SUM(ROUND(Znesek * 100)) FROM VirDoh")).toLongLong(), cents);
    }

    // A FIFO given as the file: refused at once instead of waiting forever for a writer.
    void notARegularFileIsRefused()
    {
        Fixture f;
        const QString fifo = f.path(QStringLiteral("VIR.DAT"));
        QVERIFY(makeFifo(fifo));
        QCOMPARE(f.import(fifo), -1);
        QCOMPARE(f.failure, QStringLiteral("Datoteka ") + QDir::toNativeSeparators(fifo) + QStringLiteral(" ni navadna datoteka."));
        QCOMPARE(f.import<TUvozVirVdc>(f.dir.path()), -1);
        QCOMPARE(f.failure, QStringLiteral("Datoteka ") + QDir::toNativeSeparators(f.dir.path()) + QStringLiteral(" ni navadna datoteka."));
        // A file that is not there is said to be missing.
        const QString missing = f.path(QStringLiteral("NI/VIRVDC.DAT"));
        QCOMPARE(f.import<TUvozVirVdc>(missing), -1);
        QCOMPARE(f.failure, QStringLiteral("Datoteka ") + QDir::toNativeSeparators(missing) + QStringLiteral(" ne obstaja."));
        QVERIFY(!QFile::exists(f.path(QStringLiteral("NI"))));
    }

    // The name of the file swapped back and forth between the file and a FIFO while imports
    // start (as someone who can write the folder may do, between any look at the name and its
    // open): every import reads the file it opened or refuses it by name, at once; none waits
    // for the pipe's other end.
    void aPipeSwappedInAtTheNameIsNeverWaitedOn()
    {
        Fixture f;
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        const QString regular = f.path(QStringLiteral("vir.datoteka"));
        const QString pipe = f.path(QStringLiteral("vir.cev"));
        writeFile(regular, crlf({Vir().text()}));
        QVERIFY(makeFifo(pipe));
        QVERIFY(QFile::copy(regular, file));
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const QByteArray name = QFile::encodeName(file);
            const QByteArray next = QFile::encodeName(f.path(QStringLiteral("VIR.DAT.nov")));
            const QByteArray in[] = {QFile::encodeName(pipe), QFile::encodeName(regular)};
            // Each step puts the other one at the name at once: the name is never missing.
            for (unsigned i = 0; !stop; ++i) {
                ::unlink(next.constData());
                if (::link(in[i % 2].constData(), next.constData()) == 0)
                    ::rename(next.constData(), name.constData());
            }
        });
        const auto joined = qScopeGuard([&] {
            stop = true;
            swapper.join();
        });
        test::PipeWatchdog watch({pipe}, std::chrono::seconds(30));
        const QString shown = QDir::toNativeSeparators(file);
        const QStringList refusals{QStringLiteral("Datoteka ") + shown + QStringLiteral(" ni navadna datoteka."),
                                   QStringLiteral("Datoteke ") + shown + QStringLiteral(" ni mogoče odpreti.")};
        QStringList unexpected;
        int read = 0;
        for (int i = 0; i < 100; ++i) {
            f.failure.clear();
            if (f.import(file) >= 0)
                ++read;
            else if (!refusals.contains(f.failure))
                unexpected << f.failure;
        }
        QVERIFY2(!watch.stop(), "an import waited on a pipe");
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
        qDebug("%d of 100 imports read the file", read);
    }

    // A link planted at a report's name beside the input (a folder others may write to) is never
    // written through: the run refuses before its first row, naming the file, and the file the
    // link leads to stays as it was (or is never made).
    void aLinkAtAReportNameIsRefused_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("dangling");
        for (const char *name : {"VIR_uvozeni.dat", "VIR_napake_uvoza.dat", "VIR_opozorila_uvoza.dat"}) {
            QTest::addRow("%s to a file of the user", name) << QString::fromLatin1(name) << false;
            QTest::addRow("%s to nowhere", name) << QString::fromLatin1(name) << true;
        }
    }
    void aLinkAtAReportNameIsRefused()
    {
        QFETCH(QString, report);
        QFETCH(bool, dangling);
        Fixture f;
        Vir good, nonResident, sum;
        nonResident.rez = QStringLiteral("N");
        sum.taxpayer = QStringLiteral("11111119");
        sum.stroski = amount(0);
        sum.znesek = amount(100);
        sum.prispevki = amount(60);
        sum.akRS = amount(40);
        // Lines for all three files: imported, an error and a warning.
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({good.text(), nonResident.text(), sum.text()}));
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral(".profile"));
        const QByteArray before("export PATH=/usr/bin\n");
        if (!dangling) {
            writeFile(target, before);
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        }
        const QString link = f.path(report);
        QVERIFY(QFile::link(target, link));

        QCOMPARE(f.import(file), -1);
        QCOMPARE(f.failure, QStringLiteral("Na mestu datoteke poročila uvoza\n") + QDir::toNativeSeparators(link)
                                + QStringLiteral("\nje povezava na drugo datoteko ali mapo. Program poročila skozi povezavo ne piše, "
                                                 "zato uvoza ni izvedel.\nOdstranite povezavo in uvoz ponovite."));
        QVERIFY(f.rows().isEmpty());
        if (dangling) {
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QCOMPARE(readAll(target), before);
            QCOMPARE(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadUser
                                                     | QFileDevice::WriteUser);
        }
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), dangling ? QStringList() : QStringList{QStringLiteral(".profile")});
        // Beside the input: the input and the link, nothing else; the link still leads where it did.
        QStringList beside{QStringLiteral("VIR.DAT"), report};
        beside.sort();
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), beside);
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);

        // Once the link is gone the same input imports.
        QVERIFY(QFile::remove(link));
        QCOMPARE(f.import(file), 2);
        if (!dangling)
            QCOMPARE(readAll(target), before);
    }

    // A FIFO planted at a report's name beside the input: the run refuses before its first row,
    // naming the file, at once; it never waits for a reader inside its transaction.
    void aPipeAtAReportNameIsRefused_data()
    {
        QTest::addColumn<QString>("report");
        for (const char *name : {"VIR_uvozeni.dat", "VIR_napake_uvoza.dat", "VIR_opozorila_uvoza.dat"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void aPipeAtAReportNameIsRefused()
    {
        QFETCH(QString, report);
        Fixture f;
        Vir good, nonResident, sum;
        nonResident.rez = QStringLiteral("N");
        sum.taxpayer = QStringLiteral("11111119");
        sum.stroski = amount(0);
        sum.znesek = amount(100);
        sum.prispevki = amount(60);
        sum.akRS = amount(40);
        // Lines for all three files: imported, an error and a warning.
        const QString file = f.path(QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({good.text(), nonResident.text(), sum.text()}));
        const QString pipe = f.path(report);
        QVERIFY(makeFifo(pipe));

        test::PipeWatchdog watch({pipe}, std::chrono::seconds(30));
        QCOMPARE(f.import(file), -1);
        QVERIFY2(!watch.stop(), "the import waited on a pipe");
        QCOMPARE(f.failure, QStringLiteral("Na mestu datoteke poročila uvoza\n") + QDir::toNativeSeparators(pipe)
                                + QStringLiteral("\nni navadna datoteka, ampak cev ali naprava. Program poročila vanjo ne piše, "
                                                 "zato uvoza ni izvedel.\nOdstranite jo in uvoz ponovite."));
        QVERIFY(f.rows().isEmpty());
        // Beside the input: the input and the pipe, nothing else.
        QStringList beside{QStringLiteral("VIR.DAT"), report};
        beside.sort();
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), beside);
        QVERIFY(isSpecialFile(pipe));

        // Once the pipe is gone the same input imports.
        QVERIFY(QFile::remove(pipe));
        QCOMPARE(f.import(file), 2);
    }

    // A report file of a stopped run that waits to be cut back, found replaced by a link: the
    // file it leads to is not cut, and the repair names the link as waiting.
    void aWaitingReportReplacedByALinkIsNotCut()
    {
        Fixture f;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("kept.txt"));
        const QByteArray before("a file of the user\r\n");
        writeFile(target, before);
        const QString link = f.path(QStringLiteral("VIR_uvozeni.dat"));
        QVERIFY(QFile::link(target, link));
        execSql(f.db(), QStringLiteral("CREATE TABLE IF NOT EXISTS kqz_uvoz_porocila (pot TEXT NOT NULL PRIMARY KEY, dolzina INTEGER NOT NULL)"));
        execSql(f.db(), QStringLiteral("INSERT INTO kqz_uvoz_porocila (pot, dolzina) VALUES (?, 0)"), {link});
        const QString text = TUvoz::PopraviPorocila(f.db());
        QVERIFY2(text.contains(QDir::toNativeSeparators(link) + QStringLiteral(" (Na mestu datoteke je povezava na drugo mesto; program skozi njo ne piše.)")),
                 qPrintable(text));
        QCOMPARE(readAll(target), before);
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // A report file of a stopped run that waits to be cut back, found replaced by a FIFO (with a
    // reader on it or none): the repair names it as waiting, with the reason in words, at once.
    void aWaitingReportReplacedByAPipeIsNamed_data()
    {
        QTest::addColumn<bool>("reader");
        QTest::newRow("no reader") << false;
        QTest::newRow("a reader") << true;
    }
    void aWaitingReportReplacedByAPipeIsNamed()
    {
        QFETCH(bool, reader);
        Fixture f;
        const QString pipe = f.path(QStringLiteral("VIR_uvozeni.dat"));
        QVERIFY(makeFifo(pipe));
        const int held = reader ? ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK) : -1;
        const auto letGo = qScopeGuard([held] {
            if (held >= 0)
                ::close(held);
        });
        QVERIFY(!reader || held >= 0);
        execSql(f.db(), QStringLiteral("CREATE TABLE IF NOT EXISTS kqz_uvoz_porocila (pot TEXT NOT NULL PRIMARY KEY, dolzina INTEGER NOT NULL)"));
        execSql(f.db(), QStringLiteral("INSERT INTO kqz_uvoz_porocila (pot, dolzina) VALUES (?, 0)"), {pipe});
        test::PipeWatchdog watch({pipe}, std::chrono::seconds(30));
        const QString text = TUvoz::PopraviPorocila(f.db());
        QVERIFY2(!watch.stop(), "the repair waited on a pipe");
        QVERIFY2(text.contains(QDir::toNativeSeparators(pipe)
                               + QStringLiteral(" (Na mestu datoteke ni navadna datoteka, ampak cev ali naprava; program je ne odpre.)")),
                 qPrintable(text));
        QVERIFY(isSpecialFile(pipe));
    }

    // A file of one line of any length goes through the line checks, which say what is wrong
    // with it in the errors file: a line too long, or the fields a short line lacks.
    void oneLineOfAnyLength_data()
    {
        QTest::addColumn<bool>("vdc");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("messages");   // none: the line is imported
        const QString eu = QStringLiteral("Nepravilni znesek akontacije EU - ");
        const QString rez = QStringLiteral("Nepravilna oznaka rezidentstva - ");
        QTest::newRow("VIR.DAT 100") << false << 100 << QStringList{QStringLiteral("Nepravilni znesek akontacije RS - "), eu, rez};
        QTest::newRow("VIR.DAT 117") << false << 117 << QStringList{eu, rez};
        QTest::newRow("VIR.DAT 130") << false << 130 << QStringList{};
        QTest::newRow("VIR.DAT 151") << false << 151 << QStringList{QStringLiteral("Vrstica je daljša od 150 znakov.")};
        QTest::newRow("VIR.DAT 200") << false << 200 << QStringList{QStringLiteral("Vrstica je daljša od 150 znakov.")};
        QTest::newRow("VIRVDC.DAT 100") << true << 100
                                        << QStringList{QStringLiteral("Nepravilni podatek OD MESECA - "), QStringLiteral("Nepravilni podatek DO MESECA - "),
                                                       QStringLiteral("Napačna oznaka vzdrževanega člana - ")};
        QTest::newRow("VIRVDC.DAT 117") << true << 117 << QStringList{QStringLiteral("Napačna oznaka vzdrževanega člana - ")};
        QTest::newRow("VIRVDC.DAT 120") << true << 120 << QStringList{};
        QTest::newRow("VIRVDC.DAT 121") << true << 121 << QStringList{QStringLiteral("Vrstica je daljša od 120 znakov.")};
        QTest::newRow("VIRVDC.DAT 122") << true << 122 << QStringList{QStringLiteral("Vrstica je daljša od 120 znakov.")};
    }
    void oneLineOfAnyLength()
    {
        QFETCH(bool, vdc);
        QFETCH(int, length);
        QFETCH(QStringList, messages);
        Fixture f;
        const QString full = vdc ? Vdc().text() : Vir().text();
        const QString line = full.leftJustified(length, QLatin1Char(' '), true);
        QCOMPARE(line.size(), length);
        const QString file = f.path(vdc ? QStringLiteral("VIRVDC.DAT") : QStringLiteral("VIR.DAT"));
        writeFile(file, crlf({line}));
        const int imported = vdc ? f.import<TUvozVirVdc>(file) : f.import(file);
        QVERIFY2(imported >= 0, qPrintable(f.failure));
        QCOMPARE(imported, messages.isEmpty() ? 1 : 0);
        const QString errors = ImePorocila(file, QStringLiteral("_napake_uvoza.dat"));
        if (messages.isEmpty()) {
            QCOMPARE(readAll(errors), QByteArray("<missing>"));
            return;
        }
        QByteArray want = "D - Napaka v vrstici\r\n" + toCp1250(line) + "\r\n";
        for (const QString &m : messages)
            want += toCp1250(QStringLiteral("  - ") + m) + "\r\n";
        QCOMPARE(withoutDates(readAll(errors)), want);
        QVERIFY(f.errors);
    }

    void vdcRoundTripAndASecondRun()
    {
        Fixture f;
        // The writer would leave out members of taxpayers without income rows.
        QVERIFY(Registry::instance().writeBool(QStringLiteral("\\Software\\KQZ\\Morvik2013\\Nastavitve"), QStringLiteral("PisiVVdc"), true));
        const double a = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        const double b = f.taxpayer(QStringLiteral("Tomaž"), QStringLiteral("Čebašek"), QStringLiteral("11111119"));
        f.member(a, 11111119, QStringLiteral("01"), QStringLiteral("05"));
        f.member(a, 11111119, QStringLiteral("06"), QStringLiteral("12"), QStringLiteral("A2"));
        f.member(b, 76543218, QStringLiteral("03"), QStringLiteral("03"), QStringLiteral("E"));
        const QStringList before = f.members();
        const QString file = f.path(QStringLiteral("VIRVDC.DAT"));
        f.deliver(file, QStringLiteral("VIRVDC.DAT"));
        execSql(f.db(), QStringLiteral("DELETE FROM VirVdc"));
        QCOMPARE(f.import<TUvozVirVdc>(file), 3);
        QVERIFY(!f.errors);
        QStringList after = f.members();
        after.sort();
        QStringList expected = before;
        expected.sort();
        QCOMPARE(after, expected);
        // Again: every line's span is taken now.
        QCOMPARE(f.import<TUvozVirVdc>(file), 0);
        QCOMPARE(f.members().size(), 3);
        const QByteArray errors = withoutDates(readAll(f.path(QStringLiteral("VIRVDC_napake_uvoza.dat"))));
        const QList<QByteArray> lines = readAll(file).split('\n');
        // The file goes by the taxpayers' tax numbers.
        const QByteArray taken = " \x9e" "e vpisanega vzdr\x9e" "evanega \xe8lana ";
        QCOMPARE(errors, "D - Napaka v vrstici\r\n" + lines.at(0) + "\n  - Zavezanec 11111119 ima v obdobju od 03 do 03" + taken + "76543218\r\n"
                         "D - Napaka v vrstici\r\n" + lines.at(1) + "\n  - Zavezanec 76543218 ima v obdobju od 01 do 05" + taken + "11111119\r\n"
                         "D - Napaka v vrstici\r\n" + lines.at(2) + "\n  - Zavezanec 76543218 ima v obdobju od 06 do 12" + taken + "11111119\r\n");
        QVERIFY(!QFile::exists(f.path(QStringLiteral("VIRVDC_opozorila_uvoza.dat"))));
    }

    void vdcSpansOfMonths()
    {
        Fixture f;
        const double a = f.taxpayer(QStringLiteral("JANEZ"), QStringLiteral("NOVAK"), QStringLiteral("76543218"));
        // Stored by hand without its zero: compared as the month it is.
        f.member(a, 11111119, QStringLiteral("5"), QStringLiteral("08"));
        Vdc early, late, touching, other, shortMonths;
        early.member = late.member = touching.member = shortMonths.member = QStringLiteral("11111119");
        early.from = QStringLiteral("03");
        early.to = QStringLiteral("05");
        late.from = QStringLiteral("09");
        late.to = QStringLiteral("12");
        shortMonths.from = QStringLiteral(" 1");
        shortMonths.to = QStringLiteral("2 ");
        touching.from = QStringLiteral("08");
        touching.to = QStringLiteral("08");
        other.member = QStringLiteral("76543218");   // another member: no overlap with the first
        other.from = QStringLiteral("05");
        other.to = QStringLiteral("08");
        other.kind = QStringLiteral("C");
        // A member known by his surname alone: the name is required in the table.
        Vdc surnameOnly = other;
        surnameOnly.member = QStringLiteral("12345679");
        surnameOnly.memberName = QString();
        const QString file = f.path(QStringLiteral("VIRVDC.DAT"));
        writeFile(file, crlf({early.text(), late.text(), shortMonths.text(), touching.text(), other.text(), surnameOnly.text()}));
        QCOMPARE(f.import<TUvozVirVdc>(file), 3);
        QCOMPARE(f.members(), (QStringList{QStringLiteral("76543218 11111119 MIHA NOVAK 5 08 A1 2013"),
                                           QStringLiteral("76543218 11111119 MIHA NOVAK 09 12 A1 2013"),
                                           QStringLiteral("76543218 11111119 MIHA NOVAK 01 02 A1 2013"),
                                           QStringLiteral("76543218 76543218 MIHA NOVAK 05 08 C 2013")}));
        const QByteArray errors = withoutDates(readAll(f.path(QStringLiteral("VIRVDC_napake_uvoza.dat"))));
        QCOMPARE(errors.count("D - Napaka v vrstici"), 3);
        QVERIFY(errors.endsWith(toCp1250(surnameOnly.text()) + "\r\n  - Polje Ime_Clana ne sme biti prazno!\r\n"));
        QVERIFY(errors.contains(toCp1250(early.text()) + toCp1250(QStringLiteral(
                                    "\r\n  - Zavezanec 76543218 ima v obdobju od 03 do 05 že vpisanega vzdrževanega člana 11111119\r\n"))));
        QVERIFY(errors.contains(toCp1250(QStringLiteral("od 08 do 08 že vpisanega"))));
    }

    void reportNames_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("errors");
        QTest::newRow("extension") << QStringLiteral("/a/VIR.DAT") << QStringLiteral("/a/VIR_napake_uvoza.dat");
        QTest::newRow("none") << QStringLiteral("/a/VIR") << QStringLiteral("/a/VIR_napake_uvoza.dat");
        QTest::newRow("dotted folder") << QStringLiteral("/a.b/VIR") << QStringLiteral("/a.b/VIR_napake_uvoza.dat");
        QTest::newRow("two dots") << QStringLiteral("x.2013.dat") << QStringLiteral("x.2013_napake_uvoza.dat");
    }
    void reportNames()
    {
        QFETCH(QString, input);
        QFETCH(QString, errors);
        QCOMPARE(ImePorocila(input, QStringLiteral("_napake_uvoza.dat")), errors);
    }
};

KQZ_TEST_MAIN(TestUvoz)
#include "tst_uvoz.moc"
