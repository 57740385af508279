// The person lookup's checks and lookups, and the registers' delete guard.

#include "D022PodrejeniPosebe.h"
#include "F022Napake.h"
#include "UPoseba.h"
#include "database.h"
#include "registerfixture.h"

using namespace kqz;

namespace {
// Unit tests for TPoseba's tax and registration number checks and person lookups, and for the
// delete guard in DM022PodrejeniPosebe. Each test runs against a fresh RegisterFixture, which
// provides the tables, scripted dialog answers and the error lines collected since the last read.
// A check or lookup is called, then its return value and the lines it left in pendingLines() are
// compared. The guard tests fill every referring table and column listed in
// TDM022PodrejeniPosebe::Tabele(), so a table added there is covered without changing this file.
const QString kNapaka = QStringLiteral("NAPAKA: ");
const QString kOpozorilo = QStringLiteral("OPOZORILO: ");
const QString kIzp = QStringLiteral("Nepravilna davčna številka!");
const QString kZav = QStringLiteral("Nepravilna davčna številka! Za NEREZIDENTE je lahko 00000000!");
const QString kGuard = QStringLiteral("Brisanje ni mogoče. Vnešeni so podatki navedeni v datoteki %1.");
} // namespace

class TestUPoseba : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RegisterFixture> fx;

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so persons and
    // rows added in one row never reach the next.
    void init() { fx = std::make_unique<test::RegisterFixture>(); }
    void cleanup() { fx.reset(); }

    // Each number against both rules, with the line each leaves in the error list.
    void taxNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("payer");
        QTest::addColumn<bool>("taxpayer");
        // The row names state what the digits imply. A remainder of 1 demands a check digit of 0,
        // and a remainder of 0 rejects every last digit, as the loop below shows for all ten.
        QTest::newRow("12345679 valid") << "12345679" << true << true;
        QTest::newRow("00000060 remainder 1, check digit 0") << "00000060" << true << true;
        QTest::newRow("12345678 wrong check digit") << "12345678" << false << false;
        QTest::newRow("00000061 remainder 1 needs 0") << "00000061" << false << false;
        for (int d = 0; d <= 9; ++d)
            QTest::addRow("1200000%d remainder 0", d) << QStringLiteral("1200000%1").arg(d) << false << false;
        // This is the only row where the two rules differ. The taxpayer check accepts "00000000"
        // and the payer check rejects it.
        QTest::newRow("00000000 only a taxpayer's") << "00000000" << false << true;
        QTest::newRow("seven digits") << "1234567" << false << false;
        QTest::newRow("nine digits") << "123456790" << false << false;
        QTest::newRow("letter among the first seven") << "1234A679" << false << false;
        QTest::newRow("blank inside") << "1234 679" << false << false;
        QTest::newRow("quote and SQL") << "1' OR '1" << false << false;
        // An empty number is accepted by both checks and adds no line, so a blank field is not
        // treated as a wrong number.
        QTest::newRow("empty passes") << "" << true << true;
    }
    void taxNumbers()
    {
        QFETCH(QString, number);
        QFETCH(bool, payer);
        QFETCH(bool, taxpayer);
        TPoseba p;
        QCOMPARE(p.PreveriDavStIzp(number), payer);
        // Each failing check adds exactly one line, with the error prefix. The next comparison
        // expects only the taxpayer line, so reading pendingLines() must also empty it.
        QCOMPARE(fx->pendingLines(), payer ? QStringList() : QStringList{kNapaka + kIzp});
        QCOMPARE(p.PreveriDavStZav(number), taxpayer);
        QCOMPARE(fx->pendingLines(), taxpayer ? QStringList() : QStringList{kNapaka + kZav});
    }

    void registrationNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        QTest::newRow("5000000") << "5000000" << false;
        QTest::newRow("1234567 remainder 0") << "1234567" << false;
        QTest::newRow("5000009") << "5000009" << true;
        QTest::newRow("six digits") << "500000" << false;
        QTest::newRow("letter") << "50000A9" << false;
        QTest::newRow("empty") << "" << true;
    }
    void registrationNumbers()
    {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        TPoseba p;
        // Only a failing number adds a line, like the tax number checks.
        QCOMPARE(p.PreveriMatSt(number), valid);
        QCOMPARE(fx->pendingLines(), valid ? QStringList() : QStringList{kOpozorilo + QStringLiteral("Preveri pravilnost matične številke")});
        // A wrong registration number is reported as a warning. ImaNapake stays false, so it does
        // not count as an error.
        QVERIFY(!FRM022Napake->ImaNapake);
    }

    void residentAndForeignTax()
    {
        TPoseba p;
        // "00000000" fails for "R" and passes for "N". Of the three calls, only this one fails, so
        // the next comparison expects a single line.
        QVERIFY(!p.PreveriRezidentDavSt(QStringLiteral("00000000"), QStringLiteral("R")));
        QVERIFY(p.PreveriRezidentDavSt(QStringLiteral("00000000"), QStringLiteral("N")));
        QVERIFY(p.PreveriRezidentDavSt(QStringLiteral("12345679"), QStringLiteral("R")));
        QCOMPARE(fx->pendingLines(), QStringList{kNapaka + QStringLiteral("Nepravilna davčna številka za vnos podatkov REZIDENTA!")});
        // A foreign deduction other than "0" is refused only for "N". With "R" the value is not
        // checked.
        QVERIFY(!p.PreveriOdbitekTujina(QStringLiteral("5"), QStringLiteral("N")));
        QVERIFY(p.PreveriOdbitekTujina(QStringLiteral("0"), QStringLiteral("N")));
        QVERIFY(p.PreveriOdbitekTujina(QStringLiteral("5"), QStringLiteral("R")));
        QCOMPARE(fx->pendingLines(), QStringList{kNapaka + QStringLiteral("Vrednost polja Odbitek davka tujina mora za NEREZIDENTE biti 0!")});
    }

    // Payers and taxpayers are found each in their own kind; "00000000" is never looked up.
    void lookups()
    {
        // addPerson returns the new key as a double. The lookups must return these exact keys, and
        // 0.0 means not found.
        const double payer = fx->addPerson(QStringLiteral("P"), QStringLiteral("Podjetje d.o.o."), {}, QStringLiteral("12345679"), QStringLiteral("5000009"));
        const double taxpayer = fx->addPerson(QStringLiteral("Z"), QStringLiteral("Ana"), QStringLiteral("Novak"), QStringLiteral("12345679"));
        fx->addPerson(QStringLiteral("Z"), QStringLiteral("John"), QStringLiteral("Smith"), QStringLiteral("00000000"));
        TPoseba p;
        QCOMPARE(p.PoisciIzp(QStringLiteral("12345679"), false), payer);
        QCOMPARE(p.PoisciZav(QStringLiteral("12345679"), false), taxpayer);
        // "00000060" is a valid number stored for no payer. With the prompt flag false, the lookup
        // just returns 0.0.
        QCOMPARE(p.PoisciIzp(QStringLiteral("00000060"), false), 0.0);
        QCOMPARE(p.PoisciIzp(QString(), true), 0.0);
        // John Smith is stored with "00000000", yet the lookup finds nothing and asks nothing. The
        // empty dialog list checked below proves no prompt appeared.
        QCOMPARE(p.PoisciZav(QStringLiteral("00000000"), true), 0.0);
        QCOMPARE(p.PoisciZav(QString(), true), 0.0);
        QVERIFY(fx->env.dialogs.messages.isEmpty());
        // Not found, asked, and the answer is no.
        fx->env.dialogs.answer(Button::No);
        QCOMPARE(p.PoisciIzp(QStringLiteral("00000060"), true), 0.0);
        fx->env.dialogs.answer(Button::No);
        QCOMPARE(p.PoisciZav(QStringLiteral("00000060"), true), 0.0);
        QCOMPARE(fx->env.dialogs.texts(), (QStringList{QStringLiteral("Nov zavezanec za dajanje podatkov? "), QStringLiteral("Nov zavezanec? ")}));

        QVERIFY(p.IzpDavStObstaja(QStringLiteral("12345679")));
        // Passing the payer's own key leaves that row out, so a record does not collide with
        // itself when it is edited.
        QVERIFY(!p.IzpDavStObstaja(QStringLiteral("12345679"), payer));
        QVERIFY(p.ZavDavStObstaja(QStringLiteral("12345679")));
        // A taxpayer with "00000000" exists, but that number is never reported as taken.
        QVERIFY(!p.ZavDavStObstaja(QStringLiteral("00000000")));
        QVERIFY(!p.IzpDavStObstaja(QStringLiteral("00000060")));
        // Only the two hits, from the first and third calls, add lines. A false result leaves
        // nothing.
        QCOMPARE(fx->pendingLines(), (QStringList{kNapaka + QStringLiteral("Davčna številka (že) pripada izplačevalcu/delodajalcu!"),
                                                  kNapaka + QStringLiteral("Davčna številka (že) pripada zavezancu/zavarovancu!")}));

        QVERIFY(p.MatStObstaja(QStringLiteral("5000009")));
        QVERIFY(!p.MatStObstaja(QStringLiteral("5000009"), payer));
        QVERIFY(!p.MatStObstaja(QString()));
        // The duplicate registration number is a warning line, and only the first call adds it.
        QCOMPARE(fx->pendingLines(), QStringList{kOpozorilo + QStringLiteral("Matična številka je že vnešena drugemu zavezancu")});
    }

    // Quotes and SQL typed as numbers are looked up as the text they are.
    void hostileNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("always true") << "' OR '1'='1";
        QTest::newRow("statement") << "'; DELETE FROM POsebe; --";
        QTest::newRow("union") << "x' UNION SELECT 99 --";
        QTest::newRow("comment") << "1234567'--";
    }
    // Each hostile string must match nothing and leave no line. The number of rows in POsebe must
    // still be 2, so no text ran as a statement.
    void hostileNumbers()
    {
        QFETCH(QString, text);
        fx->addPerson(QStringLiteral("P"), QStringLiteral("Podjetje"), {}, QStringLiteral("12345679"), QStringLiteral("5000009"));
        fx->addPerson(QStringLiteral("Z"), QStringLiteral("Ana"), QStringLiteral("Novak"), QStringLiteral("00000060"));
        TPoseba p;
        QCOMPARE(p.PoisciIzp(text, false), 0.0);
        QCOMPARE(p.PoisciZav(text, false), 0.0);
        QVERIFY(!p.IzpDavStObstaja(text));
        QVERIFY(!p.ZavDavStObstaja(text));
        QVERIFY(!p.MatStObstaja(text));
        // The only stored registration number belongs to the first person added. With key 1
        // excluded it is not reported, so that person's key here must be 1.
        QVERIFY(!p.MatStObstaja(QStringLiteral("5000009"), 1));
        QCOMPARE(fx->count(QStringLiteral("POsebe")), 2);
        QVERIFY(fx->pendingLines().isEmpty());
    }

    // One line per table that still refers to the person, in the guard's order; the list is shown.
    void guardLines()
    {
        const double person = fx->addPerson(QStringLiteral("P"), QStringLiteral("Podjetje"), {}, QStringLiteral("12345679"));
        fx->addPerson(QStringLiteral("Z"), QStringLiteral("Ana"), QStringLiteral("Novak"), QStringLiteral("00000060"));
        // A person no table refers to may be deleted, and no list is shown.
        QVERIFY(DM022PodrejeniPosebe->LahkoBrisem(true, person));
        QVERIFY(fx->lists.isEmpty());

        QStringList expected;
        for (const auto &t : TDM022PodrejeniPosebe::Tabele()) {
            // One referring column per table is enough. guardColumns covers the other columns one
            // at a time.
            const QString column = t.personColumns.last();
            fx->addRow(t.table, {{column, person}});
            expected << kNapaka + kGuard.arg(t.file);
        }
        fx->expectErrorList();
        QVERIFY(!DM022PodrejeniPosebe->LahkoBrisem(true, person));
        // All refusals arrive as a single shown list, with lines joined by newlines in Tabele()
        // order.
        QCOMPARE(fx->lists, QStringList{expected.join(QLatin1Char('\n'))});
        QCOMPARE(expected.first(), kNapaka + QStringLiteral("Brisanje ni mogoče. Vnešeni so podatki navedeni v datoteki VIR.DAT."));
        // Without reporting: the answer only.
        QVERIFY(!DM022PodrejeniPosebe->LahkoBrisem(false, person));
        QCOMPARE(fx->lists.size(), 1);
    }

    // Each referring column alone refuses the delete, the tables the shipped guard skipped too.
    void guardColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("file");
        for (const auto &t : TDM022PodrejeniPosebe::Tabele())
            for (const QString &c : t.personColumns)
                QTest::addRow("%s.%s", qPrintable(t.table), qPrintable(c)) << t.table << c << t.file;
    }
    void guardColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, file);
        const double person = fx->addPerson(QStringLiteral("Z"), QStringLiteral("Ana"), QStringLiteral("Novak"), QStringLiteral("00000060"));
        // The row refers to the person through this one column only, so the refusal must come from
        // this column alone.
        fx->addRow(table, {{column, person}});
        fx->expectErrorList();
        QVERIFY(!DM022PodrejeniPosebe->LahkoBrisem(true, person));
        QCOMPARE(fx->lists, QStringList{kNapaka + kGuard.arg(file)});
        // Another person is free to go.
        QVERIFY(DM022PodrejeniPosebe->LahkoBrisem(true, person + 1));
    }

    // A community's key is compared with the community column only, a person's never with it.
    void guardCommunities()
    {
        const double person = fx->addPerson(QStringLiteral("Z"), QStringLiteral("Ana"), QStringLiteral("Novak"), QStringLiteral("00000060"));
        const double community = fx->addCommunity(QStringLiteral("Agrarna skupnost"), QStringLiteral("12345679"));
        // A person and a community receive the same key value. A guard that mixed up the two
        // columns would therefore show up in these checks.
        QCOMPARE(person, community);
        // A VIR row that refers to the person must not block deleting the community with the same
        // key.
        fx->addRow(QStringLiteral("virdoh"), {{QStringLiteral("ID_Zavezanec"), person}});
        QVERIFY(DM022PodrejeniPosebe->LahkoBrisem(true, community, TDM022PodrejeniPosebe::Evidenca::Skupnosti));
        // In this row only ID_Skupnosti holds the community's key. The 500 and 501 in the other
        // columns match nobody, so the refusal comes from the community column.
        fx->addRow(QStringLiteral("VirSkupKm"), {{QStringLiteral("ID_Skupnosti"), community}, {QStringLiteral("ID_POsebe"), 500}, {QStringLiteral("ID_Zavezanec"), 501}});
        fx->expectErrorList();
        QVERIFY(!DM022PodrejeniPosebe->LahkoBrisem(true, community, TDM022PodrejeniPosebe::Evidenca::Skupnosti));
        QCOMPARE(fx->lists, QStringList{kNapaka + kGuard.arg(QStringLiteral("VIRSKUPKM.DAT"))});
        // the person is held by its VIR.DAT row only, not by the community's row
        fx->lists.clear();
        fx->expectErrorList();
        QVERIFY(!DM022PodrejeniPosebe->LahkoBrisem(true, person));
        QCOMPARE(fx->lists, QStringList{kNapaka + kGuard.arg(QStringLiteral("VIR.DAT"))});
    }
};

KQZ_TEST_MAIN(TestUPoseba)
#include "tst_uposeba.moc"
