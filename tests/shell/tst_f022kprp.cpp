/*
 * Tests the offer that carries last year's persons, and when chosen their income rows, into this
 * year's database. Each test makes a TestEnvironment, a Program that writes the program and shared
 * directories to the registry and starts this year's database, and a last-year database registered
 * with registerLastYear. runOffer then calls PrenesiStarePodatke, while scripted handlers play the
 * user on the TFrm022KPrp dialog and answer the error list. Results are read back from this year's
 * posebe and virdoh, from the log decoded from code page 1250, from the captured error list and
 * from the message texts the handlers collected.
 */
#include "BeriReg.h"
#include "D022Osnova.h"
#include "F022KPrp.h"
#include "F022Napake.h"
#include "F022XMni.h"
#include "OAppl.h"
#include "U022Baze.h"
#include "codepage.h"
#include "database.h"
#include "lastyear.h"
#include "registry.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <sys/stat.h>

using namespace kqz;
using namespace kqz::test;

namespace {

// The key Program writes the Aplikacija and Skupni directories under before it builds BeriReg.
const QString kDirektoriji = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Direktoriji");

// The file's rights as `ls -l` shows them (0644), -1 when it is missing.
int fileMode(const QString &path)
{
    struct stat st;
    // Masking with 07777 drops the file-type bits and keeps only the permission bits, so a regular
    // file with rw-r--r-- gives 0644. Any failure of stat gives -1.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// One start of the program: this year's database, the settings and the error list, with the
// program directory, the shared directory and last year's directory under the test's root.
struct Program {
    explicit Program(TestEnvironment &env) : env(env)
    {
        // All three directories lie under the environment's root. oldDir is not created here;
        // makeLastYearDatabase creates it when needed, and the "no directory" case relies on that.
        appDir = env.root() + QStringLiteral("/program");
        sharedDir = env.root() + QStringLiteral("/skupni");
        oldDir = env.root() + QStringLiteral("/lani");
        QDir().mkpath(appDir);
        QDir().mkpath(sharedDir);
        dataDir = env.dataDir();
        // Order matters: the registry values and a new BeriReg come first, then StartDatabase on
        // the environment's data directory, then the error list that the copy fills.
        settings();
        StartDatabase(dataDir);
        FRM022Napake = new TFRM022Napake;
    }
    ~Program()
    {
        // Each global is set back to null after deletion, so the next Program in the same run
        // starts from nothing.
        delete FRM022Napake;
        FRM022Napake = nullptr;
        delete DM022Osnova;
        delete BeriReg;
        BeriReg = nullptr;
    }
    void settings()
    {
        Registry &reg = Registry::instance();
        reg.writeString(kDirektoriji, QStringLiteral("Aplikacija"), appDir);
        reg.writeString(kDirektoriji, QStringLiteral("Skupni"), sharedDir);
        // The old reader is replaced so the new one reads the directories just written.
        delete BeriReg;
        BeriReg = new TBeriReg(ProgramKey);
    }
    // Last year's file uses the program's own database file name. The log uses PrepisLogFileName,
    // either beside the program or in the shared directory.
    QString oldFile() const { return QDir(oldDir).filePath(databaseFileName()); }
    QString appLog() const { return QDir(appDir).filePath(PrepisLogFileName); }
    QString sharedLog() const { return QDir(sharedDir).filePath(PrepisLogFileName); }

    TestEnvironment &env;
    QString appDir, sharedDir, oldDir, dataDir;
};

// What one offer did.
struct Offer {
    // shown is set when the carry-over dialog appears, and result stays -1 when it never does. The
    // error-list fields are taken at the moment that list is opened. messages and unexpected come
    // from the scripted dialogs after the offer ends.
    bool shown = false;
    int result = -1;
    bool visibleAfter = false;
    bool errorListShown = false;
    QStringList errorList;
    int errorListMode = -1;
    QStringList messages;
    int unexpected = 0;
    QString statusPanel0;
    QString logFile;
};

// Runs the main window's offer; `act` works the dialog as the user would.
Offer runOffer(ScriptedDialogs &dialogs, const std::function<void(TFrm022KPrp *)> &act)
{
    Offer r;
    // The outer handler answers -1 to every dialog but the carry-over dialog. Once that dialog
    // appears, it installs a handler that reads the error list's text and mode and answers 2,
    // before act runs the copy that opens the list.
    dialogs.onDialog([&](QDialog *d) {
        auto *k = qobject_cast<TFrm022KPrp *>(d);
        if (!k)
            return -1;
        r.shown = true;
        dialogs.onDialog([&](QDialog *e) {
            if (e != FRM022Napake)
                return -1;
            r.errorListShown = true;
            r.errorList = FRM022Napake->Besedilo().split(QLatin1Char('\n'));
            r.errorListMode = FRM022Napake->Nacin();
            return 2;
        });
        // The dialog is shown before act, so clicks reach visible buttons. Its state is read after
        // act, and its own result is the answer.
        k->show();
        act(k);
        r.result = k->result();
        r.visibleAfter = k->isVisible();
        r.statusPanel0 = k->StatusPanel(0);
        r.logFile = k->LogFile();
        return k->result();
    });
    // Everything above runs inside this call, so r is complete when it returns, even though the
    // handlers capture it by reference.
    PrenesiStarePodatke(nullptr);
    r.messages = dialogs.texts();
    r.unexpected = dialogs.unexpected;
    // Cleared so that a second runOffer in the same test sees only its own texts.
    dialogs.clear();
    return r;
}

void clickCopy(TFrm022KPrp *k) { QTest::mouseClick(k->BtnOK, Qt::LeftButton); }
void clickClose(TFrm022KPrp *k) { QTest::mouseClick(k->BtnZapri, Qt::LeftButton); }

QList<QStringList> persons()
{
    // Reads this year's posebe ordered by key. Each of the eight columns becomes text, with NULL
    // as "<null>", so rows compare as string lists.
    QList<QStringList> out;
    QSqlQuery q = execSql(openConnection(ImeBaze), QStringLiteral("SELECT ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, MatSt, PF, "
                                                                  "ID_davcna FROM posebe ORDER BY ID_POsebe"));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 8; ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << row;
    }
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray logBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += toCp1250(l) + "\r\n";
    return out;
}

// The log file's rules are 52 dashes long; the error list's are 63.
const QString kDash52(52, QLatin1Char('-'));
const QString kDash63(63, QLatin1Char('-'));

// The three persons of last year: a payer whose tax office this year does not know, a taxpayer
// with two first names, and a taxpayer without a surname.
QList<PersonRow> threePersons()
{
    return {payer(1, QStringLiteral("  Podjetje d.o.o. "), QStringLiteral("12345679"), 99.0),
            taxpayer(2, QStringLiteral("Ana Marija"), QStringLiteral("Novak"), QStringLiteral("23456787")),
            taxpayer(3, QStringLiteral("Janez"), QString(), QStringLiteral("34567895"))};
}

// The closing block of the error list. It counts rows copied out of all rows checked, then payers,
// then taxpayers, followed by two fixed warnings. For example, summary(1, 3, 0, 1, 1, 2) reads 1
// of 3 rows, 0 of 1 payer and 1 of 2 taxpayers.
QStringList summary(int saved, int all, int savedPayers, int payers, int savedTaxpayers, int taxpayers)
{
    return {kDash63,
            QStringLiteral("Uspešno prenešenih zapisov                      : %1 od skupno %2").arg(saved).arg(all),
            QStringLiteral("Izplačevalcev oz. Zavezancev za dajanje podatkov: %1 od skupno %2").arg(savedPayers).arg(payers),
            QStringLiteral("Zavezancev                                      : %1 od skupno %2").arg(savedTaxpayers).arg(taxpayers),
            QStringLiteral(" "),
            QStringLiteral("OPOZORILO: Zapisi označeni z \"NAPAKA\", niso bili prenešeni, zaradi napačne davčne izpostave ali "
                           "pomankljivo vpisanega imena in priimka!"),
            QStringLiteral(" "),
            QStringLiteral("OPOZORILO: Zapisi označeni z \"OPOZORILO\", so bili prenešeni, vendar pa so potrebni kontrole "
                           "podatkov!")};
}

} // namespace

