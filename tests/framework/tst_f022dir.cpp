/*
 * Tests the directory picker dialog TFRM022Dir and the free function IsOtherDataDir against a
 * throwaway directory tree. Before each test, init builds a temporary root holding a data
 * directory that becomes the settings' PATH, an ordinary directory with two subdirectories, and
 * symbolic links to both. It then creates the global BeriReg and FRM022Dir objects, which cleanup
 * deletes in reverse order. Dialog tests register a callback with the environment's dialog service
 * that drives the shown dialog with simulated keys and clicks and returns its result, so exec runs
 * without a user. Exceptions raised inside the dialog go to an installed handler and are collected
 * as message strings for the checks.
 */
#include "BeriReg.h"
#include "F022Dir.h"
#include "UKSplosno.h"
#include "errors.h"
#include "help.h"
#include "paths.h"
#include "testenv.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace kqz;

namespace {
// Exact text the choosing rows expect as the only message when a typed path names the database
// directory.
const QString kRefused = QStringLiteral("Izbran direktorij vsebuje osnovne podatke programa. Izberite novo lokacijo.");
// Appended in goingDownTheList, because an accepted choice ends with a separator.
const QString sep = QDir::separator();

// Every expected path goes through this, so comparisons match the spelling the dialog uses on the
// current platform.
QString native(const QString &p) { return QDir::toNativeSeparators(p); }
} // namespace

// A temporary home with a data directory (the settings' PATH), another directory beside it and
// symbolic links to both.
class TestF022Dir : public QObject {
    Q_OBJECT

    test::TestEnvironment *env = nullptr;
    QString data;    // the database directory
    QString other;   // an ordinary directory
    // Messages collected by the handler installed in init; emptied at each init so a row never
    // sees those of an earlier one.
    QStringList exceptions;

    // Replaces "{data}", "{other}" and "{root}" in a path of a test row.
    QString expand(QString p) const
    {
        // Placeholders are distinct, so the order of replacing does not matter; e.g.
        // "{root}//Podatki//" becomes the root plus "//Podatki//", and native separators keep the
        // doubling for the code under test to deal with.
        p.replace(QLatin1String("{data}"), data);
        p.replace(QLatin1String("{other}"), other);
        p.replace(QLatin1String("{root}"), env->root());
        return native(p);
    }

private slots:
    void init()
    {
        env = new test::TestEnvironment;
        // Rows spell these names out, e.g. "{root}/PODATKI" and "{other}/../Podatki", so they must
        // stay as they are.
        data = QDir(env->root()).absoluteFilePath(QStringLiteral("Podatki"));
        other = QDir(env->root()).absoluteFilePath(QStringLiteral("Izvoz"));
        // sub lets "{data}/sub/../." and "{data}/sub" resolve; a and b under other are the
        // subdirectories that showing expects to find listed as a, then b.
        QDir().mkpath(data + QStringLiteral("/sub"));
        QDir().mkpath(other + QStringLiteral("/b"));
        QDir().mkpath(other + QStringLiteral("/a"));
        // Several rows reach the directories only through these links, so creating them must
        // succeed.
        QVERIFY(QFile::link(data, env->root() + QStringLiteral("/link-to-data")));
        QVERIFY(QFile::link(other, env->root() + QStringLiteral("/link-to-other")));
        BeriReg = new TBeriReg(ProgramKey);
        // PATH holds the native spelling; isOtherDataDir overrides it for each row.
        BeriReg->PATH = native(data);
        FRM022Dir = new TFRM022Dir();
        exceptions.clear();
        // An Error reports its message(), any other std::exception its what() text as UTF-8, so
        // rows can compare exact strings.
        setExceptionHandler([this](QObject *, const std::exception &e) {
            const auto *err = dynamic_cast<const Error *>(&e);
            exceptions << (err ? err->message() : QString::fromUtf8(e.what()));
        });
    }

