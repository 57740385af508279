#include "F022Napake.h"
#include "errors.h"
#include "testenv.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QPushButton>
#include <QScrollBar>

using namespace kqz;

namespace {

// What the scripted user saw when the list was shown.
struct Seen {
    bool shown = false;
    bool question = false;   // question panel visible
    bool closeOnly = false;  // close-only panel visible
    QString text;
    int firstVisibleLine = -1;
};

// Answers the next showing of the list: shows it for real, notes what is on screen, then
// answers with the named button, "close" (the window's close box) or "escape".
void answerList(test::TestEnvironment &env, const QString &how, Seen &seen)
{
    env.dialogs.onDialog([how, &seen](QDialog *d) {
        d->show();
        auto *list = static_cast<TFRM022Napake *>(d);
        seen.shown = true;
        seen.question = list->PVprasanje->isVisible();
        seen.closeOnly = list->POsnova->isVisible();
        seen.text = list->MNapake->toPlainText();
        seen.firstVisibleLine = list->MNapake->verticalScrollBar()->value();
        if (how == QLatin1String("close"))
            d->close();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(d, Qt::Key_Escape);
        else
            QTest::mouseClick(d->findChild<QPushButton *>(how), Qt::LeftButton);
        return d->result();
    });
}

} // namespace

class TestF022Napake : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        FRM022Napake = new TFRM022Napake();
    }

    void cleanup()
    {
        delete FRM022Napake;
        FRM022Napake = nullptr;
    }

    void design()
    {
        TFRM022Napake *f = FRM022Napake;
        QCOMPARE(f->windowTitle(), QStringLiteral("FRM022Napake - Pri izvajanju operacije je prišlo do naslednjih napak ..."));
        QCOMPARE(f->size(), QSize(583, 213));
        QCOMPARE(f->font().family(), QStringLiteral("Arial CE"));
        QCOMPARE(f->font().pointSize(), 8);
        QCOMPARE(f->findChild<QPushButton *>(QStringLiteral("BBNapake"))->text(), QStringLiteral("Zapri"));
        QCOMPARE(f->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("&Da"));
        QCOMPARE(f->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("&Ne"));
        QCOMPARE(f->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Ali, kljub opozorilom,  želite nadaljevati z izvajanjem  operacije?"));
        QVERIFY(f->findChild<QPlainTextEdit *>(QStringLiteral("MNapake"))->isReadOnly());
        QVERIFY(f->findChild<QWidget *>(QStringLiteral("POsnova")));
        QVERIFY(f->findChild<QWidget *>(QStringLiteral("PVprasanje")));
        // created in close-only mode and empty
        QCOMPARE(f->Nacin(), 0);
        QVERIFY(!f->PVprasanje->isVisibleTo(f));
        QVERIFY(f->POsnova->isVisibleTo(f));
        QVERIFY(!f->ImaNapake && !f->ImaOpozorila);
    }

    void linesAndMarks()
    {
        TFRM022Napake *f = FRM022Napake;
        f->DodajNapako(QString());
        f->DodajOpozorilo(QString());
        f->DodajVrstico(QString());
        QVERIFY(!f->ImaNapake);
        QVERIFY(!f->ImaOpozorila);
        QCOMPARE(f->Besedilo(), QString());

        f->DodajVrstico(QString(63, QLatin1Char('-')));
        QVERIFY(!f->ImaNapake && !f->ImaOpozorila);
        f->DodajOpozorilo(QStringLiteral("Vrednost polja Količina nabave je manjša od 1."));
        QVERIFY(!f->ImaNapake && f->ImaOpozorila);
        f->DodajNapako(QStringLiteral("Polje Znesek ne sme biti 0!"));
        QVERIFY(f->ImaNapake);
        QCOMPARE(f->Besedilo(),
                 QString(63, QLatin1Char('-')) + QStringLiteral("\nOPOZORILO: Vrednost polja Količina nabave je manjša od 1."
                                                                 "\nNAPAKA: Polje Znesek ne sme biti 0!"));
        // Lines added after the list was read follow the earlier ones.
        f->DodajVrstico(QStringLiteral("Zapis 2"));
        QVERIFY(f->Besedilo().endsWith(QStringLiteral("\nNAPAKA: Polje Znesek ne sme biti 0!\nZapis 2")));
        f->Pocisti();
        QVERIFY(!f->ImaNapake && !f->ImaOpozorila);
        QCOMPARE(f->Besedilo(), QString());
    }

    // A check run again replaces the lines of its last run, wherever they stand, and its marks
    // go with them; the save runs again the checks that ran since the list was last cleared or
    // shown, on the values it saves, and then forgets them.
    void aCheckRunAgainReplacesItsLines()
    {
        TFRM022Napake *f = FRM022Napake;
        double purchase = 15, sale = 0;
        const auto quantities = [&] {
            if (purchase < 1)
                f->DodajOpozorilo(QStringLiteral("Vrednost polja Količina nabave je manjša od 1."));
            if (sale < 1)
                f->DodajOpozorilo(QStringLiteral("Vrednost polja Količina prodaje je manjša od 1."));
        };
        f->DodajVrstico(QStringLiteral("uvod"));
        f->Preveri(QStringLiteral("Kolicini"), quantities);
        f->DodajNapako(QStringLiteral("Polje Vrsta ne sme biti prazno!"));
        QCOMPARE(f->Besedilo(), QStringLiteral("uvod\nOPOZORILO: Vrednost polja Količina prodaje je manjša od 1.\n"
                                               "NAPAKA: Polje Vrsta ne sme biti prazno!"));
        QVERIFY(f->ImaOpozorila && f->ImaNapake);

        sale = 15;
        f->PonoviPreverbe();
        QCOMPARE(f->Besedilo(), QStringLiteral("uvod\nNAPAKA: Polje Vrsta ne sme biti prazno!"));
        QVERIFY(!f->ImaOpozorila && f->ImaNapake);
        // forgotten once run for the save
        sale = 0;
        f->PonoviPreverbe();
        QVERIFY(!f->ImaOpozorila);

        // run again by its field's exit: its lines go where they are found now
        f->Preveri(QStringLiteral("Kolicini"), quantities);
        purchase = 0;
        f->Preveri(QStringLiteral("Kolicini"), quantities);
        QCOMPARE(f->Besedilo(), QStringLiteral("uvod\nNAPAKA: Polje Vrsta ne sme biti prazno!\n"
                                               "OPOZORILO: Vrednost polja Količina nabave je manjša od 1.\n"
                                               "OPOZORILO: Vrednost polja Količina prodaje je manjša od 1."));
        // a warning of another check keeps its mark
        f->DodajOpozorilo(QStringLiteral("Drugo."));
        purchase = sale = 5;
        f->PonoviPreverbe();
        QVERIFY(f->ImaOpozorila);
        QCOMPARE(f->Besedilo(), QStringLiteral("uvod\nNAPAKA: Polje Vrsta ne sme biti prazno!\nOPOZORILO: Drugo."));

        // cleared (as a showing clears): nothing runs again
        f->Preveri(QStringLiteral("Kolicini"), quantities);
        f->Pocisti();
        sale = 0;
        f->PonoviPreverbe();
        QVERIFY(!f->ImaOpozorila && !f->ImaNapake);
        QCOMPARE(f->Besedilo(), QString());
    }

    // A check that raises (a query that failed) is over: the lines that come after it are no
    // longer its own, so its next run does not take them away. Nested checks likewise.
    void aCheckThatRaisesOwnsNoLaterLine()
    {
        TFRM022Napake *f = FRM022Napake;
        f->Pocisti();
        bool fail = true;
        const auto check = [&] {
            f->DodajOpozorilo(QStringLiteral("Količina je manjša od 1."));
            if (fail)
                throw Error(QStringLiteral("no such table: vir41"));
        };
        QVERIFY_THROWS_EXCEPTION(Error, f->Preveri(QStringLiteral("Kolicini"), check));
        f->DodajNapako(QStringLiteral("Polje Vrsta ne sme biti prazno!"));
        QVERIFY_THROWS_EXCEPTION(Error, f->Preveri(QStringLiteral("Datum"), [&] {
            f->Preveri(QStringLiteral("Kolicini"), check);
        }));
        f->DodajVrstico(QStringLiteral("konec"));
        fail = false;
        f->Preveri(QStringLiteral("Kolicini"), check);
        f->Preveri(QStringLiteral("Datum"), [] {});
        QCOMPARE(f->Besedilo(), QStringLiteral("NAPAKA: Polje Vrsta ne sme biti prazno!\nkonec\n"
                                               "OPOZORILO: Količina je manjša od 1."));
        QVERIFY(f->ImaNapake && f->ImaOpozorila);
        f->Pocisti();
    }

    // A long message wraps at the window's width with its words whole, so nothing needs sideways
    // scrolling; copied, the list still gives one message a line.
    void longMessagesWrapAtTheWindowsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("as designed") << 583;
        QTest::newRow("narrowed") << 300;
        QTest::newRow("maximised") << 1200;
    }

    void longMessagesWrapAtTheWindowsWidth()
    {
        QFETCH(int, width);
        test::TestEnvironment env;
        // the pre-write check of the averaged incomes, as the VIRPOVP.DAT writer reports it
        const QString warning = QStringLiteral("OPOZORILO: Med podatki VIR.DAT - podatki vseh vrst dohodkov, razen vrste 5200  za "
                                               "rezidenta z davčno številko 34567895 ni vnešena vrsta dohodka 1101!");
        const QString dashes(63, QLatin1Char('-'));
        FRM022Napake->DodajOpozorilo(warning.mid(11));
        FRM022Napake->DodajVrstico(dashes);
        FRM022Napake->DodajNapako(QStringLiteral("Polje Znesek ne sme biti 0!"));

        int sideways = -1;
        int viewportWidth = 0;
        QStringList visual;      // the lines of the warning as they stand on the screen
        QList<qreal> widths;
        QString copied;
        env.dialogs.onDialog([&](QDialog *d) {
            d->resize(width, d->height());
            d->show();
            QCoreApplication::processEvents();
            QPlainTextEdit *m = FRM022Napake->MNapake;
            sideways = m->horizontalScrollBar()->maximum();
            viewportWidth = m->viewport()->width();
            const QTextBlock block = m->document()->firstBlock();
            const QTextLayout *layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                visual << block.text().mid(line.textStart(), line.textLength());
                widths << line.naturalTextWidth();
            }
            const QString shots = qEnvironmentVariable("KQZ_SCREENSHOTS");
            if (!shots.isEmpty())
                d->grab().save(shots + QStringLiteral("/seznam_napak_%1.png").arg(width));
            m->selectAll();
            m->copy();
            copied = QGuiApplication::clipboard()->text();
            return 2;
        });
        FRM022Napake->NastaviNacin(0);
        QCOMPARE(FRM022Napake->PrikaziNapake(), 2);

        QCOMPARE(sideways, 0);
        QCOMPARE(visual.join(QString()), warning);
        if (width < 1000)
            QVERIFY2(visual.size() > 1, qPrintable(visual.join(QLatin1Char('|'))));
        for (qsizetype i = 0; i < visual.size(); ++i) {
            QVERIFY2(widths.at(i) <= viewportWidth, qPrintable(visual.at(i)));
            // broken only after a blank: no word is cut in two
            if (i + 1 < visual.size())
                QVERIFY2(visual.at(i).endsWith(QLatin1Char(' ')), qPrintable(visual.join(QLatin1Char('|'))));
        }
        QVERIFY(std::any_of(visual.cbegin(), visual.cend(), [](const QString &l) { return l.contains(QStringLiteral("34567895")); }));
        QCOMPARE(copied, warning + QLatin1Char('\n') + dashes + QStringLiteral("\nNAPAKA: Polje Znesek ne sme biti 0!"));
    }

    void results_data()
    {
        QTest::addColumn<bool>("errors");
        QTest::addColumn<bool>("warnings");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("question");
        QTest::addColumn<int>("result");

        QTest::newRow("warnings, question, Da") << false << true << 1 << "BitBtn1" << true << 1;
        QTest::newRow("warnings, question, Ne") << false << true << 1 << "BitBtn2" << true << 2;
        QTest::newRow("warnings, question, closed") << false << true << 1 << "close" << true << 2;
        QTest::newRow("warnings, question, escape") << false << true << 1 << "escape" << true << 2;
        QTest::newRow("warnings, close-only, Zapri") << false << true << 0 << "BBNapake" << false << 2;
        QTest::newRow("errors, question asked for, Zapri") << true << false << 1 << "BBNapake" << false << 2;
        QTest::newRow("errors and warnings, Zapri") << true << true << 1 << "BBNapake" << false << 2;
        QTest::newRow("errors, closed") << true << false << 0 << "close" << false << 2;
    }

    void results()
    {
        QFETCH(bool, errors);
        QFETCH(bool, warnings);
        QFETCH(int, mode);
        QFETCH(QString, how);
        QFETCH(bool, question);
        QFETCH(int, result);

        test::TestEnvironment env;
        TFRM022Napake *f = FRM022Napake;
        QStringList expected;
        f->DodajVrstico(QStringLiteral("Zapis 1"));
        expected << QStringLiteral("Zapis 1");
        for (int i = 0; i < 40; ++i) { // more lines than fit, so the list must scroll to the top
            if (warnings) {
                f->DodajOpozorilo(QStringLiteral("opozorilo %1").arg(i));
                expected << QStringLiteral("OPOZORILO: opozorilo %1").arg(i);
            }
            if (errors) {
                f->DodajNapako(QStringLiteral("napaka %1").arg(i));
                expected << QStringLiteral("NAPAKA: napaka %1").arg(i);
            }
        }
        f->Besedilo(); // the lines into the memo, its cursor at their end
        f->MNapake->moveCursor(QTextCursor::End);
        f->NastaviNacin(mode);

        Seen seen;
        answerList(env, how, seen);
        QCOMPARE(f->PrikaziNapake(), result);
        QVERIFY(seen.shown);
        QCOMPARE(env.dialogs.unexpected, 0);
        QCOMPARE(seen.question, question);
        QCOMPARE(seen.closeOnly, !question);
        QCOMPARE(seen.text, expected.join(QLatin1Char('\n')));
        QCOMPARE(seen.firstVisibleLine, 0);
        // showing clears the list and both marks
        QVERIFY(!f->ImaNapake);
        QVERIFY(!f->ImaOpozorila);
        QCOMPARE(f->Besedilo(), QString());
        QVERIFY(f->isHidden());
    }

    void plainLinesAloneAreNeverShown()
    {
        test::TestEnvironment env;
        TFRM022Napake *f = FRM022Napake;
        QCOMPARE(f->PrikaziNapake(), 0); // empty list
        f->DodajVrstico(QString(63, QLatin1Char('-')));
        f->DodajVrstico(QStringLiteral("Izplačevalec 12345678"));
        f->NastaviNacin(1);
        QCOMPARE(f->PrikaziNapake(), 0);
        QCOMPARE(f->PrikaziNapake(), 0);
        QCOMPARE(env.dialogs.unexpected, 0); // no window was asked for
        QVERIFY(f->isHidden());
        // the lines stay for the next run, and come along when that run finds something
        f->DodajNapako(QStringLiteral("Davčna izpostava mora biti izbrana"));
        Seen seen;
        answerList(env, QStringLiteral("BBNapake"), seen);
        QCOMPARE(f->PrikaziNapake(), 2);
        QCOMPARE(seen.text, QString(63, QLatin1Char('-')) + QStringLiteral("\nIzplačevalec 12345678\nNAPAKA: Davčna izpostava mora biti izbrana"));
    }

    void closeOnlyModeStaysAfterAnErrorShow()
    {
        test::TestEnvironment env;
        TFRM022Napake *f = FRM022Napake;
        f->NastaviNacin(1);
        f->DodajNapako(QStringLiteral("Polje Znesek ne sme biti prazno!"));
        Seen first;
        answerList(env, QStringLiteral("BBNapake"), first);
        QCOMPARE(f->PrikaziNapake(), 2);
        QVERIFY(!first.question);
        QCOMPARE(f->Nacin(), 0);

        // warnings only, without asking for the question again: still close-only
        f->DodajOpozorilo(QStringLiteral("Vrednost polja Znesek presega vrednost 1.500.000 EUR"));
        Seen second;
        answerList(env, QStringLiteral("BBNapake"), second);
        QCOMPARE(f->PrikaziNapake(), 2);
        QVERIFY(!second.question);
        QVERIFY(second.closeOnly);

        // asked for again, the question comes back
        f->NastaviNacin(1);
        f->DodajOpozorilo(QStringLiteral("Vrednost polja Znesek presega vrednost 1.500.000 EUR"));
        Seen third;
        answerList(env, QStringLiteral("BitBtn1"), third);
        QCOMPARE(f->PrikaziNapake(), 1);
        QVERIFY(third.question);
        QVERIFY(!third.closeOnly);
        QCOMPARE(f->Nacin(), 1); // a warnings-only show leaves the mode as it was
        QCOMPARE(env.dialogs.unexpected, 0);
    }

    // The sequence the entry forms follow before a save.
    void checkBeforeSaving_data()
    {
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("shown");

        QTest::newRow("clean") << QStringList() << QStringList() << QString() << true << false;
        QTest::newRow("warning, go on") << QStringList() << QStringList{"w"} << "BitBtn1" << true << true;
        QTest::newRow("warning, stop") << QStringList() << QStringList{"w"} << "BitBtn2" << false << true;
        QTest::newRow("error") << QStringList{"e"} << QStringList{"w"} << "BBNapake" << false << true;
    }

    void checkBeforeSaving()
    {
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        QFETCH(bool, shown);

        test::TestEnvironment env;
        TFRM022Napake *f = FRM022Napake;
        for (const QString &e : errors)
            f->DodajNapako(e);
        for (const QString &w : warnings)
            f->DodajOpozorilo(w);
        Seen seen;
        if (!answer.isEmpty())
            answerList(env, answer, seen);

        bool save = true;
        if (f->ImaNapake) {
            f->NastaviNacin(0);
            f->PrikaziNapake();
            save = false;
        } else if (f->ImaOpozorila) {
            f->NastaviNacin(1);
            save = f->PrikaziNapake() != 2;
        }
        QCOMPARE(save, saved);
        QCOMPARE(seen.shown, shown);
        QCOMPARE(env.dialogs.unexpected, 0);
    }
};

KQZ_TEST_MAIN(TestF022Napake)
#include "tst_f022napake.moc"
