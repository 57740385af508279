// The user's whole road with a rollback journal the program cannot use beside the register:
// the program's start, Tavra run on the area as the start tells the user to, the start again;
// and yesterday's archive restored by Pluvo over a file whose write a kill cut off. Whatever
// the journal, the user ends in the register with every row the file held before the cut-off
// write (or is told that write could not be undone), no row of another database or version,
// and the journal kept under a name of its own, never deleted unplayed.

#include "D022Osnova.h"
#include "F015OMni.h"
#include "F015TVRA.h"
#include "U022Baze.h"
#include "UBackPro.h"
#include "TextCollations.h"
#include "database.h"
#include "registry.h"
#include "testenv.h"
#include "journalshapes.h"
#include "keptcopy.h"
#include "../shell/dbstart.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kqz;

namespace {

const QString kPodatki = QStringLiteral("\\Software\\KQZ\\KQZObnova\\Podatki");

using Outcome = test::StartOutcome;

Outcome start(const QString &dir) { return test::startOutcome(dir); }

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The register of the open database: "key|name|seat" in key order.
QStringList persons()
{
    QStringList rows;
    QSqlQuery q = execSql(openConnection(ImeBaze), QStringLiteral("SELECT ID_POsebe, P_Oseba, Sedez FROM posebe ORDER BY ID_POsebe"));
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
    return rows;
}

QStringList keysOf(const QStringList &rows)
{
    QStringList keys;
    for (const QString &r : rows)
        keys << r.section(QLatin1Char('|'), 0, 0);
    return keys;
}

// The files beside the database whose bytes are `bytes`, by name.
QStringList filesHolding(const QString &dir, const QByteArray &bytes)
{
    QStringList out;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        if (fi.size() == bytes.size() && readFile(fi.filePath()) == bytes)
            out << fi.fileName();
    return out;
}

} // namespace

class TestJournalRoad : public QObject {
    Q_OBJECT

    // Tavra as the user runs it: its main window, "Obnovi", then "Izvedi" on the area the
    // settings name. Answers the end message; `details` gets the list under "Podrobnosti".
    QString runTavra(test::TestEnvironment &env, const QString &area, const QString &reports, QString *details)
    {
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), area);
        FRM015OMni = new TFRM015OMni();
        FRM015TVRA = new TFRM015TVRA(FRM015OMni);
        FRM015TVRA->Pripona.clear();
        FRM015TVRA->ReportDirectory = reports;
        env.dialogs.clear();
        env.dialogs.onDialog([&](QDialog *d) {
            auto *w = qobject_cast<TFRM015TVRA *>(d);
            w->show();
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QStringList lines;
            for (int i = 0; i < w->LBPodrobnosti->count(); ++i)
                lines << w->LBPodrobnosti->item(i)->text();
            *details = lines.join(QLatin1Char('\n'));
            if (w->isVisible())
                w->BBPreklici->click();
            return w->result();
        });
        FRM015OMni->BObn->click();
        const QString message = env.dialogs.texts().join(QLatin1Char('\n'));
        delete FRM015OMni;
        FRM015OMni = nullptr;
        FRM015TVRA = nullptr;
        env.dialogs.clear();
        return message;
    }