    void cleanup()
    {
        // Reset to an empty handler so the lambda capturing this test object is not kept beyond
        // the test.
        setExceptionHandler({});
        delete FRM022Dir;
        FRM022Dir = nullptr;
        delete BeriReg;
        BeriReg = nullptr;
        // Each pointer is nulled after delete so no dangling pointer remains between tests.
        delete env;
        env = nullptr;
    }

    void isOtherDataDir_data()
    {
        // setting is the PATH value, typed the path compared with it, other the expected result:
        // false for every spelling of the same directory, including links, dot segments, doubled
        // separators and a different letter case.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("other");

        QTest::newRow("the same") << "{data}" << "{data}" << false;
        QTest::newRow("trailing separator") << "{data}" << "{data}/" << false;
        QTest::newRow("doubled separators") << "{data}" << "{root}//Podatki//" << false;
        QTest::newRow("dot and dot-dot") << "{data}" << "{data}/sub/../." << false;
        QTest::newRow("symbolic link") << "{data}" << "{root}/link-to-data" << false;
        QTest::newRow("symbolic link, trailing separator") << "{data}" << "{root}/link-to-data/" << false;
        QTest::newRow("other case") << "{data}" << "{root}/PODATKI" << false;
        QTest::newRow("setting with trailing separator") << "{data}/" << "{data}" << false;
        QTest::newRow("setting through a link") << "{root}/link-to-data" << "{data}" << false;
        // The true rows are nesting in either direction, another directory, a link elsewhere, a
        // missing path, and a name that only shares a prefix, e.g. data + "2", which a plain
        // prefix test would wrongly match.
        QTest::newRow("below it") << "{data}" << "{data}/sub" << true;
        QTest::newRow("above it") << "{data}" << "{root}" << true;
        QTest::newRow("another") << "{data}" << "{other}" << true;
        QTest::newRow("a link elsewhere") << "{data}" << "{root}/link-to-other" << true;
        QTest::newRow("missing directory") << "{data}" << "{root}/nothing" << true;
        QTest::newRow("name sharing the start") << "{data}" << "{data}2" << true;
    }

    void isOtherDataDir()
    {
        QFETCH(QString, setting);
        QFETCH(QString, typed);
        QFETCH(bool, other);
        BeriReg->PATH = expand(setting);
        // Both sides go through expand, so rows can put the link or the trailing separator on
        // either side.
        QCOMPARE(IsOtherDataDir(expand(typed)), other);
    }

    void design()
    {
        TFRM022Dir *f = FRM022Dir;
        // Checks the form as built, before it is shown; the title and the left edge of 4 change
        // once it is shown, as showing checks.
        QCOMPARE(f->windowTitle(), QStringLiteral("FRM022Dir - Izbira direktorija"));
        QCOMPARE(f->findChild<QPushButton *>(QStringLiteral("BIzberi"))->text(), QStringLiteral("Izberi"));
        QCOMPARE(f->findChild<QPushButton *>(QStringLiteral("BPreklici"))->text(), QStringLiteral("Prekliči"));
        QCOMPARE(f->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->text(), QStringLiteral("NOV"));
        // QVERIFY2 reports the name of any widget that is absent.
        for (const char *name : {"LDir", "DCBDir", "DLBDir", "EDir", "Edit1"})
            QVERIFY2(f->findChild<QWidget *>(QLatin1String(name)), name);
        QCOMPARE(f->LeftEdge(), 4);
    }

    // Showing starts in the directory of the preset path, or at the root when it has none.
    void showing_data()
    {
        // preset is put into EDir before showing; start is the directory the dialog is expected to
        // open in.
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("start");

        QTest::newRow("file in a directory") << "{other}/VIR.DAT" << "{other}";
        QTest::newRow("directory with separator") << "{other}/" << "{other}";
        // Missing, relative and empty presets all fall back to the filesystem root.
        QTest::newRow("missing directory") << "{root}/nothing/VIR.DAT" << QDir::rootPath();
        QTest::newRow("relative") << "VIR.DAT" << QDir::rootPath();
        QTest::newRow("empty") << "" << QDir::rootPath();
    }

