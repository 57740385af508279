/*
 * Drives the archive and restore windows end to end through their buttons, inside a test
 * environment that supplies temporary data directories, a registry and scripted answers to message
 * boxes. init registers two programs' data directories, fixes the archive date, empties the suffix
 * and builds the start window and the three dialogs reached from it. cleanup deletes the start
 * window and the environment and resets the removable-media roots. runDialog hooks the dialog
 * opened by a start-window button, so each test's steps act on the shown window. Most tests
 * archive first, change or damage the data, then restore and compare bytes and message texts.
 */
#include "F015XArh.h"
#include "F015XArhiv.h"
#include "F015XMni.h"
#include "F015XRes.h"
#include "F015OMni.h"
#include "DirectoryBrowser.h"
#include "WindowRoles.h"
#include "UOrodja.h"
#include "archivefiles.h"
#include "besidefiles.h"
#include "database.h"
#include "registry.h"
#include "removable.h"
#include "testenv.h"

#include "../delivery/smalldisk.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <sys/stat.h>

using namespace kqz;
using namespace kqz::test;

namespace {

// Registry key whose values map each program name to its data directory; appending a suffix to it
// selects another set, as parameterSelectsItsOwnEntries shows.
const QString kPodatki = QStringLiteral("\\Software\\KQZ\\Pluvo\\Podatki");

// Pseudo-random file content of the given size, seeded per file so that bytes from different data
// files can be told apart after a restore.
QByteArray bulk(int size, char seed) { return randomBytes(size, quint32(seed)); }

} // namespace

// init and cleanup run around every test function, so each test starts with fresh windows, a fresh
// environment and no registry entries left over from another test.
class TestPluvoWindows : public QObject {
    Q_OBJECT

    TestEnvironment *env = nullptr;
    // dataA and dataB are the two registered data directories; archives is a path under the
    // environment root that init does not create, so tests either create it or let the window
    // offer to.
    QString dataA, dataB, archives;