private slots:
    void initTestCase() { installTextCollations(); }

    // Shapes: the file's own journal of a write cut off by a kill, whole or with one field of
    // its header damaged; a header with no record and fewer pages before the write than the
    // file has; another database's journal whose first page counts as many changes as the file
    // and whose pages are as large.
    void unusableJournalFromStartThroughTavraToStart_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("write");    // the write the kill cut off
        QTest::addColumn<QString>("atStart");  // opened, refused, aside
        QTest::addColumn<bool>("undone");      // Tavra undoes the write, or finds nothing to undo
        QTest::addColumn<bool>("whole");       // the rows come back as they were before the write
        const QString del = QStringLiteral("DELETE FROM posebe WHERE ID_POsebe % 3 <> 0");
        const QString update = QStringLiteral("UPDATE posebe SET Sedez = 'Napol zapisano'");
        QTest::newRow("own journal as written") << "" << del << "opened" << true << true;
        QTest::newRow("own journal, page size 4096 written as 1024") << "page size" << del << "refused" << true << true;
        QTest::newRow("own journal of a half-done update, seed damaged") << "seed" << update << "refused" << false << false;
        QTest::newRow("own journal of a half-done update, sector size damaged") << "sector" << update << "refused" << false << false;
        QTest::newRow("own journal of a half-done update, no journal header") << "mark" << update << "refused" << false << false;
        // Nothing to undo, but nothing tells Tavra so: it says the write could not be undone.
        QTest::newRow("a header with no record and fewer pages before") << "no records" << QString() << "refused" << false << true;
        QTest::newRow("another database's journal, its counter and page size the file's") << "other" << QString() << "aside" << true << true;
    }

    void unusableJournalFromStartThroughTavraToStart()
    {
        QFETCH(QString, shape);
        QFETCH(QString, write);
        QFETCH(QString, atStart);
        QFETCH(bool, undone);
        QFETCH(bool, whole);
        test::DataEnvironment env;
        const QString dir = env.dataDir();
        const QString reports = env.root() + QStringLiteral("/porocila");
        QVERIFY(QDir().mkpath(reports));
        const QString file = QDir(dir).filePath(databaseFileName());
        const QString journal = file + QStringLiteral("-journal");
        QVERIFY(start(dir).text.isEmpty());
        test::addPersons(400);
        const QStringList before = persons();
        QCOMPARE(before.size(), 400);
        delete DM022Osnova;

        QByteArray bytes;
        if (shape == QLatin1String("other")) {
            // Another installation's data, its program killed in a write, copied in with its journal.
            const QString other = env.dataDir();
            QVERIFY(start(other).text.isEmpty());
            test::addPersons(300);
            execSql(openConnection(ImeBaze), QStringLiteral("UPDATE posebe SET Sedez = 'Tuje mesto'"));
            delete DM022Osnova;
            bytes = test::foreignJournalMatching(file, QDir(other).filePath(databaseFileName()),
                                                 QStringLiteral("UPDATE posebe SET P_Oseba = 'Tuja oseba ' || ID_POsebe; "
                                                                "DELETE FROM posebe WHERE ID_POsebe % 2 = 0"));
        } else if (shape == QLatin1String("no records")) {
            QVERIFY(QFileInfo(file).size() > 8 * 4096);
            bytes = test::journalHeaderWithoutRecords(8);
        } else {
            bytes = test::leftByAKilledWrite(file, write);
            QVERIFY(!bytes.isEmpty());
            if (!shape.isEmpty())
                QVERIFY(test::damageJournalHeader(bytes, shape));
        }
        QVERIFY(!bytes.isEmpty());
        QVERIFY(writeFile(journal, bytes));
        // A kill leaves the lock file behind.
        QVERIFY(writeFile(QDir(dir).filePath(DataDirectoryLock::lockFileName()), QByteArray()));
        const qint64 size = QFileInfo(file).size();

        // The start: refused and sent to Tavra, the journal where it was; or opened, another
        // database's journal set aside and named.
        const Outcome first = start(dir);
        QVERIFY(QFileInfo(file).size() >= size);
        QVERIFY2(!first.text.contains(QStringLiteral("uspešno")), qPrintable(first.text));
        if (atStart == QLatin1String("refused")) {
            QVERIFY2(first.text.contains(QStringLiteral("Popravite bazo s programom Tavra")), qPrintable(first.text));
            QVERIFY(!DM022Osnova);
            QCOMPARE(readFile(journal), bytes);
        } else {
            QCOMPARE(first.text, QString());
            QVERIFY(DM022Osnova);
            QVERIFY(!QFileInfo::exists(journal));
            if (atStart == QLatin1String("aside")) {
                QCOMPARE(env.dialogs.messages.size(), 1);
                QVERIFY2(env.dialogs.texts().first().contains(QStringLiteral("ki ne pripada tej bazi")), qPrintable(env.dialogs.texts().first()));
            } else {
                QVERIFY(env.dialogs.messages.isEmpty());
            }
            delete DM022Osnova;
        }

        // Tavra on the area, as the user is told to. A file it rebuilds may come out shorter;
        // the file it was given is kept as it was.
        const QByteArray given = test::fileHash(file);
        QString details;
        const QString told = runTavra(env, dir, reports, &details);
        const QString said = QStringLiteral("Tavra: ") + told + QStringLiteral("\n") + details;
        QVERIFY2(!told.isEmpty(), "Tavra said nothing");
        if (QFileInfo(file).size() < size) {
            const QStringList copies = QDir(dir).entryList({databaseFileName() + QStringLiteral(".pred-obnovo-*")}, QDir::Files).filter(QRegularExpression(QStringLiteral("\\d$")));
            QCOMPARE(copies.size(), 1);
            QCOMPARE(test::fileHash(QDir(dir).filePath(copies.first())), given);
        }
        const bool notUndone = told.contains(QStringLiteral("Nedokončanega zapisa v bazo ni bilo mogoče razveljaviti"));
        QCOMPARE(notUndone, !undone);
        if (notUndone)
            QVERIFY2(!told.contains(QStringLiteral("uspešno")), qPrintable(said));

        // The start again: the register opens, with every row of before; a row lost to the write
        // that could not be undone is counted in Tavra's end message. No row of another database.
        env.dialogs.clear();
        const Outcome second = start(dir);
        QVERIFY2(second.text.isEmpty(), qPrintable(said + QStringLiteral("\nStart: ") + second.text));
        QVERIFY(DM022Osnova);
        QVERIFY(!DM022Osnova->CheckPending());
        const QStringList after = persons();
        if (whole)
            QCOMPARE(after, before);
        QVERIFY(!after.join(QLatin1Char('\n')).contains(QStringLiteral("Tuj")));
        if (after != before)
            QVERIFY2(!told.contains(QStringLiteral("uspešno")), qPrintable(said));
        const QStringList keysAfter = keysOf(after);
        qsizetype lost = 0;
        for (const QString &key : keysOf(before))
            lost += keysAfter.contains(key) ? 0 : 1;
        QCOMPARE(keysAfter.size(), before.size() - lost);
        if (lost > 0) {
            const QRegularExpressionMatch counted = QRegularExpression(QStringLiteral("izgubljenih vrstic je (\\d+)")).match(told);
            QVERIFY2(counted.hasMatch() && counted.captured(1).toLongLong() >= lost, qPrintable(QString::number(lost) + QStringLiteral(" lost; ") + said));
        }
        QVERIFY(!QFileInfo::exists(journal));
        delete DM022Osnova;

        // A journal that was not played is kept, byte for byte, under a dated name beside the file.
        if (!shape.isEmpty() && shape != QLatin1String("page size")) {
            const QStringList kept = filesHolding(dir, bytes);
            QVERIFY2(!kept.isEmpty(), qPrintable(QDir(dir).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' '))));
            for (const QString &name : kept)
                QVERIFY2(name.startsWith(databaseFileName()) && name.contains(QRegularExpression(QStringLiteral("-\\d{8}-\\d{6}"))), qPrintable(name));
        }
    }

    // The program killed in a write of the newer version, then yesterday's archive restored by
    // Pluvo's engine: the next start opens the restored version, with no row of the newer one,
    // and the crashed write's journal is kept under a dated name.
    void restoreOverACrashedWriteFromPluvoToStart()
    {
        test::DataEnvironment env;
        QTemporaryDir work;
        const QString dir = env.dataDir();
        const QString file = QDir(dir).filePath(databaseFileName());
        const QString journal = file + QStringLiteral("-journal");
        QVERIFY(start(dir).text.isEmpty());
        test::addPersons(400);
        const QStringList yesterday = persons();
        delete DM022Osnova;

        TUBackPro backup;
        backup.BackupDestination = work.filePath(QStringLiteral("arhiv"));
        backup.ArchiveBaseName = QStringLiteral("A121326");
        backup.RunInBackground = false;
        backup.VerifyDuringBackup = false;
        backup.IncludeNames = {dir + QStringLiteral("/*.*")};
        QCOMPARE(backup.Backup(), 0);

        // Today's version: other names and more persons, then a write of it cut off by a kill.
        QVERIFY(start(dir).text.isEmpty());
        execSql(openConnection(ImeBaze), QStringLiteral("UPDATE posebe SET P_Oseba = 'Novejša ' || ID_POsebe"));
        execSql(openConnection(ImeBaze), QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Sedez, DavSt, PF) "
                                                        "SELECT ID_POsebe + 1000, 'Novejša dodana', 'Kraj', '12345678', 'Z' FROM posebe"));
        delete DM022Osnova;
        const QByteArray left = test::leftByAKilledWrite(file, QStringLiteral("UPDATE posebe SET Sedez = 'Napol zapisano' WHERE ID_POsebe % 5 = 0"));
        QVERIFY(!left.isEmpty());
        QVERIFY(writeFile(QDir(dir).filePath(DataDirectoryLock::lockFileName()), QByteArray()));

        TUBackPro restore;
        restore.BackupDestination = backup.BackupDestination;
        restore.ArchiveBaseName = backup.ArchiveBaseName;
        restore.RunInBackground = false;
        restore.IncludeNames = {QStringLiteral("*.*")};
        restore.RestoreRoots = {dir};
        QCOMPARE(restore.Restore(), 0);
        QVERIFY(!QFileInfo::exists(journal));
        // Said among the run's warnings.
        QCOMPARE(restore.LogsSetAside().size(), 1);
        QCOMPARE(restore.WarningCount(), 1);

        env.dialogs.clear();
        QCOMPARE(start(dir).text, QString());
        QVERIFY(DM022Osnova);
        QVERIFY(!DM022Osnova->CheckPending());
        const QStringList after = persons();
        QCOMPARE(after, yesterday);
        QVERIFY(!after.join(QLatin1Char('\n')).contains(QStringLiteral("Novejša")));
        QVERIFY(!after.join(QLatin1Char('\n')).contains(QStringLiteral("Napol")));
        delete DM022Osnova;
        const QStringList kept = filesHolding(dir, left);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.first().startsWith(databaseFileName() + QStringLiteral("-journal.pred-restavriranjem-")), qPrintable(kept.first()));
    }
};

KQZ_TEST_MAIN(TestJournalRoad)
#include "tst_journalroad.moc"