    void showing()
    {
        QFETCH(QString, preset);
        QFETCH(QString, start);
        TFRM022Dir *f = FRM022Dir;
        f->EDir->setText(expand(preset));
        // The callback only shows the dialog and returns its current result, so exec returns at
        // once and the state after showing can be inspected.
        env->dialogs.onDialog([](QDialog *d) {
            d->show();
            return d->result();
        });
        DialogService::current().exec(f);
        // cleanPath drops the trailing separator of "{other}/", so Directory() is expected without
        // one.
        QCOMPARE(f->Directory(), native(QDir::cleanPath(expand(start))));
        QCOMPARE(f->EDir->text(), f->Directory());
        QCOMPARE(f->LDir->text(), QStringLiteral("Izberite direktorij:"));
        QCOMPARE(f->windowTitle(), QStringLiteral("Izbira direktorija"));
        // Showing moves the left edge from 4 to 76; the label and the list sit at that edge while
        // EDir stays at 4.
        QCOMPARE(f->LeftEdge(), 76);
        // Widget positions are only current once the layout has been activated.
        f->layout()->activate();
        QCOMPARE(f->LDir->x(), 76);
        QCOMPARE(f->DLBDir->x(), 76);
        QCOMPARE(f->EDir->x(), 4);
        // The drive combo's data is the root path, e.g. "/" on Unix.
        QCOMPARE(f->DCBDir->currentData().toString(), QDir::rootPath());
        // the list holds the way down and the subdirectories
        QStringList items;
        for (int i = 0; i < f->DLBDir->count(); ++i)
            items << f->DLBDir->item(i)->text().trimmed();
        // At the root the listing depends on the machine, so only for other is the tail checked:
        // its own name last on the way down, then its subdirectories a and b.
        if (start != QDir::rootPath())
            QCOMPARE(items.mid(items.size() - 3), (QStringList{QStringLiteral("Izvoz"), QStringLiteral("a"), QStringLiteral("b")}));
        // done(2) closes the dialog with 2, the same result choosing gets from Preklici; after
        // closing the left edge is back at 4.
        f->done(2);
        QCOMPARE(f->LeftEdge(), 4);
    }

    void goingDownTheList()
    {
        TFRM022Dir *f = FRM022Dir;
        // A file inside other, so the list starts in other.
        f->EDir->setText(native(other + QStringLiteral("/VIR.DAT")));
        QString down, up;
        env->dialogs.onDialog([&](QDialog *d) {
            d->show();
            // opens a directory of the list with Enter
            auto open = [&](const QString &dir) {
                for (int i = 0; i < f->DLBDir->count(); ++i)
                    if (f->DLBDir->item(i)->data(Qt::UserRole).toString() == dir) {
                        f->DLBDir->setCurrentRow(i);
                        QTest::keyClick(f->DLBDir, Qt::Key_Return);
                        return true;
                    }
                return false;
            };
            if (!open(other + QStringLiteral("/b")))
                return -1;
            // EDir follows each directory opened from the list, without a trailing separator.
            down = f->EDir->text();
            // and back up through the way down
            if (!open(other))
                return -1;
            up = f->EDir->text();
            QTest::mouseClick(f->BIzberi, Qt::LeftButton);
            return d->result();
        });
        QCOMPARE(DialogService::current().exec(f), 1);
        QCOMPARE(down, native(other + QStringLiteral("/b")));
        QCOMPARE(up, native(other));
        // Izberi adds a trailing separator to the accepted path, e.g. other + "/".
        QCOMPARE(f->EDir->text(), native(other) + sep);
    }