class TestCarryOver : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The application object is made once for the whole run and installed before the first
        // Program starts.
        if (!Appl) {
            Appl = new TAppl(qApp);
            Appl->install();
        }
    }

    void threePersons_copiesOnlyTheSoundOne()
    {
        // The log names persons with their tax numbers: only its owner reads it, whatever the umask.
        const mode_t umaskBefore = ::umask(022);
        // Restores the earlier umask when the test ends, even after a failed check. Under umask
        // 022 a plain new file would get 0644, so the 0600 check below shows that the log sets its
        // own rights.
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        TestEnvironment env;
        Program p(env);
        makeLastYearDatabase(p.oldDir, threePersons());
        registerLastYear(p.oldDir);
        // Hashed before the offer, so the comparison at the end proves last year's file was only
        // read.
        const QByteArray oldBefore = fileHash(p.oldFile());

        // At first only the persons box is ticked, and the income box is hidden.
        const Offer r = runOffer(env.dialogs, [](TFrm022KPrp *k) {
            QCOMPARE(k->windowTitle(), QStringLiteral("Prepis starih podatkov v novo podatkovno bazo"));
            QVERIFY(k->CBPosebe->isChecked());
            QVERIFY(!k->CBViri->isChecked());
            QVERIFY(k->CBViri->isHidden());
            clickCopy(k);
        });
        QVERIFY(r.shown);
        QCOMPARE(r.unexpected, 0);
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join(QLatin1Char('\n'))));
        QCOMPARE(r.result, int(Button::Ok));
        QVERIFY(!r.visibleAfter);
        QCOMPARE(r.statusPanel0, QStringLiteral("Konec prepisa!"));

        // the error list, in the order the persons were checked, then the summary
        QVERIFY(r.errorListShown);
        QCOMPARE(r.errorListMode, 0);
        // One line per person in key order. Person 1 fails on the office 99 this year does not
        // know. Person 2 is copied with a warning for two first names. Person 3 fails without a
        // surname. Hence 1 of 3 rows, 0 of 1 payer, 1 of 2 taxpayers.
        const QStringList expected = QStringList{
            QStringLiteral("OPOZORILO: Prepis zavezancev in zavezancev za dajanje podatkov!"),
            kDash63,
            QStringLiteral("NAPAKA: P 12345679  Podjetje d.o.o. (Davčna izpostava ne obstaja!)"),
            QStringLiteral("OPOZORILO: Z 23456787 Novak Ana Marija (Ime oz. priimek je setavljen iz več besed)"),
            QStringLiteral("NAPAKA: Z 34567895  Janez (Manjka vam ime oz. priimek)"),
        } + summary(1, 3, 0, 1, 1, 2);
        QCOMPARE(r.errorList, expected);
        // Indices 6 to 8 are the three count lines: 0 and 1 are the heading and rule, 2 to 4 the
        // persons, and 5 the 63-dash rule. Their labels are padded so every ": " starts at 48.
        for (int i = 6; i <= 8; ++i)
            QCOMPARE(r.errorList.at(i).indexOf(QStringLiteral(": ")), 48);
        // Once the list has been shown, its text and both flags are emptied, so nothing of this
        // copy stays in the list.
        QVERIFY(!FRM022Napake->ImaNapake && !FRM022Napake->ImaOpozorila);
        QVERIFY(FRM022Napake->Besedilo().isEmpty());

        // only person 2 is in this year's register, as it was last year
        QCOMPARE(persons(), (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("Ana Marija"), QStringLiteral("Novak"),
                                                  QStringLiteral("Cankarjeva 2, Maribor"), QStringLiteral("23456787"),
                                                  QStringLiteral("<null>"), QStringLiteral("Z"), QStringLiteral("<null>")}}));

        // the log beside the program, in code page 1250, statuses of 12 characters
        QCOMPARE(r.logFile, p.appLog());
        // Owner-only, although the umask of 022 would have allowed 0644.
        QCOMPARE(fileMode(p.appLog()), 0600);
        // Statuses are padded to 12 characters. The warned person 2 is logged as "Opozorilo!", not
        // "Prepisan!". Each name line ends with a space, and the file ends with an empty line
        // after the closing rule.
        QCOMPARE(readFile(p.appLog()), logBytes({QStringLiteral("Prepis zavezancev in zavezancev za dajanje podatkov!"), kDash52,
                                                  QStringLiteral("Napaka!     P 12345679  Podjetje d.o.o. "),
                                                  QStringLiteral("Opozorilo!  Z 23456787 Novak Ana Marija "),
                                                  QStringLiteral("Napaka!     Z 34567895  Janez "), kDash52, QString()}));
        // When the program directory can be written, the shared directory gets no log at all.
        QVERIFY(!QFileInfo::exists(p.sharedLog()));
        // last year's database is only read
        QCOMPARE(fileHash(p.oldFile()), oldBefore);

        // with a person in the register the offer is not made again
        const Offer again = runOffer(env.dialogs, clickClose);
        // Person 2 now in the register is enough to keep the offer from being made.
        QVERIFY(!again.shown);
    }

    void closeCopiesNothingAndTheOfferReturns()
    {
        TestEnvironment env;
        Program p(env);
        makeLastYearDatabase(p.oldDir, threePersons());
        registerLastYear(p.oldDir);
        // Two starts in a row show that closing leaves the offer standing.
        for (int start = 0; start < 2; ++start) {
            const Offer r = runOffer(env.dialogs, clickClose);
            QVERIFY(r.shown);
            // Closing by the button answers Abort and keeps nothing.
            QCOMPARE(r.result, int(Button::Abort));
            QVERIFY(!r.visibleAfter);
            QVERIFY(!r.errorListShown);
            QVERIFY(r.messages.isEmpty());
            QVERIFY(persons().isEmpty());
            QVERIFY(!QFileInfo::exists(p.appLog()));
            QVERIFY(!QFileInfo::exists(p.sharedLog()));
        }
        // closing the window by its frame is the same
        const Offer r = runOffer(env.dialogs, [](TFrm022KPrp *k) { k->close(); });
        QVERIFY(r.shown);
        QVERIFY(persons().isEmpty());
        QVERIFY(!QFileInfo::exists(p.appLog()));
        // Last year's connection is gone once the offer ends, whichever way the dialog was closed.
        QVERIFY(!QSqlDatabase::contains(StaraBazaIme));
    }

    void offeredOnlyWhenAllThreeConditionsHold_data()
    {
        // The three conditions: this year's register is empty, the registry names an existing
        // directory of last year, and that directory's file is a readable database whose posebe
        // holds rows. Every row but the first breaks exactly one of them.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("offered");
        QTest::newRow("all three hold") << "ok" << true;
        QTest::newRow("this year's register holds a person") << "register not empty" << false;
        QTest::newRow("no key of last year") << "no key" << false;
        QTest::newRow("key without Podatki") << "no value" << false;
        QTest::newRow("Podatki empty") << "empty value" << false;
        QTest::newRow("directory missing") << "no directory" << false;
        QTest::newRow("directory without a database") << "no database" << false;
        QTest::newRow("last year's register empty") << "old register empty" << false;
        QTest::newRow("no persons table") << "no persons table" << false;
        QTest::newRow("persons table of another shape") << "foreign table" << false;
        QTest::newRow("not a database") << "garbage" << false;
        QTest::newRow("cut short") << "cut short" << false;
        QTest::newRow("empty file") << "empty file" << false;
    }

    void offeredOnlyWhenAllThreeConditionsHold()
    {
        QFETCH(QString, situation);
        QFETCH(bool, offered);
        TestEnvironment env;
        Program p(env);
        Registry &reg = Registry::instance();
        // Every case but "no directory" builds last year's files, and "old register empty" builds
        // them without persons.
        if (situation != QLatin1String("no directory"))
            makeLastYearDatabase(p.oldDir, situation == QLatin1String("old register empty") ? QList<PersonRow>{} : threePersons());
        if (situation != QLatin1String("no key") && situation != QLatin1String("no value"))
            registerLastYear(situation == QLatin1String("empty value") ? QString() : p.oldDir);
        // The key is created with no values, so it exists while Podatki does not.
        if (situation == QLatin1String("no value"))
            QVERIFY(reg.createKey(StaraVerzijaKey));
        // A single person in this year's register is enough to stop the offer.
        if (situation == QLatin1String("register not empty"))
            execSql(openConnection(ImeBaze), QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Sedez, DavSt, PF) "
                                                            "VALUES (1, 'Ana', 'Ulica 1', '23456787', 'Z')"));
        if (situation == QLatin1String("no database"))
            QVERIFY(QFile::remove(p.oldFile()));
        if (situation == QLatin1String("no persons table"))
            runOnFile(p.oldFile(), {QStringLiteral("DROP TABLE posebe")});
        if (situation == QLatin1String("foreign table"))
            runOnFile(p.oldFile(), {QStringLiteral("DROP TABLE posebe"), QStringLiteral("CREATE TABLE posebe (Ime TEXT)"),
                                    QStringLiteral("INSERT INTO posebe VALUES ('x')")});
        if (situation == QLatin1String("garbage")) {
            QFile f(p.oldFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The whole file becomes 8192 bytes of one filler value in place of the database.
            f.write(QByteArray(8192, '\x5a'));
        }
        if (situation == QLatin1String("cut short"))
            cutShort(p.oldFile(), 4096 * 3);
        if (situation == QLatin1String("empty file"))
            cutShort(p.oldFile(), 0);
        // Taken after the test's own changes, so the checks below compare against the situation as
        // set up.
        const bool hadKey = reg.keyExists(StaraVerzijaKey);
        const QByteArray oldBefore = fileHash(p.oldFile());

        const Offer r = runOffer(env.dialogs, clickClose);
        QCOMPARE(r.shown, offered);
        QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join(QLatin1Char('\n'))));
        QCOMPARE(r.unexpected, 0);
        // nothing of last year's installation is created or changed
        QCOMPARE(reg.keyExists(StaraVerzijaKey), hadKey);
        QCOMPARE(QFileInfo::exists(p.oldDir), situation != QLatin1String("no directory"));
        QCOMPARE(fileHash(p.oldFile()), oldBefore);
        QCOMPARE(QFileInfo::exists(p.oldFile()), situation != QLatin1String("no directory") && situation != QLatin1String("no database"));
        QVERIFY(!QSqlDatabase::contains(StaraBazaIme));
    }

    void eachPersonIsCheckedAndReported_data()
    {
        // The person as last year's loosened table holds it, the expected error line, the expected
        // log line, and the expected row in this year's register.
        QTest::addColumn<PersonRow>("person");
        QTest::addColumn<QString>("errorLine"); // empty: none
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QStringList>("stored"); // empty: not copied

        // A payer's surname is not carried and is stored as NULL. Its name is trimmed from " KQZ
        // d.o.o.  " to "KQZ d.o.o.", while the log still puts a space after the name.
        QTest::newRow("payer with a known office, name trimmed, surname dropped")
            << PersonRow{10.0, QStringLiteral(" KQZ d.o.o.  "), QStringLiteral("ostalo"), QStringLiteral("Ulica 1"),
                         QStringLiteral("12345679"), QStringLiteral("7654321"), QStringLiteral("P"), 5.0}
            << QString() << QStringLiteral("Prepisan!   P 12345679  KQZ d.o.o. ")
            << QStringList{"10", "KQZ d.o.o.", "<null>", "Ulica 1", "12345679", "7654321", "P", "5"};
        QTest::newRow("payer without a tax office")
            << payer(10, QStringLiteral("KQZ d.o.o."), QStringLiteral("12345679"), QVariant())
            << QStringLiteral("NAPAKA: P 12345679  KQZ d.o.o. (Davčna izpostava ne obstaja!)")
            << QStringLiteral("Napaka!     P 12345679  KQZ d.o.o. ") << QStringList();
        // An office key stored as text rather than a number is treated like a missing office.
        QTest::newRow("payer whose office key is a text")
            << payer(10, QStringLiteral("KQZ d.o.o."), QStringLiteral("12345679"), QStringLiteral("5 OR 1=1"))
            << QStringLiteral("NAPAKA: P 12345679  KQZ d.o.o. (Davčna izpostava ne obstaja!)")
            << QStringLiteral("Napaka!     P 12345679  KQZ d.o.o. ") << QStringList();
        QTest::newRow("payer without a name")
            << payer(10, QStringLiteral("   "), QStringLiteral("12345679"), 5.0)
            << QStringLiteral("NAPAKA: P 12345679   (Manjka vam ime zavezanca za dajanje podatkov)")
            << QStringLiteral("Napaka!     P 12345679   ") << QStringList();
        QTest::newRow("taxpayer copied as it stands")
            << taxpayer(11, QStringLiteral("Ana"), QStringLiteral("Kovač"), QStringLiteral("23456787")) << QString()
            << QStringLiteral("Prepisan!   Z 23456787 Kovač Ana ")
            << QStringList{"11", "Ana", "Kovač", "Cankarjeva 2, Maribor", "23456787", "<null>", "Z", "<null>"};
        // With no mark, the person is checked and counted as a taxpayer. Its mark shows as a blank
        // in the log and stays NULL in the register.
        QTest::newRow("any mark other than P is a taxpayer")
            << PersonRow{11.0, QStringLiteral("Ana"), QStringLiteral("Kovač"), QStringLiteral("Ulica 2"), QStringLiteral("23456787"),
                         QVariant(), QVariant(), QVariant()}
            << QString() << QStringLiteral("Prepisan!    23456787 Kovač Ana ")
            << QStringList{"11", "Ana", "Kovač", "Ulica 2", "23456787", "<null>", "<null>", "<null>"};
        QTest::newRow("taxpayer without a first name")
            << taxpayer(11, QString(), QStringLiteral("Kovač"), QStringLiteral("23456787"))
            << QStringLiteral("NAPAKA: Z 23456787 Kovač  (Manjka vam ime oz. priimek)")
            << QStringLiteral("Napaka!     Z 23456787 Kovač  ") << QStringList();
        // Both a missing surname and two first names apply; the error line gives the reason for
        // the refusal, not the warning.
        QTest::newRow("two first names and no surname keep the reason of the refusal")
            << taxpayer(11, QStringLiteral("Ana Marija"), QString(), QStringLiteral("23456787"))
            << QStringLiteral("NAPAKA: Z 23456787  Ana Marija (Manjka vam ime oz. priimek)")
            << QStringLiteral("Napaka!     Z 23456787  Ana Marija ") << QStringList();
        // The name checks pass, but the insert is refused for the missing seat, so the error line
        // ends with empty brackets.
        QTest::newRow("refused by the database: no seat")
            << PersonRow{11.0, QStringLiteral("Ana"), QStringLiteral("Kovač"), QVariant(), QStringLiteral("23456787"), QVariant(),
                         QStringLiteral("Z"), QVariant()}
            << QStringLiteral("NAPAKA: Z 23456787 Kovač Ana ()") << QStringLiteral("Napaka!     Z 23456787 Kovač Ana ")
            << QStringList();
        // A row that would only be warned about, refused on insert for its missing tax number,
        // becomes an error that keeps the warning's reason.
        QTest::newRow("refused by the database, with the warning's reason")
            << PersonRow{11.0, QStringLiteral("Ana Marija"), QStringLiteral("Kovač"), QStringLiteral("Ulica 2"), QVariant(),
                         QVariant(), QStringLiteral("Z"), QVariant()}
            << QStringLiteral("NAPAKA: Z  Kovač Ana Marija (Ime oz. priimek je setavljen iz več besed)")
            << QStringLiteral("Napaka!     Z  Kovač Ana Marija ") << QStringList();
    }

    void eachPersonIsCheckedAndReported()
    {
        QFETCH(PersonRow, person);
        QFETCH(QString, errorLine);
        QFETCH(QString, logLine);
        QFETCH(QStringList, stored);
        TestEnvironment env;
        Program p(env);
        // The person stands between two sound ones: what happens to it must not touch them.
        const PersonRow before = taxpayer(1, QStringLiteral("Prvi"), QStringLiteral("Pred"), QStringLiteral("11111110"));
        const PersonRow after = taxpayer(99, QStringLiteral("Zadnji"), QStringLiteral("Za"), QStringLiteral("99999990"));
        // Persons 1 and 99 go in through the program's own schema first. The table is then
        // loosened so the raw row can hold what the program would refuse, and its key places it
        // between the two.
        makeLastYearDatabase(p.oldDir, {before, after});
        loosenPersonsTable(p.oldFile());
        insertRaw(p.oldFile(), QStringLiteral("posebe"), {person});
        registerLastYear(p.oldDir);

        const Offer r = runOffer(env.dialogs, clickCopy);
        QVERIFY(r.shown);
        QVERIFY(r.errorListShown);
        QStringList expectedErrors{QStringLiteral("OPOZORILO: Prepis zavezancev in zavezancev za dajanje podatkov!"), kDash63};
        if (!errorLine.isEmpty())
            expectedErrors << errorLine;
        // Only the exact mark "P" counts as a payer, and the counts follow from that. A copied
        // payer expects summary(3, 3, 1, 1, 2, 2); a refused taxpayer expects summary(2, 3, 0, 0,
        // 2, 3).
        const bool isPayer = person.at(6).toString() == QLatin1String("P");
        const int copied = stored.isEmpty() ? 0 : 1;
        expectedErrors += summary(2 + copied, 3, isPayer ? copied : 0, isPayer ? 1 : 0, 2 + (isPayer ? 0 : copied), isPayer ? 2 : 3);
        QCOMPARE(r.errorList, expectedErrors);

        QList<QStringList> expectedRows{{"1", "Prvi", "Pred", "Cankarjeva 2, Maribor", "11111110", "<null>", "Z", "<null>"}};
        if (!stored.isEmpty())
            expectedRows << stored;
        expectedRows << QStringList{"99", "Zadnji", "Za", "Cankarjeva 2, Maribor", "99999990", "<null>", "Z", "<null>"};
        QCOMPARE(persons(), expectedRows);

        // Heading, rule, three person lines, rule, and the two empty strings left by the final
        // pair of CRLFs: 8 parts after the split.
        const QStringList log = fromCp1250(readFile(p.appLog())).split(QStringLiteral("\r\n"));
        QCOMPARE(log.size(), 8);
        QCOMPARE(log.at(2), QStringLiteral("Prepisan!   Z 11111110 Pred Prvi "));
        QCOMPARE(log.at(3), logLine);
        QCOMPARE(log.at(4), QStringLiteral("Prepisan!   Z 99999990 Za Zadnji "));
    }

    void logGoesToTheSharedDirectoryWhenTheProgramsIsNotWritable_data()
    {
        QTest::addColumn<bool>("appWritable");
        QTest::addColumn<bool>("sharedWritable");
        QTest::newRow("beside the program") << true << true;
        QTest::newRow("shared directory") << false << true;
        QTest::newRow("nowhere") << false << false;
    }

    void logGoesToTheSharedDirectoryWhenTheProgramsIsNotWritable()
    {
        // The log goes beside the program when possible, else to the shared directory, else
        // nowhere with one message naming both. In every case the copy itself is kept.
        QFETCH(bool, appWritable);
        QFETCH(bool, sharedWritable);
        TestEnvironment env;
        Program p(env);
        // A directory that cannot be written: a file stands where it should be (tests may run
        // with rights that ignore permissions).
        if (!appWritable) {
            // Program has already made the directory, so it is removed before a plain file takes
            // its name.
            QVERIFY(QDir(p.appDir).removeRecursively());
            QFile f(p.appDir);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (!sharedWritable) {
            QVERIFY(QDir(p.sharedDir).removeRecursively());
            QFile f(p.sharedDir);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        makeLastYearDatabase(p.oldDir, threePersons());
        registerLastYear(p.oldDir);
        // a log of an earlier run that anyone could read
        const mode_t umaskBefore = ::umask(022);
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        // Earlier logs are written under umask 022, so others can read them. Where the directory
        // was replaced by a file, open fails and nothing is written.
        for (const QString &old : {p.appLog(), p.sharedLog()}) {
            QFile f(old);
            if (f.open(QIODevice::WriteOnly))
                f.write("old log\r\n");
        }

        const Offer r = runOffer(env.dialogs, clickCopy);
        QVERIFY(r.shown);
        QVERIFY(r.errorListShown);
        // the dialog closes after the copy in every case, and the copy is kept
        QCOMPARE(r.result, int(Button::Ok));
        QVERIFY(!r.visibleAfter);
        // Only person 2 of threePersons is sound, as in the first test.
        QCOMPARE(persons().size(), 1);
        // An empty log path means neither directory took the log.
        const QString expectedLog = appWritable ? p.appLog() : (sharedWritable ? p.sharedLog() : QString());
        QCOMPARE(r.logFile, expectedLog);
        if (!expectedLog.isEmpty()) {
            QVERIFY(readFile(expectedLog).startsWith("Prepis zavezancev in zavezancev za dajanje podatkov!\r\n"));
            QCOMPARE(fileMode(expectedLog), 0600);
            QVERIFY(r.messages.isEmpty());
        } else {
            QCOMPARE(r.messages.size(), 1);
            // each directory with its reason, in Slovene
            QCOMPARE(r.messages.first(), QStringLiteral("Dnevnika prepisa PrepisMorvik2013.log ni bilo mogoče shraniti v mapo\n")
                                             + QDir::toNativeSeparators(p.appDir) + QStringLiteral(" (Datoteke ni mogoče odpreti.)\nniti v mapo\n")
                                             + QDir::toNativeSeparators(p.sharedDir) + QStringLiteral(" (Datoteke ni mogoče odpreti.)"));
        }
    }

    // The log is the program's own file: a link someone put at its name beside the program (to
    // a file of the user, or to nowhere) is replaced by the log, never written through.
    void aLinkAtTheLogIsReplaced_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file of the user") << false;
        QTest::newRow("to nowhere") << true;
    }
    void aLinkAtTheLogIsReplaced()
    {
        // After the copy, the log path must hold a regular file with 0600. A real target keeps its
        // bytes and 0644, and a dangling link creates nothing in the other directory.
        QFETCH(bool, dangling);
        TestEnvironment env;
        Program p(env);
        makeLastYearDatabase(p.oldDir, threePersons());
        registerLastYear(p.oldDir);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("profile"));
        const QByteArray before("PATH=/usr/bin\n");
        if (!dangling) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
            f.close();
            // Set explicitly, so the later check shows the target's rights were left alone.
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        }
        // The link is made at the log's path; in the dangling case its target does not exist.
        QVERIFY(QFile::link(target, p.appLog()));

        const Offer r = runOffer(env.dialogs, clickCopy);
        QVERIFY(r.shown);
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(r.logFile, p.appLog());
        QVERIFY(!QFileInfo(p.appLog()).isSymLink());
        QVERIFY(readFile(p.appLog()).startsWith("Prepis zavezancev in zavezancev za dajanje podatkov!\r\n"));
        QCOMPARE(fileMode(p.appLog()), 0600);
        if (dangling) {
            QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
        } else {
            QCOMPARE(readFile(target), before);
            QCOMPARE(fileMode(target), 0644);
        }
    }

    void damagedLastYearKeepsThisYearUntouched()
    {
        TestEnvironment env;
        Program p(env);
        QList<PersonRow> many;
        // Forty sound rows come before the damaged one, and none of them may be kept when reading
        // fails.
        for (int i = 1; i <= 40; ++i)
            many << taxpayer(i, QStringLiteral("Ime%1").arg(i), QStringLiteral("Priimek"), QStringLiteral("23456787"));
        makeLastYearDatabase(p.oldDir, many);
        // The last person's surname runs over pages of its own (a foreign file: nothing cuts it);
        // one of them is damaged.
        loosenPersonsTable(p.oldFile());
        // The 20000-character surname spans several pages, since the loosened table does not cut
        // it.
        insertRaw(p.oldFile(), QStringLiteral("posebe"),
                  {{41.0, QStringLiteral("Dolgi"), QString(20000, QLatin1Char('x')), QStringLiteral("Ulica"), QStringLiteral("23456787"),
                    QVariant(), QStringLiteral("Z"), QVariant()}});
        QVERIFY(breakLongText(p.oldFile(), QLatin1Char('x')));
        registerLastYear(p.oldDir);

        const Offer r = runOffer(env.dialogs, clickCopy);
        QVERIFY(r.shown); // counting the rows does not reach the lost pages
        QCOMPARE(r.result, int(Button::Ok));
        QVERIFY(!r.visibleAfter);
        QVERIFY(!r.errorListShown);
        // The copy fails as a whole with one message and no error list. This year's register, the
        // log and the error list's text all stay empty.
        QCOMPARE(r.messages.size(), 1);
        QVERIFY2(r.messages.first().startsWith(QStringLiteral("Podatkov lanske podatkovne baze v mapi\n")), qPrintable(r.messages.first()));
        QVERIFY(r.messages.first().contains(QStringLiteral("ni mogoče prebrati, ker je baza poškodovana ali nepopolna.\n"
                                                           "V novo podatkovno bazo ni bil prenesen noben zapis.")));
        QVERIFY(persons().isEmpty());
        QVERIFY(!QFileInfo::exists(p.appLog()));
        QVERIFY(FRM022Napake->Besedilo().isEmpty());
        QVERIFY(!FRM022Napake->ImaOpozorila);
    }

    void thisYearsDatabaseFailingKeepsNothingHalfDone()
    {
        TestEnvironment env;
        Program p(env);
        makeLastYearDatabase(p.oldDir, threePersons());
        registerLastYear(p.oldDir);
        // Another program holds this year's database for writing while the copy runs.
        setBusyTimeout(openConnection(ImeBaze), 50);
        const QString other = QStringLiteral("other");
        {
            QSqlDatabase db = openDatabase(other, p.dataDir);
            // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK below,
            // so the copy's writes cannot get through.
            execSql(db, QStringLiteral("BEGIN IMMEDIATE"));
            const Offer r = runOffer(env.dialogs, clickCopy);
            QVERIFY(r.shown);
            QVERIFY(!r.visibleAfter);
            QVERIFY(!r.errorListShown);
            QCOMPARE(r.messages.size(), 1);
            QVERIFY2(r.messages.first().startsWith(QStringLiteral("Zapisov ni bilo mogoče shraniti v novo podatkovno bazo, zato v "
                                                                  "njo ni bil prenesen noben zapis.\n")),
                     qPrintable(r.messages.first()));
            // The lock is released inside the block, and the block ends db before
            // closeDatabase(other) runs.
            execSql(db, QStringLiteral("ROLLBACK"));
        }
        closeDatabase(other);
        QVERIFY(persons().isEmpty());
        QVERIFY(!QFileInfo::exists(p.appLog()));
        // Nothing is half kept: no persons, no log, and an empty error list.
        QVERIFY(!FRM022Napake->ImaOpozorila && FRM022Napake->Besedilo().isEmpty());
        // the offer comes back
        QVERIFY(runOffer(env.dialogs, clickClose).shown);
    }

    void incomeKindsOfLastYear_data()
    {
        QTest::addColumn<QVariant>("oldKind");
        QTest::addColumn<int>("newKind"); // 0: none
        // Pairs of last year's kind and the successor the conversion must answer. Further rows
        // name inputs that must answer nothing: 14, a code of this year, a fraction, NULL and
        // text.
        const int pairs[][2] = {{9, 1105},  {10, 1101}, {11, 1102}, {12, 1103}, {13, 1304}, {15, 6300},
                                {16, 1106}, {19, 1900}, {20, 2000}, {34, 3400}, {35, 3500}, {51, 5100},
                                {52, 5200}, {54, 5400}, {55, 5600}, {61, 1001}, {62, 1001}};
        for (const auto &pair : pairs)
            QTest::addRow("%d", pair[0]) << QVariant(double(pair[0])) << pair[1];
        QTest::newRow("14 has no successor") << QVariant(14.0) << 0;
        QTest::newRow("1101 is no key of last year") << QVariant(1101.0) << 0;
        QTest::newRow("9.5") << QVariant(9.5) << 0;
        QTest::newRow("empty") << QVariant() << 0;
        QTest::newRow("a text") << QVariant(QStringLiteral("x")) << 0;
    }

    void incomeKindsOfLastYear()
    {
        QFETCH(QVariant, oldKind);
        QFETCH(int, newKind);
        // A static call needing no dialog; an empty optional means the kind has no successor.
        const std::optional<int> r = TFrm022KPrp::PretvoriVrstoDohodka(oldKind);
        QCOMPARE(r.has_value(), newKind != 0);
        if (newKind)
            QCOMPARE(*r, newKind);
    }

    void hiddenIncomeCopy()
    {
        TestEnvironment env;
        Program p(env);
        // Kind 10 must become 1101 and 62 become 1001, keys are kept, and AkontacijaEU, UpoVzd and
        // Rezident are left NULL. The row of kind 14 stays behind with its line in the log.
        const QList<IncomeRow> incomes{
            {1.0, "2012", 1.0, 2.0, 10.0, 1000.5, 10.0, 200.25, 5.0, 300.0, "2012-05-03", "U", "R"},
            {2.0, "2012", 1.0, 2.0, 14.0, 50.0, 0.0, 0.0, 0.0, 0.0, QVariant(), QVariant(), "R"},
            {3.0, "2012", 1.0, 2.0, 62.0, 70.0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        };
        makeLastYearDatabase(p.oldDir, {payer(1, QStringLiteral("KQZ"), QStringLiteral("12345679"), 5.0),
                                        taxpayer(2, QStringLiteral("Ana"), QStringLiteral("Kovač"), QStringLiteral("23456787"))},
                             incomes);
        registerLastYear(p.oldDir);

        const Offer r = runOffer(env.dialogs, [](TFrm022KPrp *k) {
            // The income box is hidden but can still be ticked in code; the copy then carries
            // virdoh as well.
            k->CBViri->setChecked(true);
            clickCopy(k);
        });
        QVERIFY(r.shown);
        QCOMPARE(r.statusPanel0, QStringLiteral("Konec prepisa virov dohodkov!"));
        QCOMPARE(persons().size(), 2);
        QSqlQuery q = execSql(openConnection(ImeBaze), QStringLiteral("SELECT ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, "
                                                                      "Znesek, Stroski, AkontacijaRS, AkontacijaEU, Prispevki, Datum, "
                                                                      "UpoVzd, Rezident FROM virdoh ORDER BY ID_VIRDOH"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("2012"));
        QCOMPARE(q.value(4).toInt(), 1101);
        QCOMPARE(q.value(5).toDouble(), 1000.5);
        QCOMPARE(q.value(7).toDouble(), 200.25);
        QVERIFY(q.value(8).isNull()); // tax paid abroad is not carried
        QCOMPARE(q.value(9).toDouble(), 300.0);
        QCOMPARE(q.value(10).toString(), QStringLiteral("2012-05-03"));
        QVERIFY(q.value(11).isNull());
        QVERIFY(q.value(12).isNull());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(4).toInt(), 1001);
        QVERIFY(!q.next());

        const QStringList log = fromCp1250(readFile(p.appLog())).split(QStringLiteral("\r\n"));
        // Everything from the heading of rows not carried: heading, 28-dash rule, blank, 104-dash
        // rule, the row of key 2 with its year and old kind, rule, and two empty strings from the
        // final CRLFs.
        const QStringList tail = log.mid(log.indexOf(QStringLiteral("Viri, ki niso bili prenešeni")));
        QCOMPARE(tail, (QStringList{QStringLiteral("Viri, ki niso bili prenešeni"), QString(28, QLatin1Char('-')), QString(),
                                    QString(104, QLatin1Char('-')), QStringLiteral("    2 2012 14"), QString(104, QLatin1Char('-')),
                                    QString(), QString()}));
    }

    // A large year: rows the table refuses (a key this year's table already holds) and rows of no
    // kind of this year stay behind, each with its line in the log in the order of the rows;
    // every other row is carried.
    void largeIncomeCopyKeepsEveryRowItCan()
    {
        TestEnvironment env;
        Program p(env);
        QList<IncomeRow> incomes;
        // Of 200 rows, row 100 has kind 14 with no successor, and rows 70 and 150 already exist
        // this year with year 2013, so their inserts are refused. So 197 are carried as 1101 with
        // Znesek equal to key × 1.5, and with the two 2013 rows virdoh holds 199.
        for (int i = 1; i <= 200; ++i)
            incomes.append({double(i), "2012", 1.0, 2.0, i == 100 ? 14.0 : 10.0, i * 1.5, QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant(), QVariant(), "R"});
        makeLastYearDatabase(p.oldDir, {taxpayer(2, QStringLiteral("Ana"), QStringLiteral("Kovač"), QStringLiteral("23456787"))}, incomes);
        registerLastYear(p.oldDir);
        for (const int id : {70, 150})
            execSql(openConnection(ImeBaze), QStringLiteral("INSERT INTO virdoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Rezident) VALUES (?, '2013', 1, 2, 1101, 1, 'R')"), {id});

        const Offer r = runOffer(env.dialogs, [](TFrm022KPrp *k) {
            k->CBViri->setChecked(true);
            clickCopy(k);
        });
        QVERIFY(r.shown);
        QCOMPARE(selectValue(openConnection(ImeBaze), QStringLiteral("SELECT COUNT(*) FROM virdoh")).toInt(), 199);
        QCOMPARE(selectValue(openConnection(ImeBaze), QStringLiteral("SELECT COUNT(*) FROM virdoh WHERE LL = '2012' AND ID_VrstaDoh = 1101 "
                                                                     "AND Znesek = ID_VIRDOH * 1.5")).toInt(),
                 197);
        // Among keys 70, 100 and 150, only the two 2013 rows that were there before are found.
        QCOMPARE(selectValue(openConnection(ImeBaze), QStringLiteral("SELECT group_concat(LL) FROM virdoh WHERE ID_VIRDOH IN (70, 100, 150)")).toString(),
                 QStringLiteral("2013,2013"));
        const QStringList log = fromCp1250(readFile(p.appLog())).split(QStringLiteral("\r\n"));
        // The three lines after the first 104-dash rule: row 100's line between two lines of four
        // spaces.
        const QStringList tail = log.mid(log.indexOf(QString(104, QLatin1Char('-'))) + 1, 3);
        QCOMPARE(tail, (QStringList{QStringLiteral("    "), QStringLiteral("    100 2012 14"), QStringLiteral("    ")}));
    }

    // The persons and the income rows the user chose are carried together or not at all: a copy
    // that fails between them keeps neither (the offer would never come again for the rows once
    // the register holds persons), shows no report of persons that were not kept and writes no
    // log; the offer comes back.
    void aFailureBetweenPersonsAndRowsKeepsNeither_data()
    {
        QTest::addColumn<QString>("how");
        // the reason in Slovene, the engine's words after it for support
        QTest::addColumn<QString>("reason");
        // Both cases end with the same reason, whether virdoh is missing from last year's file or
        // from this year's.
        QTest::newRow("last year's income table missing") << "missing" << "V podatkovni bazi ni tabele virdoh (no such table: virdoh).";
        QTest::newRow("this year's income table failing") << "failing" << "V podatkovni bazi ni tabele virdoh (no such table: virdoh).";
    }
    void aFailureBetweenPersonsAndRowsKeepsNeither()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        TestEnvironment env;
        Program p(env);
        makeLastYearDatabase(p.oldDir, {payer(1, QStringLiteral("KQZ"), QStringLiteral("12345679"), 5.0),
                                        taxpayer(2, QStringLiteral("Ana"), QStringLiteral("Kovač"), QStringLiteral("23456787"))},
                             {{1.0, "2012", 1.0, 2.0, 10.0, 1000.5, 10.0, 200.25, 5.0, 300.0, "2012-05-03", "U", "R"}});
        // "missing" drops virdoh from last year's file. "failing" renames this year's virdoh,
        // which is renamed back below so the checks can count its rows.
        if (how == QLatin1String("missing"))
            runOnFile(p.oldFile(), {QStringLiteral("DROP TABLE virdoh")});
        else
            // A failure of the database itself, not a refused row: the copy cannot go on.
            execSql(openConnection(ImeBaze), QStringLiteral("ALTER TABLE virdoh RENAME TO virdoh_drugje"));
        registerLastYear(p.oldDir);

        const Offer r = runOffer(env.dialogs, [](TFrm022KPrp *k) {
            k->CBViri->setChecked(true);
            clickCopy(k);
        });
        QVERIFY(r.shown);
        QVERIFY(!r.visibleAfter);
        QVERIFY(!r.errorListShown);
        QCOMPARE(r.messages.size(), 1);
        QVERIFY2(r.messages.first().contains(QStringLiteral("ni bil prenesen noben zapis.")), qPrintable(r.messages.first()));
        // The reason is the message's last line.
        QCOMPARE(r.messages.first().section(QLatin1Char('\n'), -1), reason);
        if (how == QLatin1String("failing"))
            execSql(openConnection(ImeBaze), QStringLiteral("ALTER TABLE virdoh_drugje RENAME TO virdoh"));
        QVERIFY(persons().isEmpty());
        QCOMPARE(selectValue(openConnection(ImeBaze), QStringLiteral("SELECT COUNT(*) FROM virdoh")).toInt(), 0);
        QVERIFY(!QFileInfo::exists(p.appLog()));
        QVERIFY(!FRM022Napake->ImaOpozorila && FRM022Napake->Besedilo().isEmpty());
        // Since nothing was kept, the offer is made again.
        QVERIFY(runOffer(env.dialogs, clickClose).shown);
    }

    void mainWindowMakesTheOfferAtActivation()
    {
        TestEnvironment env;
        Program p(env);
        makeLastYearDatabase(p.oldDir, threePersons());
        registerLastYear(p.oldDir);
        TFRM022XMni window;
        int offered = 0;
        // Counts only the carry-over dialog and answers Abort, so nothing is copied and the count
        // is exactly one.
        env.dialogs.onDialog([&](QDialog *d) {
            offered += qobject_cast<TFrm022KPrp *>(d) != nullptr;
            return int(Button::Abort);
        });
        window.PrenesiStarePodatke();
        QCOMPARE(offered, 1);
        QCOMPARE(env.dialogs.unexpected, 0);
    }
};

KQZ_TEST_MAIN(TestCarryOver)
#include "tst_f022kprp.moc"