    // Shows the archive or restore dialog and runs `steps` on it while it is open; answers its
    // result.
    int runDialog(bool archive, const std::function<void(TFRM015XArhiv *)> &steps)
    {
        // Stays -1 if the handler never ran, that is if the button opened no dialog.
        int result = -1;
        env->dialogs.onDialog([&](QDialog *d) {
            auto *w = qobject_cast<TFRM015XArhiv *>(d);
            w->show();
            steps(w);
            // Steps that did not close the window leave it shown; clicking Cancel closes it so
            // that its result can be read below.
            if (w->isVisible()) {
                w->BBPreklici->click();
            }
            result = w->result();
            return result;
        });
        // The handler above runs during this click, so result already holds the dialog's answer
        // when runDialog returns.
        archive ? FRM015XMni->BArh->click() : FRM015XMni->BRes->click();
        return result;
    }

private slots:
    void init()
    {
        env = new TestEnvironment;
        // An empty list makes no location count as removable media unless a test sets its own
        // roots; cleanup passes std::nullopt instead.
        setRemovableMediaRoots(QStringList{});
        dataA = env->dataDir();
        dataB = env->dataDir();
        archives = env->root() + QStringLiteral("/arhivi");
        writeFile(dataA + QStringLiteral("/morvik.db"), bulk(30000, 1));
        writeFile(dataA + QStringLiteral("/pod/opombe.txt"), "Opombe za leto 2013\r\n");
        writeFile(dataB + QStringLiteral("/morvik.db"), bulk(9000, 2));
        // Two programs with different data, so a restore can be checked per directory and a mix-up
        // between them would show.
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), dataA);
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2012"), dataB);
        FRM015XMni = new TFRM015XMni();
        FRM015XArhiv = new TFRM015XArhiv(FRM015XMni);
        // A fixed date makes archive names predictable: the tests expect A121326 as the first name
        // for this date.
        FRM015XArhiv->Datum = QDate(2026, 12, 13);
        // An empty suffix selects the plain registry key and value names;
        // parameterSelectsItsOwnEntries sets _p instead.
        FRM015XArhiv->Pripona.clear();
        // Both pickers are built with the archive window passed to their constructors, after it
        // exists.
        FRM015XArh = new TFRM015XArh(FRM015XArhiv);
        FRM015XRes = new TFRM015XRes(FRM015XArhiv);
    }

    void cleanup()
    {
        delete FRM015XMni;
        FRM015XMni = nullptr;
        FRM015XArhiv = nullptr;
        delete env;
        env = nullptr;
        // Passes std::nullopt so that the next test's init sets the roots anew.
        setRemovableMediaRoots(std::nullopt);
    }

    void startWindow()
    {
        // The start window's captions and greeting must be exactly these texts.
        QCOMPARE(FRM015XMni->windowTitle(), QStringLiteral("FRM015XMni - Arhiviranje/Restavriranje ver.1.2"));
        QCOMPARE(FRM015XMni->BArh->text(), QStringLiteral("Arhiviraj"));
        QCOMPARE(FRM015XMni->BRes->text(), QStringLiteral("Restavriraj"));
        QCOMPARE(FRM015XMni->BIzhod->text(), QStringLiteral("Izhod"));
        QVERIFY(FRM015XMni->MPozdrav->toPlainText().startsWith(QStringLiteral("Pozdravljeni!!\n\n\nPred pričetkom arhiviranja")));
    }

    // The whole road: an empty location is refused, the directory is created on request, two
    // archives on one day get two names, the registry remembers the last, and the restore
    // writes every file back.
    void archiveAndRestoreFromTheWindows()
    {
        runDialog(true, [&](TFRM015XArhiv *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("FRM015XArhiv - Arhiviranje"));
            QCOMPARE(w->BBIzvedi->text(), QStringLiteral("Arhiviraj"));
            QCOMPARE(w->LIzbira->text(), QStringLiteral("Izberi programe, ki jih želiš arhivirati:"));
            QCOMPARE(w->CLBIzbira->count(), 2);
            QVERIFY(w->CLBIzbira->isEnabled());
            QCOMPARE(w->CLBIzbira->item(0)->checkState(), Qt::Checked);
            QCOMPARE(w->ELokacija->text(), QString());
            // With an empty location the first Execute shows a message and the window stays open
            // with the field still editable.
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Polje LOKACIJA ARHIVA ne sme biti prazno! ")});
            QVERIFY(w->isVisible());
            QVERIFY(!w->ELokacija->isReadOnly());
            env->dialogs.clear();
            QTest::keyClicks(w->ELokacija, archives);
            // Queues Yes for the next question box, which here is the offer to create the location
            // directory that does not exist yet.
            env->dialogs.answer(Button::Yes);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        // The creation question and the end message are the only two boxes shown; the archive gets
        // the first name for the fixed date.
        QCOMPARE(env->dialogs.texts(), (QStringList{QStringLiteral("Izbrani direktorij ali disk ne obstaja. Ali želite direktorij kreirati?"),
                                                   QStringLiteral("Arhiviranje končano. Ime arhiva je A121326.")}));
        QVERIFY(!FRM015XArhiv->isVisible());
        QCOMPARE(FRM015XArhiv->result(), 1);
        QVERIFY(QFileInfo::exists(archives + QStringLiteral("/A121326")));
        QCOMPARE(ReadRegistryText(PluvoKey, QStringLiteral("ImeArhiva")), QStringLiteral("A121326"));
        // The stored location gets a trailing slash, which the second run offers back in the
        // field.
        QCOMPARE(ReadRegistryText(PluvoKey, QStringLiteral("ImeLokacije")), archives + QStringLiteral("/"));

        // The same day again: the stored location is offered and the name changes.
        env->dialogs.clear();
        runDialog(true, [&](TFRM015XArhiv *w) {
            QCOMPARE(w->ELokacija->text(), archives + QStringLiteral("/"));
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        // A second archive on the same day and in the same place gets A121302, the name
        // archiveNames also expects once A121326 is taken.
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Arhiviranje končano. Ime arhiva je A121302.")});
        QCOMPARE(ReadRegistryText(PluvoKey, QStringLiteral("ImeArhiva")), QStringLiteral("A121302"));

        const QByteArray a = readAll(dataA + QStringLiteral("/morvik.db"));
        const QByteArray b = readAll(dataB + QStringLiteral("/morvik.db"));
        // One file is overwritten, one deleted and one emptied, so the restore has to rewrite,
        // recreate and refill files.
        writeFile(dataA + QStringLiteral("/morvik.db"), "pokvarjeno");
        QFile::remove(dataA + QStringLiteral("/pod/opombe.txt"));
        writeFile(dataB + QStringLiteral("/morvik.db"), "");

        env->dialogs.clear();
        runDialog(false, [&](TFRM015XArhiv *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("FRM015XArhiv - Restavriranje"));
            QCOMPARE(w->BBIzvedi->text(), QStringLiteral("Restavriraj"));
            QVERIFY(!w->CLBIzbira->isVisible());
            // In restore mode the field offers the last archive, built from the stored location
            // and the stored name, and the program list is hidden.
            QCOMPARE(w->ELokacija->text(), archives + QStringLiteral("/A121302"));
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        // A successful restore shows no message at all; on failure the joined texts say which
        // boxes appeared.
        QVERIFY2(env->dialogs.messages.isEmpty(), qPrintable(env->dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(FRM015XArhiv->result(), 1);
        QCOMPARE(readAll(dataA + QStringLiteral("/morvik.db")), a);
        QCOMPARE(readAll(dataB + QStringLiteral("/morvik.db")), b);
        QCOMPARE(readAll(dataA + QStringLiteral("/pod/opombe.txt")), QByteArray("Opombe za leto 2013\r\n"));
    }

    // The archive was made where a program's data directory was; the program's data directory
    // is now another. The restore writes the files of the directory that is still registered,
    // leaves the other's where they are, and tells why, naming the directory, before its end
    // text.
    void restoreOfAnotherDataDirectoryIsExplained()
    {
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        // Archiving happens while both directories are still registered, so the archive holds
        // files from both.
        QCOMPARE(FRM015XArhiv->result(), 1);
        const QByteArray b = readAll(dataB + QStringLiteral("/morvik.db"));
        writeFile(dataA + QStringLiteral("/morvik.db"), "po arhiviranju");
        writeFile(dataB + QStringLiteral("/morvik.db"), "po arhiviranju");
        const QString dataC = env->dataDir();
        // The first program now points at a fresh empty directory, so dataA is no longer
        // registered while the archive still holds its files.
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), dataC);

        env->dialogs.clear();
        QString status;
        runDialog(false, [&](TFRM015XArhiv *w) {
            QCOMPARE(w->ELokacija->text(), archives + QStringLiteral("/A121326"));
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            status = w->LStatus->text();
            QVERIFY(w->isVisible());
            QVERIFY(w->BBIzvedi->isEnabled());
        });
        // The restore ends with status code 9, keeps the window open and leaves Execute enabled,
        // after one warning that names dataA.
        QCOMPARE(status, QStringLiteral("Operacija prekinjena (9)."));
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages.at(0).kind, MessageKind::Warning);
        QCOMPARE(env->dialogs.texts(),
                 QStringList{QStringLiteral("Arhiv vsebuje datoteke podatkovnega direktorija, ki ni med podatkovnimi direktoriji programov na "
                                            "tem računalniku:\n\n")
                             + QDir::toNativeSeparators(dataA)
                             + QStringLiteral("\n\nDatoteke tega direktorija niso bile restavrirane. Arhiv je mogoče restavrirati le v ta "
                                              "direktorij.")});
        // The registered directory got its files back; the other two are as they were.
        QCOMPARE(readAll(dataB + QStringLiteral("/morvik.db")), b);
        // dataA keeps what was written after archiving and the newly registered directory stays
        // empty: nothing was written into a directory the archive does not belong to.
        QCOMPARE(readAll(dataA + QStringLiteral("/morvik.db")), QByteArray("po arhiviranju"));
        QVERIFY(QDir(dataC).isEmpty());
    }

    // A link put at a restored file's name is not written through: the restore says which
    // name and why, the file it leads to stays as it was, and the other files come back.
    void restoreThroughALinkIsExplained()
    {
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        QCOMPARE(FRM015XArhiv->result(), 1);
        const QByteArray a = readAll(dataA + QStringLiteral("/morvik.db"));
        writeFile(dataA + QStringLiteral("/morvik.db"), "po arhiviranju");
        // The outside file lives in a separate temporary directory, so a write through the link
        // would change something outside the data directory.
        QTemporaryDir elsewhere;
        const QString user = elsewhere.filePath(QStringLiteral("moje.txt"));
        writeFile(user, "datoteka uporabnika");
        const QString link = dataA + QStringLiteral("/pod/opombe.txt");
        QVERIFY(QFile::remove(link));
        // The notes file is replaced by a symbolic link to that outside file.
        QVERIFY(QFile::link(user, link));

        env->dialogs.clear();
        QString status;
        runDialog(false, [&](TFRM015XArhiv *w) {
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            status = w->LStatus->text();
        });
        // The restore ends with status code 11 and one warning that names the link, while the
        // database is still restored.
        QCOMPARE(status, QStringLiteral("Operacija prekinjena (11)."));
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages.at(0).kind, MessageKind::Warning);
        QCOMPARE(env->dialogs.texts(),
                 QStringList{QStringLiteral("Na mestu teh datotek ali map je povezava na drugo mesto, zato datoteke, ki bi jih restavriranje "
                                            "zapisalo skozi njih, niso bile restavrirane:\n\n")
                             + QDir::toNativeSeparators(link) + QStringLiteral("\n\nOdstranite povezave in restavriranje ponovite.")});
        // The outside file keeps its content and the link stays a link, so the restore neither
        // wrote through it nor replaced it with a regular file.
        QCOMPARE(readAll(user), QByteArray("datoteka uporabnika"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(dataA + QStringLiteral("/morvik.db")), a);
    }

    // The journal of a write cut off after the archive was made lies beside the file the restore
    // puts back: it is set aside under a dated name, and the window says where before it closes.
    void restoreSaysWhereTheReplacedJournalWent()
    {
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        QCOMPARE(FRM015XArhiv->result(), 1);
        const QByteArray a = readAll(dataA + QStringLiteral("/morvik.db"));
        const QString journal = dataA + QStringLiteral("/morvik.db-journal");
        writeFile(dataA + QStringLiteral("/morvik.db"), "po arhiviranju, napol zapisano");
        // A journal beside the database stands for a write cut off after archiving; it is not in
        // the archive.
        writeFile(journal, "dnevnik prekinjenega zapisa");

        env->dialogs.clear();
        runDialog(false, [&](TFRM015XArhiv *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QCOMPARE(FRM015XArhiv->result(), 1);
        QCOMPARE(readAll(dataA + QStringLiteral("/morvik.db")), a);
        // The journal no longer exists under its own name, and exactly one copy with the set-aside
        // prefix holds its bytes.
        QVERIFY(!QFileInfo::exists(journal));
        const QStringList kept = QDir(dataA).entryList({QStringLiteral("morvik.db-journal.pred-restavriranjem-*")});
        QCOMPARE(kept.size(), 1);
        const QString keptPath = dataA + QLatin1Char('/') + kept.first();
        QCOMPARE(readAll(keptPath), QByteArray("dnevnik prekinjenega zapisa"));
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages.at(0).kind, MessageKind::Warning);
        // One warning lists the kept path, followed by a newline.
        QCOMPARE(env->dialogs.texts(),
                 QStringList{QStringLiteral("Ob restavriranih datotekah so bili dnevniki zapisov datotek, ki jih je restavriranje zamenjalo. Ti "
                                            "dnevniki niso v arhivu in ne pripadajo restavriranim datotekam, zato so shranjeni pod drugim imenom, "
                                            "da jih noben program ne prenese vanje:\n\n")
                             + QDir::toNativeSeparators(keptPath) + QLatin1Char('\n')});
    }

    // The directory made for an archive on "Da" is its owner's alone, whatever the umask.
    void archiveDirectoryIsPrivate()
    {
        // Umask 022 would leave a new directory readable by group and others; the scope guard
        // restores the previous umask even when a check below fails and returns early.
        const mode_t umaskBefore = ::umask(022);
        // Nested levels are used so that every directory created on Yes is checked, not only the
        // last.
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        const QString nested = archives + QStringLiteral("/2013/decembra");
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(nested);
            env->dialogs.answer(Button::Yes);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        QCOMPARE(FRM015XArhiv->result(), 1);
        // Each level from the top archive directory down to the nested one must have mode 0700,
        // whatever the umask set above.
        for (const QString &d : {archives, archives + QStringLiteral("/2013"), nested}) {
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(d).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), 0700);
        }
        QVERIFY(QFileInfo::exists(nested + QStringLiteral("/A121326")));
    }

    void cancelDuringTheBackupStopsWithUserAbort()
    {
        // A stored location that already exists means no creation question is asked before the
        // backup starts.
        Registry::instance().writeString(PluvoKey, QStringLiteral("ImeLokacije"), archives);
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            // The click arrives while the engine lets the window process its messages.
            QTimer::singleShot(0, w->BBPreklici, [w] { QTest::mouseClick(w->BBPreklici, Qt::LeftButton); });
            // This click returns only after the queued Cancel click has been handled during the
            // running backup.
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            // After the cancel: status code 12, Execute enabled, the field editable again, the
            // cancel hint hidden and the progress bar back at 0.
            QCOMPARE(w->LStatus->text(), QStringLiteral("Operacija prekinjena (12)."));
            QVERIFY(w->isVisible());
            QVERIFY(w->BBIzvedi->isEnabled());
            QVERIFY(!w->ELokacija->isReadOnly());
            QVERIFY(w->LPrekini->isHidden());
            QCOMPARE(w->PBNapredovanje->value(), 0);
            // Without a running operation the button closes the window.
            QTest::mouseClick(w->BBPreklici, Qt::LeftButton);
            QVERIFY(!w->isVisible());
        });
        // Result 2 after closing with Cancel, where the finished runs in the other tests read 1.
        QCOMPARE(FRM015XArhiv->result(), 2);
        QVERIFY(env->dialogs.messages.isEmpty());
        // No message box and no stored archive name, so a cancelled backup leaves nothing in the
        // registry.
        QVERIFY(!Registry::instance().valueExists(PluvoKey, QStringLiteral("ImeArhiva")));
    }

    void choiceOfPrograms()
    {
        // No program checked: said, and the window stays.
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            for (int i = 0; i < w->CLBIzbira->count(); ++i)
                w->CLBIzbira->item(i)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QVERIFY(w->isVisible());
        });
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Izberite program(e), ki ga želite arhivirati")});
        // The refused run must not even create the location directory.
        QVERIFY(!QFileInfo::exists(archives));

        // One registered program: checked, and the list cannot be changed.
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        runDialog(true, [&](TFRM015XArhiv *w) {
            QCOMPARE(w->CLBIzbira->count(), 1);
            QCOMPARE(w->CLBIzbira->item(0)->text(), QStringLiteral("Morvik2013"));
            QCOMPARE(w->CLBIzbira->item(0)->checkState(), Qt::Checked);
            QVERIFY(!w->CLBIzbira->isEnabled());
        });
    }

    // A directory that a running Morvik2013 holds is neither archived nor restored into.
    void directoryInUseIsRefused()
    {
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        QCOMPARE(ReadRegistryText(PluvoKey, QStringLiteral("ImeArhiva")), QStringLiteral("A121326"));
        const QByteArray before = readAll(dataA + QStringLiteral("/morvik.db"));
        writeFile(dataA + QStringLiteral("/morvik.db"), "spremenjeno");

        // Taking the data directory's lock here plays the part of a running program; archive and
        // restore must both refuse with the same text.
        DataDirectoryLock running(dataA);
        QVERIFY(running.tryLock());
        env->dialogs.clear();
        runDialog(true, [&](TFRM015XArhiv *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QCOMPARE(env->dialogs.texts(), QStringList{DirectoryInUseText(dataA)});
        // A121302 would have been the second name of the day; its absence shows that no archive
        // was written.
        QVERIFY(!QFileInfo::exists(archives + QStringLiteral("/A121302")));

        env->dialogs.clear();
        runDialog(false, [&](TFRM015XArhiv *w) {
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QVERIFY(w->isVisible());
            QVERIFY(w->BBIzvedi->isEnabled());
        });
        QCOMPARE(env->dialogs.texts(), QStringList{DirectoryInUseText(dataA)});
        // The refused restore left the changed content in place.
        QCOMPARE(readAll(dataA + QStringLiteral("/morvik.db")), QByteArray("spremenjeno"));
        // Once the lock is released, the same restore runs without a message and brings back the
        // archived bytes.
        running.unlock();

        env->dialogs.clear();
        runDialog(false, [&](TFRM015XArhiv *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QVERIFY(env->dialogs.messages.isEmpty());
        QCOMPARE(readAll(dataA + QStringLiteral("/morvik.db")), before);
        // The lock file never went into the archive, nor came back.
        QVERIFY(!QFileInfo::exists(dataA + QStringLiteral("/") + DataDirectoryLock::lockFileName()));
    }

    // A command-line parameter p selects the key Podatki_p and the values ImeLokacije_p and
    // ImeArhiva_p.
    void parameterSelectsItsOwnEntries()
    {
        FRM015XArhiv->Pripona = QStringLiteral("_p");
        Registry::instance().writeString(kPodatki + QStringLiteral("_p"), QStringLiteral("Drugi"), dataB);
        Registry::instance().writeString(PluvoKey, QStringLiteral("ImeLokacije_p"), archives);
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            // Only the program under the suffixed key is listed, not the two that init registered
            // under the plain key.
            QCOMPARE(w->CLBIzbira->count(), 1);
            QCOMPARE(w->CLBIzbira->item(0)->text(), QStringLiteral("Drugi"));
            QCOMPARE(w->ELokacija->text(), archives + QStringLiteral("/"));
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Arhiviranje končano. Ime arhiva je A121326.")});
        QCOMPARE(ReadRegistryText(PluvoKey, QStringLiteral("ImeArhiva_p")), QStringLiteral("A121326"));
        // The plain name value stays unwritten, so the two sets of entries do not mix.
        QVERIFY(!Registry::instance().valueExists(PluvoKey, QStringLiteral("ImeArhiva")));
    }

    // Browsing: the directory picker in archive mode, the archive picker in restore mode; each
    // result lands in the location unless the picker was cancelled.
    void pickers()
    {
        // A subdirectory for the directory picker and two archive files, one with a volume
        // extension, for the archive picker.
        QDir().mkpath(archives + QStringLiteral("/star"));
        writeFile(archives + QStringLiteral("/A121326"), "x");
        writeFile(archives + QStringLiteral("/A121302.001"), "x");
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives + QStringLiteral("/"));
            env->dialogs.onDialog([&](QDialog *d) {
                auto *p = qobject_cast<TFRM015XArh *>(d);
                p->show();
                // The checks run inside a lambda so that a failing QCOMPARE returns only from it
                // and the picker still gets its closing click below instead of staying open.
                [&] {
                    QCOMPARE(p->windowTitle(), QStringLiteral("Izbira direktorija"));
                    QCOMPARE(p->DLBdir->directory(), QDir::toNativeSeparators(archives));
                    const QList<QListWidgetItem *> sub = p->DLBdir->findItems(QStringLiteral("star"), Qt::MatchEndsWith);
                    QCOMPARE(sub.size(), 1);
                    p->DLBdir->setCurrentItem(sub.first());
                    // The location read after Save shows that Return on the entry picks that
                    // subdirectory.
                    QTest::keyClick(p->DLBdir, Qt::Key_Return);
                }();
                QTest::mouseClick(p->BBShrani, Qt::LeftButton);
                return p->result();
            });
            QTest::mouseClick(w->BBPrebrskaj, Qt::LeftButton);
            QCOMPARE(w->ELokacija->text(), QDir::toNativeSeparators(archives + QStringLiteral("/star")));
            // Closing the picker with Close must leave the location as the first picker set it.
            env->dialogs.onDialog([](QDialog *d) {
                d->show();
                QTest::mouseClick(qobject_cast<TFRM015XArh *>(d)->BBZapri, Qt::LeftButton);
                return d->result();
            });
            QTest::mouseClick(w->BBPrebrskaj, Qt::LeftButton);
            QCOMPARE(w->ELokacija->text(), QDir::toNativeSeparators(archives + QStringLiteral("/star")));
        });

        env->dialogs.clear();
        runDialog(false, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives + QStringLiteral("/A121326"));
            env->dialogs.onDialog([&](QDialog *d) {
                auto *p = qobject_cast<TFRM015XRes *>(d);
                p->show();
                [&] {
                    QCOMPARE(p->windowTitle(), QStringLiteral("Izbira arhiva"));
                    // Both files, with and without the extension, are listed as archives.
                    QCOMPARE(p->FLBRes->count(), 2);
                    // Choose with nothing selected asks for a selection and keeps the picker open.
                    QTest::mouseClick(p->BBIzbRes, Qt::LeftButton);
                    QVERIFY(p->isVisible());
                    QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Izberite arhiv.")});
                    p->FLBRes->setCurrentItem(p->FLBRes->findItems(QStringLiteral("A121302.001"), Qt::MatchExactly).first());
                }();
                QTest::mouseClick(p->BBIzbRes, Qt::LeftButton);
                return p->result();
            });
            QTest::mouseClick(w->BBPrebrskaj, Qt::LeftButton);
            // The path without its extension.
            QCOMPARE(w->ELokacija->text(), QDir::toNativeSeparators(archives + QStringLiteral("/A121302")));
        });
    }

    void nothingToArchiveAndNoPlaceForTheArchive()
    {
        // The registered directories are gone: nothing archived, said, the window closes.
        QDir(dataA).removeRecursively();
        QDir(dataB).removeRecursively();
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        // Result 1 even though nothing was archived: the window closes after the message and no
        // archive name is stored.
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Noben direktorij oziroma datoteka za arhiviranje ne obstaja.")});
        QCOMPARE(FRM015XArhiv->result(), 1);
        QVERIFY(!Registry::instance().valueExists(PluvoKey, QStringLiteral("ImeArhiva")));

        // A file stands where the archive's directory would be made.
        writeFile(dataA + QStringLiteral("/morvik.db"), "x");
        // A regular file inside the location path makes the directory impossible to create even
        // after Yes.
        writeFile(archives + QStringLiteral("/datoteka"), "x");
        env->dialogs.clear();
        env->dialogs.answer(Button::Yes);
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives + QStringLiteral("/datoteka/arhivi"));
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            // Creation fails with status code 7 and the window stays open for another location.
            QCOMPARE(w->LStatus->text(), QStringLiteral("Operacija prekinjena (7)."));
            QVERIFY(w->isVisible());
        });
        QCOMPARE(env->dialogs.texts(), (QStringList{QStringLiteral("Izbrani direktorij ali disk ne obstaja. Ali želite direktorij kreirati?"),
                                                   QStringLiteral("Izbranega direktorija za lokacijo arhiva ni mogoče kreirati (trdi disk ne obstaja).")}));
    }

    // A file whose path the archive cannot hold: the others are archived, the warning names
    // it with its reason, the window says the archive is incomplete, and the archive restores.
    void leftOutFileIsNamed()
    {
        const QString bad = dataA + QStringLiteral("/pod/poročilo 中文.txt");
        writeFile(bad, "ne gre v arhiv");
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            // The one file whose name the archive cannot hold is counted in the status, and the
            // window stays open with Execute enabled.
            QCOMPARE(w->LStatus->text(), QStringLiteral("Arhiv ni popoln: izpuščenih datotek: 1."));
            QVERIFY(w->isVisible());
            QVERIFY(w->BBIzvedi->isEnabled());
        });
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages[0].kind, MessageKind::Warning);
        QCOMPARE(env->dialogs.messages[0].text, QStringLiteral("Arhiviranje končano, vendar arhiv ni popoln. Ime arhiva je A121326.\n\n"
                                                               "Te datoteke niso v arhivu:\n\n")
                                                    + QDir::toNativeSeparators(bad)
                                                    + QStringLiteral(" (pot vsebuje znake, ki jih arhiv ne more zapisati)\n\n"
                                                                     "Preimenujte ali premaknite jih in arhivirajte znova."));
        // The incomplete archive still gets its name stored, and it restores the files it does
        // hold.
        QCOMPARE(ReadRegistryText(PluvoKey, QStringLiteral("ImeArhiva")), QStringLiteral("A121326"));
        const QByteArray a = readAll(dataA + QStringLiteral("/morvik.db"));
        writeFile(dataA + QStringLiteral("/morvik.db"), "pokvarjeno");
        env->dialogs.clear();
        runDialog(false, [&](TFRM015XArhiv *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QVERIFY2(env->dialogs.messages.isEmpty(), qPrintable(env->dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(readAll(dataA + QStringLiteral("/morvik.db")), a);
    }

    // Many: the first are named, the rest counted.
    void manyLeftOutFilesAreCounted()
    {
        // Seventeen names the archive cannot hold: the warning names 15 of them, 00 to 14, and
        // counts the remaining 17 - 15 = 2.
        for (int i = 0; i < 17; ++i)
            writeFile(dataB + QStringLiteral("/ø%1.dat").arg(i, 2, 10, QLatin1Char('0')), "x");
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QCOMPARE(w->LStatus->text(), QStringLiteral("Arhiv ni popoln: izpuščenih datotek: 17."));
        });
        QCOMPARE(env->dialogs.messages.size(), 1);
        const QString text = env->dialogs.messages[0].text;
        // The names are written with native separators, as every message in these tests is.
        QVERIFY(text.contains(QDir::toNativeSeparators(dataB + QStringLiteral("/ø14.dat"))));
        QVERIFY(!text.contains(QStringLiteral("ø15.dat")));
        QVERIFY(text.contains(QStringLiteral("\n... in še 2 drugih\n")));
    }

    // A full disk: said in Slovene, and no cut archive is left behind.
    void fullDiskIsSaid()
    {
        QDir().mkpath(archives);
        // A volume capacity of 2 * 4096 is too small for the data, so writing runs out of room.
        FRM015XArhiv->UBackPro1->VolumeCapacity = 2 * 4096;
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QCOMPARE(w->LStatus->text(), QStringLiteral("Operacija prekinjena (2)."));
        });
        QCOMPARE(env->dialogs.texts(),
                 QStringList{QStringLiteral("Na disku ni dovolj prostora za arhiv. Arhiv ni bil narejen; sprostite prostor ali izberite drugo lokacijo.")});
        // The archive directory must stay empty, hidden entries included, so no cut archive
        // remains, and no archive name is stored.
        QVERIFY(QDir(archives).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QVERIFY(!Registry::instance().valueExists(PluvoKey, QStringLiteral("ImeArhiva")));
    }

    // A restore into a full disk says so, as the archive side does, naming the files it could not
    // write; each keeps what it held. With room again the same archive restores.
    void restoreIntoAFullDiskIsSaid_data()
    {
        QTest::addColumn<qint64>("left");            // bytes left free on the disk
        QTest::addColumn<QStringList>("notWritten"); // the files the box names
        // 64 * 1024 bytes leave room for the notes file but not for the 200000-byte database; 0
        // leaves room for neither, so both are named.
        QTest::newRow("room for the notes, none for the database") << qint64(64 * 1024) << QStringList{QStringLiteral("morvik.db")};
        QTest::newRow("no room at all") << qint64(0) << QStringList{QStringLiteral("morvik.db"), QStringLiteral("opombe.txt")};
    }

    void restoreIntoAFullDiskIsSaid()
    {
        QFETCH(qint64, left);
        QFETCH(QStringList, notWritten);
        // A small separate file system lets the disk really fill up; the test is skipped where
        // none can be mounted.
        SmallDisk disk(512);
        if (!disk.ok())
            QSKIP("no small file system can be mounted here");
        const QString data = disk.path(QStringLiteral("PODATKI"));
        const QByteArray db = bulk(200000, 3);
        writeFile(data + QStringLiteral("/morvik.db"), db);
        writeFile(data + QStringLiteral("/opombe.txt"), "Opombe za leto 2013\r\n");
        Registry::instance().writeString(kPodatki, QStringLiteral("Morvik2013"), data);
        Registry::instance().deleteValue(kPodatki, QStringLiteral("Morvik2012"));
        QDir().mkpath(archives);
        runDialog(true, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(archives);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        QCOMPARE(FRM015XArhiv->result(), 1);
        writeFile(data + QStringLiteral("/morvik.db"), "po arhiviranju");
        // Fills the small disk until the requested number of bytes is left; the filler file is
        // removed further down to make room again.
        QVERIFY(disk.fillLeaving(left));

        env->dialogs.clear();
        QString status;
        runDialog(false, [&](TFRM015XArhiv *w) {
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            status = w->LStatus->text();
        });
        QCOMPARE(status, QStringLiteral("Operacija prekinjena (11)."));
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages.at(0).kind, MessageKind::Warning);
        QString named;
        for (const QString &f : notWritten)
            named += QDir::toNativeSeparators(data + QLatin1Char('/') + f) + QLatin1Char('\n');
        QCOMPARE(env->dialogs.texts(),
                 QStringList{QStringLiteral("Na disku ni dovolj prostora za restavriranje, zato te datoteke niso bile restavrirane:\n\n") + named
                             + QStringLiteral("\nDatoteke, ki so bile tam, so ostale nespremenjene. Sprostite prostor na disku in "
                                              "restavriranje ponovite.")});
        QCOMPARE(readAll(data + QStringLiteral("/morvik.db")), QByteArray("po arhiviranju"));
        QCOMPARE(readAll(data + QStringLiteral("/opombe.txt")), QByteArray("Opombe za leto 2013\r\n"));
        // Exactly these two files remain, hidden ones included, so no temporary or partial copy is
        // left in the data directory.
        QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("morvik.db"), QStringLiteral("opombe.txt")}));

        // With the filler gone, the same archive restores without any message.
        QVERIFY(QFile::remove(disk.path(QStringLiteral("filler"))));
        env->dialogs.clear();
        runDialog(false, [&](TFRM015XArhiv *w) { QTest::mouseClick(w->BBIzvedi, Qt::LeftButton); });
        QVERIFY2(env->dialogs.messages.isEmpty(), qPrintable(env->dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(FRM015XArhiv->result(), 1);
        QCOMPARE(readAll(data + QStringLiteral("/morvik.db")), db);
    }

    // The label stays with its field in both modes, however much room the hidden list leaves.
    void locationLabelStaysWithItsField()
    {
        for (bool archive : {true, false}) {
            runDialog(archive, [&](TFRM015XArhiv *w) {
                w->resize(420, 480);
                QCoreApplication::processEvents();
                // gap is the field's top minus the label's bottom, both mapped into window
                // coordinates; for a label at y 100 with height 20 and a field at y 126, gap is 6.
                const int gap = w->ELokacija->mapTo(w, QPoint(0, 0)).y() - (w->Label1->mapTo(w, QPoint(0, 0)).y() + w->Label1->height());
                QVERIFY2(gap >= 0 && gap <= 12, qPrintable(QString::number(gap)));
                // The label must be no taller than its size hint, so the room left by the hidden
                // list cannot stretch it.
                QVERIFY2(w->Label1->height() <= w->Label1->sizeHint().height(), qPrintable(QString::number(w->Label1->height())));
            });
        }
    }

    // Both utilities' windows are windows to assistive technology, as the main program's are,
    // and every control of Pluvo's windows has a name a screen reader can say.
    void windowsAreAccessible()
    {
        // Window roles are installed first, so the top-level windows report Window or Dialog.
        installWindowRoles();
        auto role = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->role(); };
        QCOMPARE(role(FRM015XMni), QAccessible::Window);
        TFRM015OMni tavra;
        QCOMPARE(role(&tavra), QAccessible::Window);
        QCOMPARE(role(FRM015XArhiv), QAccessible::Dialog);
        QCOMPARE(role(FRM015XArh), QAccessible::Dialog);
        QCOMPARE(role(FRM015XRes), QAccessible::Dialog);
        // Parts of a window stay what they are.
        QCOMPARE(role(FRM015XMni->PGumbi), QAccessible::Client);

        // Collects this window's focusable controls that are visible in it and have a blank
        // accessible name, skipping widgets of other windows.
        auto unnamed = [](QWidget *window) {
            QStringList missing;
            for (QWidget *c : window->findChildren<QWidget *>()) {
                // Widgets whose parent is a scroll area, such as its viewport, are skipped.
                if (c->window() != window || c->focusPolicy() == Qt::NoFocus || !c->isVisibleTo(window)
                    || qobject_cast<QAbstractScrollArea *>(c->parentWidget()))
                    continue;
                QAccessibleInterface *i = QAccessible::queryAccessibleInterface(c);
                if (i && i->text(QAccessible::Name).trimmed().isEmpty())
                    missing << c->objectName() + QLatin1Char(' ') + QLatin1String(c->metaObject()->className());
            }
            return missing;
        };
        // Both modes are checked, since restore mode hides the program list.
        for (bool archive : {true, false}) {
            runDialog(archive, [&](TFRM015XArhiv *w) { QVERIFY2(unnamed(w).isEmpty(), qPrintable(unnamed(w).join(QLatin1String(", ")))); });
        }
        // Each window is shown first, because only controls visible in it are checked.
        FRM015XMni->show();
        QVERIFY2(unnamed(FRM015XMni).isEmpty(), qPrintable(unnamed(FRM015XMni).join(QLatin1String(", "))));
        FRM015XArh->show();
        QVERIFY2(unnamed(FRM015XArh).isEmpty(), qPrintable(unnamed(FRM015XArh).join(QLatin1String(", "))));
        FRM015XArh->hide();
        FRM015XRes->show();
        QVERIFY2(unnamed(FRM015XRes).isEmpty(), qPrintable(unnamed(FRM015XRes).join(QLatin1String(", "))));
        FRM015XRes->hide();
    }

    void missingArchiveIsSaid()
    {
        runDialog(false, [&](TFRM015XArhiv *w) {
            // A name in the location that no file has.
            w->ELokacija->setText(archives + QStringLiteral("/A010126"));
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QVERIFY(w->isVisible());
        });
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Dani arhiv ne obstaja.")});
    }

    // A FIFO at the archive's name is no archive: said so, never waited on for a writer.
    void aPipeAsTheArchiveIsSaidMissing()
    {
        QVERIFY(QDir().mkpath(archives));
        const QString at = archives + QStringLiteral("/A010126");
        // A FIFO sits at the archive's name, where a regular archive file would be.
        QVERIFY(test::makePipe(at));
        // The watchdog covers the pipe for up to 30 seconds; a true answer from stop fails the
        // test with the message that the restore waited on it.
        test::PipeWatchdog watch({at}, std::chrono::seconds(30));
        runDialog(false, [&](TFRM015XArhiv *w) {
            w->ELokacija->setText(at);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
            QVERIFY(w->isVisible());
        });
        QVERIFY2(!watch.stop(), "the restore waited on a pipe as its archive");
        QCOMPARE(env->dialogs.texts(), QStringList{QStringLiteral("Dani arhiv ne obstaja.")});
    }

    // Removable media: numbered volumes, one per medium, with a prompt for each next one; the
    // restore finds the first volume by the base name and asks for the next.
    void spanningRemovableMedia()
    {
        const QString medium = env->root() + QStringLiteral("/medij");
        const QString drawer = env->root() + QStringLiteral("/predal");
        QDir().mkpath(medium);
        QDir().mkpath(drawer);
        setRemovableMediaRoots(QStringList{medium});
        // Changing the medium: what lies on it goes to the drawer, the wanted volume comes back.
        env->dialogs.duringAsk = [&](const Message &m) {
            // Only volume prompts change the medium; other boxes leave the files where they are.
            if (!m.text.startsWith(QStringLiteral("Vstavite disketo št. ")))
                return;
            // Everything on the medium moves to the drawer, so only the volume asked for is
            // present afterwards.
            for (const QString &f : QDir(medium).entryList(QDir::Files))
                QFile::rename(medium + QLatin1Char('/') + f, drawer + QLatin1Char('/') + f);
            // The volume number is read after the 21 characters of the prompt's fixed opening, up
            // to the dot, and padded to three digits; the prompt for volume 2 gives A121326.002.
            const QString wanted = QStringLiteral("A121326.%1").arg(m.text.mid(21).section(QLatin1Char('.'), 0, 0).toInt(), 3, 10, QLatin1Char('0'));
            QFile::rename(drawer + QLatin1Char('/') + wanted, medium + QLatin1Char('/') + wanted);
        };
        // A volume capacity of 4 * 4096 forces the archive onto several numbered volumes.
        FRM015XArhiv->UBackPro1->VolumeCapacity = 4 * 4096;
        runDialog(true, [&](TFRM015XArhiv *w) {
            QCOMPARE(w->ELokacija->text(), medium + QStringLiteral("/"));
            for (int i = 0; i < 3; ++i)
                env->dialogs.answer(Button::Ok);
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        const QStringList texts = env->dialogs.texts();
        // The texts are one prompt for each volume after the first, then the end message and the
        // prompt to take the medium out.
        QVERIFY2(texts.size() >= 3, qPrintable(texts.join(QLatin1Char('\n'))));
        QCOMPARE(texts.first(), QStringLiteral("Vstavite disketo št. 2. "));
        QCOMPARE(texts.at(texts.size() - 2), QStringLiteral("Arhiviranje končano. Ime arhiva je A121326."));
        QCOMPARE(texts.last(), QStringLiteral("Vzemite disketo iz disketne enote."));
        QCOMPARE(ReadRegistryText(PluvoKey, QStringLiteral("ImeArhiva")), QStringLiteral("A121326"));
        // So the text count minus one equals the number of volumes: two prompts give 4 texts, 3
        // volumes and a last volume named A121326.003.
        const int volumes = int(texts.size()) - 1;
        QVERIFY(QFileInfo::exists(medium + QStringLiteral("/A121326.%1").arg(volumes, 3, 10, QLatin1Char('0'))));

        const QByteArray a = readAll(dataA + QStringLiteral("/morvik.db"));
        writeFile(dataA + QStringLiteral("/morvik.db"), "pokvarjeno");
        // The last volume is still in the drive: the user is asked for the first.
        env->dialogs.clear();
        // One Ok more than the number of volumes is queued for the restore's prompts.
        for (int i = 0; i < volumes + 1; ++i)
            env->dialogs.answer(Button::Ok);
        runDialog(false, [&](TFRM015XArhiv *w) {
            QCOMPARE(w->ELokacija->text(), medium + QStringLiteral("/A121326"));
            QTest::mouseClick(w->BBIzvedi, Qt::LeftButton);
        });
        // The restore asks for volume 1 first, because the last volume is still in the drive, and
        // ends with the prompt for the last volume.
        QCOMPARE(env->dialogs.texts().first(), QStringLiteral("Vstavite disketo št. 1."));
        QCOMPARE(env->dialogs.texts().last(), QStringLiteral("Vstavite disketo št. %1. ").arg(volumes));
        QCOMPARE(FRM015XArhiv->result(), 1);
        QCOMPARE(readAll(dataA + QStringLiteral("/morvik.db")), a);

        // A second archive of the day on the medium does not overwrite the first.
        env->dialogs.clear();
        for (const QString &f : QDir(medium).entryList(QDir::Files))
            QFile::rename(medium + QLatin1Char('/') + f, drawer + QLatin1Char('/') + f);
        QFile::rename(drawer + QStringLiteral("/A121326.001"), medium + QStringLiteral("/A121326.001"));
        // With only volume 001 of the first archive on the medium, the removable-media lookup
        // still counts the base name as taken and answers the next name.
        QCOMPARE(TFRM015XArhiv::FreeArchiveName(medium + QStringLiteral("/"), QStringLiteral("A121326"), true), QStringLiteral("A121302"));
    }

    void archiveNames_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{} << "A121326";
        QTest::newRow("taken once") << QStringList{"A121326"} << "A121302";
        QTest::newRow("taken twice") << QStringList{"A121326", "A121302"} << "A121303";
        // Counters 02 to 99 are taken as well as the base name.
        QStringList many{"A121326"};
        for (int n = 2; n <= 99; ++n)
            many << QStringLiteral("A1213%1").arg(n, 2, 10, QLatin1Char('0'));
        // With all of them taken the counter reaches 100, so the expected name is one character
        // longer than the others.
        QTest::newRow("past 99") << many << "A1213100";
    }

    void archiveNames()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        // The base name for the fixed date must be A121326 before the free-name lookup is checked.
        QCOMPARE(TFRM015XArhiv::ArchiveName(QDate(2026, 12, 13)), QStringLiteral("A121326"));
        QDir().mkpath(archives);
        for (const QString &p : present)
            writeFile(archives + QLatin1Char('/') + p, "x");
        // The lookup is called with false here; the removable-media test calls it with true.
        QCOMPARE(TFRM015XArhiv::FreeArchiveName(archives + QStringLiteral("/"), QStringLiteral("A121326"), false), expected);
    }
};

KQZ_TEST_MAIN(TestPluvoWindows)
#include "tst_pluvowindows.moc"
