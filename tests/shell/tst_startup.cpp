/*
 * Checks the application's start-up and how it reports errors. `TAppl::ApplicationException` maps
 * database, conversion, edit-mask and plain errors to one message with a Slovene text and a box
 * kind. `guarded` stops exceptions at each handler's boundary. After `InitialiseModules`, Qt's
 * file, print and preview dialogs show Slovene texts and the start-up globals, help file and
 * registry value are in place. Each slot builds its own `test::TestEnvironment`, whose `dialogs`
 * recorder keeps the messages instead of showing them, so the slots read texts and kinds back from
 * it.
 */
#include "BeriReg.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "OAppl.h"
#include "paths.h"
#include "registry.h"
#include "testenv.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

using namespace kqz;

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the exception class as `kind`, its text, the text the user must see and the
    // `MessageKind` of the box as an int. The rewriting depends on both text and class: the
    // floating point text becomes the generic field message as a `DatabaseError` but passes
    // through unchanged as a plain `Error`.
    void handlerTexts_data()
    {
        QTest::addColumn<int>("kind"); // 0 database, 1 conversion, 2 edit mask, 3 plain
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("box");
        const int info = int(MessageKind::Information), err = int(MessageKind::Error);
        // A required field gives an Information box naming only the quoted field; the trailing
        // space is part of the expected text.
        QTest::newRow("required field") << 0 << "Field 'Sedez' must have a value" << "Polje Sedez ne sme biti prazno! " << info;
        // Everything after the closing quote of the field name, here the table, is dropped.
        QTest::newRow("required field with more text")
            << 0 << "Field 'P_Oseba' must have a value in table POsebe" << "Polje P_Oseba ne sme biti prazno! " << info;
        QTest::newRow("float") << 0 << "'abc' is not a valid floating point value for field 'Znesek'" << "Neustrezna vrednost polja! " << err;
        QTest::newRow("integer") << 0 << "'x' is not a valid integer value" << "Neustrezna vrednost polja! " << err;
        QTest::newRow("conversion") << 1 << "'12a' is not a valid integer value" << "Neustrezna vrednost polja! " << err;
        QTest::newRow("edit mask") << 2 << "Invalid input value" << "Neustrezna vrednost polja! " << err;
        QTest::newRow("record lock") << 0 << "Record locked by another user" << "Iste podatke že spreminja ali pregleduje nekdo drug." << err;
        // A text that starts like the required-field one but lacks its ending is shown word for
        // word.
        QTest::newRow("Field ' without the rest") << 0 << "Field 'X' is unknown" << "Field 'X' is unknown" << err;
        QTest::newRow("float text outside the database") << 3 << "'abc' is not a valid floating point value"
                                                         << "'abc' is not a valid floating point value" << err;
        QTest::newRow("any other") << 3 << "Napaka pri pisanju" << "Napaka pri pisanju" << err;
    }

    // `ApplicationException` is called directly with no sender, so only its own mapping decides
    // the text; exactly one message must be recorded.
    void handlerTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(int, box);
        test::TestEnvironment env;
        TAppl appl(nullptr);
        // Any `kind` outside 0 to 2 is raised as the plain `Error` class.
        switch (kind) {
        case 0:
            appl.ApplicationException(nullptr, DatabaseError(message));
            break;
        case 1:
            appl.ApplicationException(nullptr, ConversionError(message));
            break;
        case 2:
            appl.ApplicationException(nullptr, EditMaskError(message));
            break;
        default:
            appl.ApplicationException(nullptr, Error(message));
        }
        QCOMPARE(env.dialogs.messages.size(), 1);
        QCOMPARE(env.dialogs.messages[0].text, shown);
        QCOMPARE(int(env.dialogs.messages[0].kind), box);
    }

    // After `install()`, an exception caught by `guarded` ends as a Slovene message in the
    // recorder; `escapedExceptions` counts those that got past a guard, so it must not change
    // across the clicks.
    void everyHandlerRunsThroughTheGuard()
    {
        test::TestEnvironment env;
        TAppl appl(nullptr);
        appl.install();
        // Each handler catches at its own boundary: nothing unwinds through Qt's event code
        // (which is not written for it and leaks on the way).
        const int escaped = GuardedApplication::escapedExceptions();
        QPushButton b;
        connect(&b, &QPushButton::clicked, &b,
                [&b] { guarded(&b, [] { throw DatabaseError(QStringLiteral("Field 'Naziv' must have a value")); }); });
        QPushButton quiet;
        // `SilentAbort` is caught like the other exception yet shows nothing, so the recorder
        // holds one text only.
        connect(&quiet, &QPushButton::clicked, &quiet, [&quiet] { guarded(&quiet, [] { throw SilentAbort(); }); });
        b.show();
        quiet.show();
        QTest::mouseClick(&b, Qt::LeftButton);
        QTest::mouseClick(&quiet, Qt::LeftButton);
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("Polje Naziv ne sme biti prazno! ")});
        QCOMPARE(GuardedApplication::escapedExceptions(), escaped);
        // and code outside an event
        QVERIFY(!guarded(nullptr, [] { throw std::runtime_error("x"); }));
        // A `std::runtime_error`, not one of the kqz error classes, still ends as a second
        // message; `guarded` returns false because its body threw.
        QCOMPARE(env.dialogs.messages.size(), 2);
        // Resets the process-wide exception handler before `appl` goes out of scope.
        setExceptionHandler(nullptr);
    }

    // Qt's own dialogs speak Slovene: the file dialog's captions and its standard buttons.
    void qtDialogsSpeakSlovene()
    {
        test::TestEnvironment env;
        // The Slovene captions checked below appear only once `InitialiseModules` has run.
        InitialiseModules();
        // The title goes through `translate` with the `QFileDialog` context, so it is the
        // installed catalogue that yields the expected caption.
        QFileDialog d(nullptr, QCoreApplication::translate("QFileDialog", "Save As"));
        // Only Qt's own widget dialog has the `QDialogButtonBox` and the named labels looked up
        // below.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(d.windowTitle(), QStringLiteral("Shrani kot"));
        QStringList buttons;
        for (const QAbstractButton *b : d.findChild<QDialogButtonBox *>()->buttons())
            buttons << b->text();
        // Sorted so the check doesn't depend on the order in which the buttons are laid out.
        buttons.sort();
        QCOMPARE(buttons, QStringList({QStringLiteral("&Shrani"), QStringLiteral("Prekliči")}));
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Išči v:"));
        QCOMPARE(d.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text(), QStringLiteral("Ime &datoteke:"));
    }

    // The print and print preview dialogs show none of the English texts that the system's
    // catalogue leaves out.
    void printDialogsSpeakSlovene()
    {
        test::TestEnvironment env;
        InitialiseModules();
        const QStringList english{QStringLiteral("Write PDF file"),        QStringLiteral("Page Set:"),
                                  QStringLiteral("All Pages"),             QStringLiteral("Odd Pages"),
                                  QStringLiteral("Even Pages"),            QStringLiteral("Double Sided Printing"),
                                  QStringLiteral("Long side binding"),     QStringLiteral("Short side binding"),
                                  QStringLiteral("Off"),                   QStringLiteral("Pages"),
                                  QStringLiteral("Print"),                 QStringLiteral("Printer"),
                                  QStringLiteral("Copies"),                QStringLiteral("Options"),
                                  QStringLiteral("Cancel"),                QStringLiteral("Pages per sheet:"),
                                  QStringLiteral("Left to Right, Top to Bottom"), QStringLiteral("Print Preview")};
        // Gathers every user-visible string of `w` and its children: title, label and button texts
        // with tooltips, group titles, combo items, tab texts and action texts. Removing '&' makes
        // "&Print" equal "Print".
        auto texts = [](QWidget *w) {
            QStringList out{w->windowTitle()};
            for (const QLabel *l : w->findChildren<QLabel *>())
                out << l->text() << l->toolTip();
            for (const QAbstractButton *b : w->findChildren<QAbstractButton *>())
                out << b->text() << b->toolTip();
            for (const QGroupBox *g : w->findChildren<QGroupBox *>())
                out << g->title();
            for (const QComboBox *c : w->findChildren<QComboBox *>())
                for (int i = 0; i < c->count(); ++i)
                    out << c->itemText(i);
            for (const QTabWidget *t : w->findChildren<QTabWidget *>())
                for (int i = 0; i < t->count(); ++i)
                    out << t->tabText(i);
            for (const QAction *a : w->findChildren<QAction *>())
                out << a->text();
            for (QString &t : out)
                t.remove(QLatin1Char('&'));
            return out;
        };
        QPrinter printer;
        QPrintDialog print(&printer);
        print.show();
        QPrintPreviewDialog preview(&printer);
        preview.show();
        QStringList shown = texts(&print) + texts(&preview);
        print.hide();
        preview.hide();
        // These positive checks prove the catalogue was loaded, so an empty `found` cannot come
        // from dialogs lacking the widgets.
        QVERIFY(shown.contains(QStringLiteral("Zapiši datoteko PDF")));
        QVERIFY(shown.contains(QStringLiteral("Obojestransko tiskanje")));
        // Collecting every hit lets a failure list all untranslated texts at once.
        QStringList found;
        for (const QString &e : english)
            if (shown.contains(e))
                found << e;
        QCOMPARE(found, QStringList());
    }

    // After `InitialiseModules`, `BeriReg` and `Appl` exist, the help file lies in
    // `BeriReg->Help`, the registry holds `OsmiraURL`, and start-up showed no message.
    void startUpOrder()
    {
        test::TestEnvironment env;
        InitialiseModules();
        QVERIFY(BeriReg);
        QVERIFY(Appl);
        QCOMPARE(helpFile(), BeriReg->Help + QStringLiteral("/morvik.chm"));
        QVERIFY(Registry::instance().valueExists(QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Direktoriji"), QStringLiteral("OsmiraURL")));
        QVERIFY(env.dialogs.messages.isEmpty());
        // the handler is live: an escaped error reaches the user in Slovene
        guarded(nullptr, [] { throw DatabaseError(QStringLiteral("Record locked by another user")); });
        // `value(0)` yields an empty string when nothing was recorded, so a missing message fails
        // the comparison instead of indexing out of range.
        QCOMPARE(env.dialogs.texts().value(0), QStringLiteral("Iste podatke že spreminja ali pregleduje nekdo drug."));
    }
};

KQZ_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