    // "Izberi" with a typed path: the database directory is refused in every spelling and the
    // dialog stays open; anything else closes it with 1 and a trailing separator.
    void choosing_data()
    {
        // result is the expected EDir text after acceptance, always ending in a separator; a link
        // path is kept as typed, not resolved.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result");

        QTest::newRow("data directory") << "{data}" << false << "";
        QTest::newRow("data directory, trailing separator") << "{data}/" << false << "";
        QTest::newRow("data directory through a link") << "{root}/link-to-data" << false << "";
        QTest::newRow("link, trailing separator") << "{root}/link-to-data/" << false << "";
        // Reaches data by going up from other, and must be refused like a direct spelling.
        QTest::newRow("data directory by dot-dot") << "{other}/../Podatki" << false << "";
        QTest::newRow("another directory") << "{other}" << true << "{other}/";
        QTest::newRow("with its separator") << "{other}/" << true << "{other}/";
        // A subdirectory of data is accepted: only the directory itself is refused.
        QTest::newRow("below the data directory") << "{data}/sub" << true << "{data}/sub/";
        QTest::newRow("link elsewhere") << "{root}/link-to-other" << true << "{root}/link-to-other/";
    }

    void choosing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, result);
        TFRM022Dir *f = FRM022Dir;
        f->EDir->setText(native(other + QStringLiteral("/VIR.DAT")));
        bool stayedOpen = false;
        env->dialogs.onDialog([&](QDialog *d) {
            d->show();
            f->EDir->clear();
            // keyClicks types each character into the edit, as a user would, instead of setting
            // the text.
            QTest::keyClicks(f->EDir, expand(typed));
            QTest::mouseClick(f->BIzberi, Qt::LeftButton);
            // A dialog still visible after Izberi means the choice was refused; Preklici then
            // closes it so exec returns.
            if (d->isVisible()) {
                stayedOpen = true;
                QTest::mouseClick(f->BPreklici, Qt::LeftButton);
            }
            return d->result();
        });
        const int r = DialogService::current().exec(f);
        if (accepted) {
            QCOMPARE(r, 1);
            QVERIFY(!stayedOpen);
            QCOMPARE(f->EDir->text(), expand(result));
            QVERIFY(env->dialogs.messages.isEmpty());
        } else {
            QCOMPARE(r, 2);
            QVERIFY(stayedOpen);
            // The refusal is shown once, and as the only message.
            QCOMPARE(env->dialogs.texts(), QStringList{kRefused});
        }
        // A refusal is reported as a message, never as an exception.
        QVERIFY(exceptions.isEmpty());
    }

    void newDirectory_data()
    {
        // created means a new directory appears under other; raises means an exception message is
        // expected.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("raises");
        QTest::addColumn<bool>("fileInTheWay"); // a file of that name is there

        QTest::newRow("new") << "Dostava 2013" << true << false << false;
        QTest::newRow("existing") << "a" << false << false << false;
        QTest::newRow("empty") << "" << false << false << false;
        // Names that leave other, contain a separator of either kind, are absolute or run to 300
        // characters must raise rather than create anything.
        QTest::newRow("parent") << ".." << false << true << false;
        QTest::newRow("up and out") << "../ven" << false << true << false;
        QTest::newRow("path") << "x/y" << false << true << false;
        QTest::newRow("backslash") << "x\\y" << false << true << false;
        QTest::newRow("absolute") << "{root}/absolutno" << false << true << false;
        QTest::newRow("cannot be made") << QString(300, QLatin1Char('d')) << false << true << false;
        QTest::newRow("a file of that name") << "VIR.DAT" << false << true << true;
    }

    void newDirectory()
    {
        QFETCH(QString, name);
        QFETCH(bool, created);
        QFETCH(bool, raises);
        QFETCH(bool, fileInTheWay);
        TFRM022Dir *f = FRM022Dir;
        // Opening it for writing creates an empty file, but only when the row asks; the scope
        // guard removes it even when a check fails early.
        QFile inTheWay(other + QLatin1Char('/') + name);
        if (fileInTheWay)
            QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        const auto removeFile = qScopeGuard([&] {
            if (fileInTheWay)
                inTheWay.remove();
        });
        // Only the absolute row needs expanding; other names are used as written, so "x\\y" keeps
        // its backslash.
        const QString typed = name.contains(QLatin1String("{root}")) ? expand(name) : name;
        const QStringList before = QDir(other).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Compared afterwards to show that names like "../ven" created nothing beside other.
        const QStringList rootBefore = QDir(env->root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        f->EDir->setText(native(other + QStringLiteral("/VIR.DAT")));
        env->dialogs.onDialog([&](QDialog *d) {
            d->show();
            f->Edit1->setText(typed);
            QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
            return d->result();
        });
        DialogService::current().exec(f);
        const QStringList after = QDir(other).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(QDir(env->root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), rootBefore);
        if (created) {
            // A created directory is expected as one more entry, e.g. a, b, then "Dostava 2013".
            QCOMPARE(after, QStringList(before) << typed);
            // On success Edit1 is emptied and the list shows the new entry.
            QVERIFY(f->Edit1->text().isEmpty());
            QVERIFY(!f->DLBDir->findItems(typed, Qt::MatchEndsWith).isEmpty());
        } else {
            QCOMPARE(after, before);
        }
        if (fileInTheWay) {
            // The expected message quotes the native path of the clashing file.
            QCOMPARE(exceptions, QStringList{QStringLiteral("Datoteka ") + native(other + QLatin1Char('/') + typed)
                                             + QStringLiteral(" že obstaja. Direktorija s tem imenom ni mogoče skreirati!")});
            QCOMPARE(f->Edit1->text(), typed);
        } else if (raises) {
            QCOMPARE(exceptions, QStringList{QStringLiteral("Direktorija ") + native(other + QLatin1Char('/') + typed)
                                             + QStringLiteral("ni mogoče skreirati!")});
            QCOMPARE(f->Edit1->text(), typed); // left for the user to correct
        } else {
            QVERIFY(exceptions.isEmpty());
            // For an existing name such as "a", Edit1 is cleared as on success.
            QVERIFY(f->Edit1->text().isEmpty() || name.isEmpty());
        }
        // No outcome moves the dialog out of other.
        QCOMPARE(f->Directory(), native(other));
    }

    void f1OpensItsHelpTopic()
    {
        // Builds a help tree with the topic page on disk; the topic uses backslashes, yet the
        // opener is expected to get the local file URL of that page.
        const QString help = env->root() + QStringLiteral("/help");
        QDir().mkpath(help + QStringLiteral("/Podatki dohodnine"));
        QFile page(help + QStringLiteral("/Podatki dohodnine/Dostava podatkov na ULMO.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        // The .chm file itself is never created; only the page beside it is.
        setHelpFile(help + QStringLiteral("/morvik.chm"));
        QList<QUrl> opened;
        // Records each URL it is given and reports success, so the check can see what was
        // requested.
        setUrlOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        TFRM022Dir *f = FRM022Dir;
        f->HelpTopic = QStringLiteral("Podatki dohodnine\\Dostava podatkov na ULMO.htm");
        env->dialogs.onDialog([&](QDialog *d) {
            d->show();
            d->activateWindow();
            // F1 goes to the focused window, so the callback gives up with -1 if the dialog never
            // becomes active.
            if (!QTest::qWaitForWindowActive(d))
                return -1;
            QTest::keyClick(f->EDir, Qt::Key_F1);
            return d->result();
        });
        DialogService::current().exec(f);
        // Both globals are reset before the comparison, so a failing check leaves no opener or
        // help file behind.
        setUrlOpener({});
        setHelpFile(QString());
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(page.fileName())});
    }
};

// Supplies main for this test class; the moc include provides the metadata that Q_OBJECT needs for
// a class declared in a .cpp file.
KQZ_TEST_MAIN(TestF022Dir)
#include "tst_f022dir.moc"
