/*
 * Drives the entry-window base TFRM000Dxxx through the Register fixture, which supplies a detail
 * window, a list window and a data module with three Oseba rows. Each test queues callbacks with
 * test::onModal, one per modal showing and taken in order, then calls ShowRecord or
 * ShowRecordNoIdent. The callback inspects and clicks the window while it is up, and answers to
 * questions are queued on f.env.dialogs beforehand. Results are read afterwards from the dialog
 * log, f.errors, the row count and the window's Operation and RecordIdent. TFRMAmountD adds its
 * own check before the base's save, to show how a derived window's save and the hand-over from
 * edits interact.
 */
#include "BeriReg.h"
#include "F000Dxxx.h"
#include "F000Sxxx.h"
#include "Kqzlibdb.h"
#include "database.h"
#include "dbwidgets.h"
#include "errors.h"
#include "guard.h"
#include "help.h"
#include "paths.h"
#include "registry.h"
#include "testenv.h"
#include "testwindows.h"

#include <QClipboard>
#include <QDir>
#include <QVBoxLayout>
#include <cmath>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

using namespace kqz;

namespace {

// Expected text of the question asked before changes are discarded: on closing, on Nov, and on
// Zbriši of an unsaved record.
const QString kCancelEntry = QStringLiteral("Ali želite preklicati vnešene podatke? ");
// Expected text of the question asked before a saved record is deleted.
const QString kConfirmDelete = QStringLiteral("Želite zbrisati zapis oziroma podatke? ");

using Fixture = test::Register;

// Connection to the fixture's MORVIK database, for plain SQL beside the data sets.
QSqlDatabase database() { return openConnection(QStringLiteral("MORVIK")); }
QWidget *focused() { return QApplication::focusWidget(); }
void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

// An entry window on an amount whose own check (nine integer digits) runs before the base's save.
class TFRMAmountD : public TFRM000Dxxx {
public:
    // Binds the table first so both edits can bind to its Znesek and Opis fields; both sit in
    // POsnova under a vertical layout.
    explicit TFRMAmountD(DataSet &table)
    {
        SetDSData(&table);
        EZnesek = new DBEdit(POsnova);
        EZnesek->setObjectName(QStringLiteral("EZnesek"));
        EZnesek->bind(&table, QStringLiteral("Znesek"));
        EOpis = new DBEdit(POsnova);
        EOpis->bind(&table, QStringLiteral("Opis"));
        auto *l = new QVBoxLayout(POsnova);
        l->addWidget(EZnesek);
        l->addWidget(EOpis);
    }
    // Records each amount it is asked to save; 1e9 and above (ten integer digits) aborts silently
    // before the base saves, so the table stays in Edit. For example, 2000000000 is recorded and
    // refused, while 999.5 is recorded and saved.
    void AShraniExecute() override
    {
        const double v = DSData()->fieldByName(QStringLiteral("Znesek")).asFloat();
        checked << v;
        if (std::fabs(v) >= 1e9)
            throw SilentAbort();
        TFRM000Dxxx::AShraniExecute();
    }
    DBEdit *EZnesek = nullptr;
    DBEdit *EOpis = nullptr;
    // Every amount that reached the override, in order; it stays empty when a save never got past
    // the hand-over from the edits.
    QList<double> checked;
};

} // namespace

class TestF000Dxxx : public QObject {
    Q_OBJECT

private slots:
    // A new record: focus on the first empty field, "Shrani" off until a field changed, the
    // save allocates the key and keeps the window on the saved row.
    void newRecordAndSave()
    {
        Fixture f;
        auto *d = f.detail.get();
        QString status;
        bool insert = false, shraniAtStart = true, shraniAfterTyping = false, novUntouched = true, zbrisiUntouched = true;
        QWidget *firstFocus = nullptr;
        // The callback runs while the window is shown for a new record. Nov and Zbriši are off for
        // the unsaved row, Shrani stays off until ENaziv is left with a change, and the status
        // stays "Nov" after the save.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            status = d->PStatusStanje->text();
            insert = f.data->TOseba.state() == DataSetState::Insert;
            shraniAtStart = d->AShrani->isEnabled();
            novUntouched = d->ANov->isEnabled();
            zbrisiUntouched = d->AZbrisi->isEnabled();
            firstFocus = focused();
            f.typeAndLeave(d->ENaziv, QStringLiteral("Eva"));
            shraniAfterTyping = d->AShrani->isEnabled();
            f.typeAndLeave(d->ESedez, QStringLiteral("Ljubljana"));
            click(d->BBShrani);
            QCOMPARE(d->PStatusStanje->text(), QStringLiteral("Nov"));
            QVERIFY(!d->AShrani->isEnabled());
            click(d->BBZapri);
        });
        // Operation 0 with ident 0 is a new record; with the fixture's three rows the allocator
        // gives key 4, which RecordIdent keeps, and Operation is still 0 afterwards.
        QCOMPARE(d->ShowRecordNoIdent(true, 0), 2);
        QCOMPARE(status, QStringLiteral("Nov"));
        QVERIFY(insert);
        QCOMPARE(firstFocus, static_cast<QWidget *>(d->ENaziv));
        QVERIFY(!shraniAtStart);
        QVERIFY(!novUntouched && !zbrisiUntouched);
        QVERIFY(shraniAfterTyping);
        QCOMPARE(f.rows(), 4);
        QCOMPARE(f.name(4), QVariant(QStringLiteral("Eva")));
        QCOMPARE(d->RecordIdent, 4.0);
        QCOMPARE(d->Operation, 0);
        QVERIFY(f.env.dialogs.messages.isEmpty());
        QVERIFY(f.errors.isEmpty());
    }

    // With "Nov zapis ob potrditvi" the window is ready for the next new record at once.
    void newRecordAfterSave()
    {
        Fixture f;
        auto *d = f.detail.get();
        // Turning ANovObShrani on is also stored under the form's Oblika key, which is read back
        // after the showing.
        d->ANovObShrani->setChecked(true);
        QString nameAfterSave;
        bool insertAfterSave = false;
        test::onModal(f.env.dialogs, [&](QDialog *) {
            f.typeAndLeave(d->ENaziv, QStringLiteral("Eva"));
            f.typeAndLeave(d->ESedez, QStringLiteral("Koper"));
            QVERIFY(test::activate(d));
            // Ctrl+S needs the window active; after the save ENaziv is empty again, the table is
            // in Insert and Shrani is off.
            QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
            nameAfterSave = d->ENaziv->text();
            insertAfterSave = f.data->TOseba.state() == DataSetState::Insert && !d->AShrani->isEnabled();
            QCOMPARE(focused(), static_cast<QWidget *>(d->ENaziv));
            click(d->BBZapri);
        });
        d->ShowRecordNoIdent(true, 0);
        QCOMPARE(f.rows(), 4);
        QCOMPARE(nameAfterSave, QString());
        QVERIFY(insertAfterSave);
        QCOMPARE(d->RecordIdent, 4.0);
        QCOMPARE(Registry::instance().readBool(ProgramKey + QStringLiteral("\\Oblika\\FRMTestD"), QStringLiteral("NovObShrani")),
                 std::optional<bool>(true));
        QVERIFY(f.env.dialogs.messages.isEmpty());
    }

    // An empty required field is named and nothing is posted.
    void requiredFieldEmpty()
    {
        Fixture f;
        auto *d = f.detail.get();
        // Only ENaziv is filled, so the save stops at the required field labelled Naslov with an
        // Information message. Shrani stays on and the row stays in Insert until the close
        // question discards it.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            f.typeAndLeave(d->ENaziv, QStringLiteral("Eva"));
            click(d->BBShrani);
            QVERIFY(d->AShrani->isEnabled());
            QCOMPARE(f.data->TOseba.state(), DataSetState::Insert);
            f.env.dialogs.answer(Button::Yes); // the close question: discard
            click(d->BBZapri);
        });
        d->ShowRecordNoIdent(true, 0);
        QCOMPARE(f.env.dialogs.texts(), (QStringList{QStringLiteral("Polje Naslov ne sme biti prazno! "), kCancelEntry}));
        QCOMPARE(f.env.dialogs.messages.first().kind, MessageKind::Information);
        QCOMPARE(f.rows(), 3);
        QVERIFY(f.errors.isEmpty());
    }

    // Closing with changes asks; "&Ne" keeps the window open on "Shrani", "&Da" discards.
    void closeQuestion()
    {
        Fixture f;
        auto *d = f.detail.get();
        bool openAfterNo = false;
        QWidget *focusAfterNo = nullptr;
        QString status;
        // Opening an existing row puts focus on Zapri, and one typed letter is enough to raise the
        // close question. No keeps the window open and moves focus to Shrani; Yes discards, so row
        // 2 keeps its name and the table returns to Browse.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            status = d->PStatusStanje->text();
            QCOMPARE(focused(), static_cast<QWidget *>(d->BBZapri));
            QCOMPARE(d->ENaziv->text(), QStringLiteral("Čebela"));
            d->ENaziv->setFocus();
            QTest::keyClicks(d->ENaziv, QStringLiteral("x"));
            f.env.dialogs.answer(Button::No);
            click(d->BBZapri);
            openAfterNo = d->isVisible();
            focusAfterNo = focused();
            f.env.dialogs.answer(Button::Yes);
            click(d->BBZapri);
        });
        QCOMPARE(d->ShowRecord(true, 1, 2), 2);
        QCOMPARE(status, QStringLiteral("Odpri"));
        QVERIFY(openAfterNo);
        QCOMPARE(focusAfterNo, static_cast<QWidget *>(d->BBShrani));
        QCOMPARE(f.env.dialogs.texts(), (QStringList{kCancelEntry, kCancelEntry}));
        QCOMPARE(f.name(2), QVariant(QStringLiteral("Čebela")));
        QCOMPARE(f.data->TOseba.state(), DataSetState::Browse);

        // without a change the window closes without a question
        f.env.dialogs.clear();
        test::onModal(f.env.dialogs, [&](QDialog *) { click(d->BBZapri); });
        QCOMPARE(d->ShowRecord(true, 1, 2), 2);
        QVERIFY(f.env.dialogs.messages.isEmpty());
    }

    // An ident that no row has, shown modally or not: the window's own guard reports it (never
    // Qt's event code) and the window stays disabled; the next showing works.
    void missingRecord_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("not modal") << false;
    }

    // Ident 99 matches no row. The error goes through the window's guard into f.errors instead of
    // escaping, and ENaziv and Zapri are left disabled. The modal call still returns 2; the
    // non-modal one returns 0 and leaves the window visible.
    void missingRecord()
    {
        QFETCH(bool, modal);
        Fixture f;
        auto *d = f.detail.get();
        bool enabledNazivAfterFailure = true, enabledZapri = true;
        const int escaped = GuardedApplication::escapedExceptions();
        if (modal) {
            test::onModal(f.env.dialogs, [&](QDialog *) {
                enabledNazivAfterFailure = d->ENaziv->isEnabled();
                enabledZapri = d->BBZapri->isEnabled();
                d->reject(); // the window's own close box
            });
            QCOMPARE(d->ShowRecord(true, 1, 99), 2);
        } else {
            QCOMPARE(d->ShowRecord(false, 1, 99), 0);
            QVERIFY(d->isVisible());
            enabledNazivAfterFailure = d->ENaziv->isEnabled();
            enabledZapri = d->BBZapri->isEnabled();
            d->reject();
        }
        QCOMPARE(GuardedApplication::escapedExceptions(), escaped);
        QCOMPARE(f.errors, QStringList{QStringLiteral("EF000Dxxx: Ni ustreznega zapisa")});
        QVERIFY(!enabledNazivAfterFailure);
        QVERIFY(!enabledZapri);

        // The next showing on ident 3 enables the controls again and shows Dan, with no second
        // error.
        QString name;
        test::onModal(f.env.dialogs, [&](QDialog *) {
            name = d->ENaziv->text();
            QVERIFY(d->ENaziv->isEnabled());
            click(d->BBZapri);
        });
        QCOMPARE(d->ShowRecord(true, 1, 3), 2);
        QCOMPARE(name, QStringLiteral("Dan"));
        QCOMPARE(f.errors.size(), 1);
    }

    // Opened to delete: the question follows the showing; Yes deletes and starts a new record,
    // No keeps the row with the window opened to edit.
    void deleteOnOpening_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void deleteOnOpening()
    {
        QFETCH(bool, yes);
        Fixture f;
        f.wire();
        auto *d = f.detail.get();
        QString statusAsked, statusAfter;
        bool visibleAsked = false;
        // duringAsk runs while the delete question is showing, catching the window's visibility
        // and status at that moment.
        f.env.dialogs.duringAsk = [&](const Message &) {
            visibleAsked = d->isVisible();
            statusAsked = d->PStatusStanje->text();
        };
        f.env.dialogs.answer(yes ? Button::Yes : Button::No);
        test::onModal(f.env.dialogs, [&](QDialog *) {
            // The question comes only after the window is shown, so the callback waits for it
            // before reading the status.
            QTRY_VERIFY(!f.env.dialogs.messages.isEmpty());
            statusAfter = d->PStatusStanje->text();
            click(d->BBZapri);
        });
        // Operation 2 opens row 2 to delete. Yes leaves two rows, starts a new record (Operation
        // 0, "Nov") and marks the list changed; No keeps three rows, with Operation 1 and "Odpri".
        d->ShowRecord(true, 2, 2);
        QVERIFY(visibleAsked); // asked once the window is there, so a derived guard applies
        QCOMPARE(statusAsked, QStringLiteral("Briši"));
        QCOMPARE(f.env.dialogs.texts(), QStringList{kConfirmDelete});
        QCOMPARE(f.rows(), yes ? 2 : 3);
        QCOMPARE(statusAfter, yes ? QStringLiteral("Nov") : QStringLiteral("Odpri"));
        QCOMPARE(d->Operation, yes ? 0 : 1);
        QCOMPARE(f.list->ExternalChange, yes);
        QCOMPARE(f.env.dialogs.unexpected, 0);
        QVERIFY(f.errors.isEmpty());
    }

    // A delete the database refuses is reported; a guard's silent abort stays silent. The list
    // is told in both cases.
    void failedDelete_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("refused by the database") << false;
        QTest::newRow("silent abort of a guard") << true;
    }

    void failedDelete()
    {
        QFETCH(bool, silent);
        Fixture f;
        f.wire();
        auto *d = f.detail.get();
        // Two ways to fail the delete: a BeforeDelete handler that throws SilentAbort, or a
        // database trigger that aborts with its own text, which then appears in the reported
        // error.
        if (silent)
            f.data->TOseba.BeforeDelete = [](DataSet &) { throw SilentAbort(); };
        else
            execSql(database(), QStringLiteral("CREATE TRIGGER Oseba_keep BEFORE DELETE ON Oseba BEGIN "
                                           "SELECT RAISE(ABORT, 'Zapisa ni mogoče zbrisati'); END"));
        QString status;
        test::onModal(f.env.dialogs, [&](QDialog *) {
            f.env.dialogs.answer(Button::Yes);
            QTest::mouseClick(d->BBZbrisi, Qt::LeftButton);
            status = d->PStatusStanje->text();
            click(d->BBZapri);
        });
        // Either way the row stays, the status is "Odpri" and the list's ExternalChange is set;
        // only the trigger's refusal adds an error.
        d->ShowRecord(true, 1, 1);
        QCOMPARE(f.env.dialogs.texts(), QStringList{kConfirmDelete});
        QCOMPARE(f.rows(), 3);
        QCOMPARE(f.errors.size(), silent ? 0 : 1);
        if (!silent)
            QVERIFY2(f.errors.first().contains(QStringLiteral("Zapisa ni mogoče zbrisati")), qPrintable(f.errors.first()));
        QVERIFY(f.list->ExternalChange);
        QCOMPARE(status, QStringLiteral("Odpri"));
    }

    // "Zbriši" on a new record that was not saved starts a fresh one without a question.
    void deleteOfANewRecord()
    {
        Fixture f;
        auto *d = f.detail.get();
        // On an unsaved record Zbriši asks only the discard question, then empties ENaziv and
        // stays in Insert; no row is added.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            f.typeAndLeave(d->ENaziv, QStringLiteral("Eva"));
            f.env.dialogs.answer(Button::Yes); // "discard what was typed?"
            QTest::mouseClick(d->BBZbrisi, Qt::LeftButton);
            QCOMPARE(d->ENaziv->text(), QString());
            QCOMPARE(f.data->TOseba.state(), DataSetState::Insert);
            click(d->BBZapri);
        });
        d->ShowRecordNoIdent(true, 0);
        QCOMPARE(f.env.dialogs.texts(), QStringList{kCancelEntry});
        QCOMPARE(f.rows(), 3);
    }

    // "Nov" with changes asks first; "&Ne" keeps the edits and the focus goes to "Shrani".
    void newAsksBeforeDiscarding()
    {
        Fixture f;
        auto *d = f.detail.get();
        // After No the edit keeps Cvetka, focus is on Shrani and the status stays "Odpri". After
        // Yes the fields clear for a new record, and row 1 keeps Cvet.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            f.typeAndLeave(d->ENaziv, QStringLiteral("Cvetka"));
            f.env.dialogs.answer(Button::No);
            QTest::mouseClick(d->BBNov, Qt::LeftButton);
            QCOMPARE(d->ENaziv->text(), QStringLiteral("Cvetka"));
            QCOMPARE(focused(), static_cast<QWidget *>(d->BBShrani));
            QCOMPARE(d->PStatusStanje->text(), QStringLiteral("Odpri"));
            f.env.dialogs.answer(Button::Yes);
            QTest::mouseClick(d->BBNov, Qt::LeftButton);
            QCOMPARE(d->ENaziv->text(), QString());
            QCOMPARE(d->PStatusStanje->text(), QStringLiteral("Nov"));
            click(d->BBZapri);
        });
        d->ShowRecord(true, 1, 1);
        QCOMPARE(f.name(1), QVariant(QStringLiteral("Cvet")));
        QVERIFY(f.errors.isEmpty());
    }

    // Moving the window to another person drops what was typed.
    void positionOnIdent()
    {
        Fixture f;
        auto *d = f.detail.get();
        // PositionOnIdent(3) drops the typed Eva without a question and opens Dan with Operation 1
        // and Shrani off; an ident with no row leaves the window where it is.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            f.typeAndLeave(d->ENaziv, QStringLiteral("Eva"));
            d->PositionOnIdent(3);
            QCOMPARE(d->ENaziv->text(), QStringLiteral("Dan"));
            QCOMPARE(d->Operation, 1);
            QCOMPARE(d->PStatusStanje->text(), QStringLiteral("Odpri"));
            QVERIFY(!d->AShrani->isEnabled());
            d->PositionOnIdent(99); // no such person: stays
            QCOMPARE(d->ENaziv->text(), QStringLiteral("Dan"));
            click(d->BBZapri);
        });
        d->ShowRecordNoIdent(true, 0);
        QCOMPARE(f.rows(), 3);
        QVERIFY(f.env.dialogs.messages.isEmpty());
        QVERIFY(f.errors.isEmpty());
    }

    // "Odpri ..." chooses another record through the list in select mode.
    void openAnotherThroughTheList()
    {
        Fixture f;
        f.wire();
        auto *d = f.detail.get();
        QString listStatus, nameAfter;
        bool vreduShown = false, odpriShown = false;
        // The first callback belongs to the detail window. Clicking Odpri shows the list modally,
        // which takes the second callback, where Dan is located and Vredu chooses it. The detail
        // window then shows Dan in Operation 1.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            odpriShown = d->BBOdpri->isVisible() && d->AOdpri->isEnabled();
            QTest::mouseClick(d->BBOdpri, Qt::LeftButton);
            nameAfter = d->ENaziv->text();
            QCOMPARE(d->Operation, 1);
            QVERIFY(!d->AShrani->isEnabled());
            click(d->BBZapri);
        });
        test::onModal(f.env.dialogs, [&](QDialog *) {
            listStatus = f.list->PStatusStanje->text();
            vreduShown = f.list->BBVredu->isVisible();
            f.data->QOseba.locate(QStringLiteral("P_Oseba"), QStringLiteral("Dan"));
            QTest::mouseClick(f.list->BBVredu, Qt::LeftButton);
        });
        d->ShowRecordNoIdent(true, 0);
        QVERIFY(odpriShown);
        QCOMPARE(listStatus, QStringLiteral("Izberi"));
        QVERIFY(vreduShown);
        QCOMPARE(nameAfter, QStringLiteral("Dan"));
        QCOMPARE(f.env.dialogs.unexpected, 0);

        // closing the list leaves the record
        test::onModal(f.env.dialogs, [&](QDialog *) {
            QTest::mouseClick(d->BBOdpri, Qt::LeftButton);
            nameAfter = d->ENaziv->text();
            click(d->BBZapri);
        });
        // Preklici on the list returns no choice, so the detail window keeps Cvet.
        test::onModal(f.env.dialogs, [&](QDialog *) { QTest::mouseClick(f.list->BBPreklici, Qt::LeftButton); });
        d->ShowRecord(true, 1, 1);
        QCOMPARE(nameAfter, QStringLiteral("Cvet"));
        QVERIFY(f.errors.isEmpty());
    }

    // The three bases together: the list opens the detail window for a new and for an existing
    // row and runs its query again after a save.
    void listAndDetailTogether()
    {
        Fixture f;
        f.wire();
        auto *l = f.list.get();
        auto *d = f.detail.get();
        int operation = -1;
        double ident = -1;
        QString description;
        // The list's description is passed on to the detail window as it is, leading spaces
        // included.
        l->POpis->setText(QStringLiteral("  opis"));
        // Callbacks are taken in showing order. The first belongs to the list; its click on Nov
        // shows the detail window, which takes the second callback and saves Eva, so the list then
        // counts four rows. The double-click on Čebela then takes the third for row 2 with
        // Operation 1.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            QTest::mouseClick(l->BBNov, Qt::LeftButton);
            QCOMPARE(l->PStatusOpombe->text(), QStringLiteral("Število zapisov: 4"));
            f.data->QOseba.locate(QStringLiteral("P_Oseba"), QStringLiteral("Čebela"));
            const QModelIndex cell = l->DBGTabela->currentIndex();
            QTest::mouseDClick(l->DBGTabela->viewport(), Qt::LeftButton, {}, l->DBGTabela->visualRect(cell).center());
            QTest::mouseClick(l->BBZapri, Qt::LeftButton);
        });
        test::onModal(f.env.dialogs, [&](QDialog *) {
            description = d->POpis->text();
            f.typeAndLeave(d->ENaziv, QStringLiteral("Eva"));
            f.typeAndLeave(d->ESedez, QStringLiteral("Koper"));
            click(d->BBShrani);
            click(d->BBZapri);
        });
        test::onModal(f.env.dialogs, [&](QDialog *) {
            operation = d->Operation;
            ident = d->RecordIdent;
            QCOMPARE(d->ENaziv->text(), QStringLiteral("Čebela"));
            click(d->BBZapri);
        });
        QCOMPARE(l->ShowList(1), 2);
        QCOMPARE(description, QStringLiteral("  opis"));
        QCOMPARE(operation, 1);
        QCOMPARE(ident, 2.0);
        // SelectedIdent follows row 2, the row opened last, and ExternalChange stays false.
        QCOMPARE(l->SelectedIdent, 2.0);
        QVERIFY(!l->ExternalChange);
        QCOMPARE(f.env.dialogs.unexpected, 0);
        QVERIFY(f.errors.isEmpty());
    }

    // At 700 wide the slots start 100 apart from 25, so slot n sits at 25 + 100 × (n − 1): 25,
    // 125, 325, 425, 525 with the list and 25, 125, 325, 525 without it. Narrower windows shrink
    // the gaps left by empty slots first: 600 puts Nov at 300, and 500 without the list gives 262
    // and 400. At 340 the buttons themselves shrink to 60 and sit 80 apart.
    void buttonRow_data()
    {
        QTest::addColumn<bool>("withList");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<int>("buttonWidth");
        QTest::newRow("with the list, wide") << true << 700 << QList<int>{25, 125, 325, 425, 525} << 75;
        QTest::newRow("with the list, one gap shrinks") << true << 600 << QList<int>{25, 125, 300, 400, 500} << 75;
        QTest::newRow("without the list, wide") << false << 700 << QList<int>{25, 125, 325, 525} << 75;
        QTest::newRow("without the list, two gaps shrink") << false << 500 << QList<int>{25, 125, 262, 400} << 75;
        QTest::newRow("without the list, narrow") << false << 340 << QList<int>{20, 100, 180, 260} << 60;
    }

    // Slots "Zapri" 1, "Shrani" 2, "Nov" 4, "Odpri ..." 5 (with a list), "Zbriši" 6.
    void buttonRow()
    {
        QFETCH(bool, withList);
        QFETCH(int, width);
        QFETCH(QList<int>, lefts);
        QFETCH(int, buttonWidth);
        Fixture f;
        if (withList)
            f.wire();
        auto *d = f.detail.get();
        // Lifting the minimum size lets the window be resized below its designed size.
        d->setMinimumSize(0, 0);
        QList<QPair<int, int>> places;
        test::onModal(f.env.dialogs, [&](QDialog *) {
            d->resize(width, 400);
            // The layout settles after the resize event, so the code waits for PGumbi to reach the
            // new width before positions are read.
            QTRY_COMPARE(d->PGumbi->width(), width);
            QList<QPushButton *> order{d->BBZapri, d->BBShrani, d->BBNov, d->BBOdpri, d->BBZbrisi};
            // Hidden buttons, such as Odpri without a list, are skipped, so places lists only the
            // visible ones in slot order.
            for (QPushButton *b : order)
                if (b->isVisible())
                    places << qMakePair(b->x(), b->width());
            click(d->BBZapri);
        });
        d->ShowRecord(true, 1, 1);
        QList<QPair<int, int>> want;
        for (int left : lefts)
            want << qMakePair(left, buttonWidth);
        QCOMPARE(places, want);
    }

    void viewSettingsSurviveARestart()
    {
        Fixture f;
        auto *d = f.detail.get();
        test::onModal(f.env.dialogs, [&](QDialog *) {
            // Tool bar off, new record after save on, and a new size are stored when the window
            // closes.
            d->AOrodnaVrstica->trigger();
            d->ANovObShrani->trigger();
            d->resize(660, 500);
            QTRY_COMPARE(d->size(), QSize(660, 500));
            click(d->BBZapri);
        });
        d->ShowRecord(true, 1, 1);
        // A fresh window starts with ANovObShrani off; the stored values are applied only when it
        // is shown, which is why the tool bar is read inside the callback.
        f.detail = std::make_unique<test::TFRMTestD>(*f.data);
        d = f.detail.get();
        QVERIFY(!d->ANovObShrani->isChecked());
        bool toolBar = true;
        test::onModal(f.env.dialogs, [&](QDialog *) {
            toolBar = d->ToolBar1->isVisible();
            QTRY_COMPARE(d->size(), QSize(660, 500));
            click(d->BBZapri);
        });
        d->ShowRecord(true, 1, 1);
        QVERIFY(!toolBar);
        QVERIFY(!d->AOrodnaVrstica->isChecked());
        QVERIFY(d->ANovObShrani->isChecked());
        QVERIFY(d->AStatusnaVrstica->isChecked());
    }

    void bindingErrors()
    {
        Fixture f;
        // A bare base window refuses a query or a null table as its data and a detail window as
        // its list. With no list, Odpri stays hidden, and a new record without ident is refused
        // for operation 1. Binding the Oseba table takes KeyField from its key, ID_Oseba.
        TFRM000Dxxx d;
        QCOMPARE(test::MessageOf<EF000Dxxx>([&] { d.SetDSData(&f.data->QOseba); }), QStringLiteral("EF000Dxxx: Seznam mora biti obvezno vezan na T(DBISAM)Table"));
        QCOMPARE(test::MessageOf<EF000Dxxx>([&] { d.SetDSData(nullptr); }), QStringLiteral("EF000Dxxx: Seznam mora biti obvezno vezan na T(DBISAM)Table"));
        QCOMPARE(test::MessageOf<EF000Dxxx>([&] { d.SetSeznam(f.detail.get()); }),
                 QStringLiteral("EF000Dxxx: Forma za prikazovanje seznama mora biti tipa TF000Sxxx ali TF000Hxxx"));
        QVERIFY(!d.AOdpri->isVisible());
        QCOMPARE(test::MessageOf<EF000Dxxx>([&] { f.detail->ShowRecordNoIdent(true, 1); }), QStringLiteral("EF000Dxxx: Napačen klic. Ident zapisa je obvezen"));
        d.SetDSData(&f.data->TOseba);
        QCOMPARE(d.KeyField, QStringLiteral("ID_Oseba"));
        QCOMPARE(f.env.dialogs.unexpected, 0);
    }

    void enterMovesToTheNextControlAndHelpOpens()
    {
        Fixture f;
        auto *d = f.detail.get();
        // A page named Vnos oseb.htm under help/Test is created so F1 has a file to open; the URL
        // opener records the request instead of opening it.
        const QString dir = f.env.root() + QStringLiteral("/help/Test");
        QDir().mkpath(dir);
        QFile page(dir + QStringLiteral("/Vnos oseb.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        setHelpFile(f.env.root() + QStringLiteral("/help/morvik.chm"));
        QList<QUrl> opened;
        setUrlOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        test::onModal(f.env.dialogs, [&](QDialog *) {
            QCOMPARE(focused(), static_cast<QWidget *>(d->ENaziv));
            QTest::keyClicks(d->ENaziv, QStringLiteral("Eva"));
            // Return moves focus to ESedez without closing the window and hands the name over,
            // which turns Shrani on.
            QTest::keyClick(d->ENaziv, Qt::Key_Return);
            QCOMPARE(focused(), static_cast<QWidget *>(d->ESedez));
            QVERIFY(d->isVisible());
            QVERIFY(d->AShrani->isEnabled()); // the name was handed over when it was left
            QTest::keyClick(d->ESedez, Qt::Key_F1);
            f.env.dialogs.answer(Button::Yes);
            click(d->BBZapri);
        });
        d->ShowRecordNoIdent(true, 0);
        // The opener is reset so no later call writes into opened after it leaves scope.
        setUrlOpener({});
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir + QStringLiteral("/Vnos oseb.htm"))});
    }

    // The data module's own data-change handler keeps running under the window's.
    void keptDataChangeHandler()
    {
        Fixture f;
        auto *d = f.detail.get();
        QStringList changed;
        // The data module's own handler is set before the window shows. It sees P_Oseba once per
        // showing, so two showings give exactly two entries, and it is still set after the window
        // is destroyed.
        f.data->TOseba.OnDataChange = [&](Field *fld) {
            if (fld)
                changed << fld->FieldName;
        };
        for (int showing = 0; showing < 2; ++showing) {
            test::onModal(f.env.dialogs, [&](QDialog *) {
                f.typeAndLeave(d->ENaziv, QStringLiteral("Eva"));
                f.env.dialogs.answer(Button::Yes);
                click(d->BBZapri);
            });
            d->ShowRecordNoIdent(true, 0);
        }
        QCOMPARE(changed, (QStringList{QStringLiteral("P_Oseba"), QStringLiteral("P_Oseba")}));
        f.detail.reset();
        QVERIFY(f.data->TOseba.OnDataChange);
    }

    // Audit columns and required fields as the save sequence checks them.
    void saveSequenceRoutines()
    {
        Fixture f;
        // Dnevnik carries the audit columns ID_UPRBNK, DAT_ZAPISA and STORNO, which
        // StampAuditFields fills with 0, a non-null date and 0.
        execSql(database(), QStringLiteral("CREATE TABLE Dnevnik (ID_Dnevnik REAL NOT NULL PRIMARY KEY, Opis TEXT(10), ID_UPRBNK REAL, "
                                       "DAT_ZAPISA TEXT(20), STORNO INTEGER, Znesek REAL)"));
        DataSet t(DataSet::Kind::Table);
        t.TableName = QStringLiteral("Dnevnik");
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Opis")).Required = true;
        t.fieldByName(QStringLiteral("Opis")).DisplayLabel = QStringLiteral("Opis dogodka");
        t.fieldByName(QStringLiteral("ID_UPRBNK")).Required = true;
        t.fieldByName(QStringLiteral("Znesek")).Tag = 1;
        StampAuditFields(t);
        QCOMPARE(t.fieldByName(QStringLiteral("ID_UPRBNK")).value(), QVariant(0.0));
        QCOMPARE(t.fieldByName(QStringLiteral("STORNO")).asInteger(), 0);
        QVERIFY(!t.fieldByName(QStringLiteral("DAT_ZAPISA")).isNull());
        // CheckMandatoryFields names a required field by its DisplayLabel; a Tag of 1 makes Znesek
        // checked as well, and 0.0 counts as filled. Each refusal shows one message and throws
        // SilentAbort.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, CheckMandatoryFields(t));
        t.fieldByName(QStringLiteral("Opis")).setValue(QStringLiteral("a"));
        QVERIFY_THROWS_EXCEPTION(SilentAbort, CheckMandatoryFields(t)); // Znesek is tagged
        t.fieldByName(QStringLiteral("Znesek")).setValue(0.0);
        CheckMandatoryFields(t);
        QCOMPARE(f.env.dialogs.texts(), (QStringList{QStringLiteral("Polje Opis dogodka ne sme biti prazno! "),
                                                     QStringLiteral("Polje Znesek ne sme biti prazno! ")}));
        // A query is refused with an Error instead of being checked.
        try {
            CheckMandatoryFields(f.data->QOseba);
            QFAIL("a query was checked");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("EKQZLibDB: Test obvetnih polj se izvaja le nad T(DBISAM)Table"));
        }
        // Cancel leaves the appended row unposted.
        t.cancel();
    }

    // A save from the tool bar or with Ctrl+S (neither takes the focus from the edit) checks
    // and stores what was typed, not what the field held before.
    void saveHandsOverFirst_data()
    {
        QTest::addColumn<bool>("shortcut");
        QTest::newRow("tool button") << false;
        QTest::newRow("Ctrl+S") << true;
    }

    void saveHandsOverFirst()
    {
        QFETCH(bool, shortcut);
        Fixture f;
        execSql(database(), QStringLiteral("CREATE TABLE Vir (ID_Vir REAL NOT NULL PRIMARY KEY, Znesek REAL, Opis TEXT)"));
        execSql(database(), QStringLiteral("INSERT INTO Vir VALUES (1, 1234.56, 'a')"));
        DataSet table(DataSet::Kind::Table);
        table.TableName = QStringLiteral("Vir");
        table.open();
        // EditFormat shows the stored amount with two decimals in the edit.
        table.fieldByName(QStringLiteral("Znesek")).EditFormat = QStringLiteral("#########0.00");
        TFRMAmountD d(table);
        auto save = [&] {
            if (shortcut)
                QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            else
                QTest::mouseClick(d.TBShrani, Qt::LeftButton);
        };
        QString stateAfterRefusal;
        // Both saves leave the focus in the edit, so the typed text has to be handed over by the
        // save itself. The first amount, 2000000000, reaches the override and is refused, with the
        // table still in Edit and focus kept. The second, typed as 999,5, is saved as 999.5.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            d.EZnesek->setFocus();
            d.EZnesek->selectAll();
            QTest::keyClicks(d.EZnesek, QStringLiteral("2000000000"));
            save();
            stateAfterRefusal = table.state() == DataSetState::Edit ? QStringLiteral("edit") : QStringLiteral("other");
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.EZnesek));
            d.EZnesek->selectAll();
            QTest::keyClicks(d.EZnesek, QStringLiteral("999,5"));
            save();
            click(d.BBZapri);
        });
        QCOMPARE(d.ShowRecord(true, 1, 1), 2);
        QCOMPARE(d.checked, (QList<double>{2000000000.0, 999.5}));
        QCOMPARE(stateAfterRefusal, QStringLiteral("edit"));
        QCOMPARE(selectValue(database(), QStringLiteral("SELECT Znesek FROM Vir WHERE ID_Vir = 1")).toDouble(), 999.5);
        QVERIFY(f.env.dialogs.messages.isEmpty());
        QVERIFY(f.errors.isEmpty());
    }

    // Two controls changed and not yet handed over, the first with letters in its amount: the
    // save reports the refusal, the other control's text is in its field all the same, nothing
    // is saved and the window stays on the record as edited.
    void saveReportsARefusedControlAndTakesTheOthers()
    {
        Fixture f;
        execSql(database(), QStringLiteral("CREATE TABLE Vir (ID_Vir REAL NOT NULL PRIMARY KEY, Znesek REAL, Opis TEXT)"));
        execSql(database(), QStringLiteral("INSERT INTO Vir VALUES (1, 1234.56, 'a')"));
        DataSet table(DataSet::Kind::Table);
        table.TableName = QStringLiteral("Vir");
        table.open();
        TFRMAmountD d(table);
        QString opisAfterRefusal;
        QStringList errorsOfTheSave;
        bool shraniAfterRefusal = false;
        // The amount 'abc' is refused with a conversion error, and Opis is handed over anyway. The
        // override never runs, Shrani stays on, and the row in the database keeps 1234.56/a.
        test::onModal(f.env.dialogs, [&](QDialog *) {
            d.EZnesek->setFocus();
            d.EZnesek->selectAll();
            QTest::keyClicks(d.EZnesek, QStringLiteral("abc"));
            d.EOpis->selectAll();
            QTest::keyClicks(d.EOpis, QStringLiteral("popravek")); // typed, not left
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            errorsOfTheSave = f.errors;
            opisAfterRefusal = table.fieldByName(QStringLiteral("Opis")).asString();
            shraniAfterRefusal = d.AShrani->isEnabled();
            f.env.dialogs.answer(Button::Yes); // drop the changes on closing
            click(d.BBZapri);
        });
        QCOMPARE(d.ShowRecord(true, 1, 1), 2);
        QCOMPARE(errorsOfTheSave, QStringList{QStringLiteral("'abc' is not a valid floating point value")});
        QCOMPARE(opisAfterRefusal, QStringLiteral("popravek"));
        QVERIFY(shraniAfterRefusal);
        QVERIFY(d.checked.isEmpty()); // the window's own save never ran
        QCOMPARE(selectValue(database(), QStringLiteral("SELECT Znesek || '/' || Opis FROM Vir WHERE ID_Vir = 1")).toString(),
                 QStringLiteral("1234.56/a"));
    }

    // Whether closing asks follows what changed: pasted text asks, a key that changes
    // nothing (Ctrl+C, then Esc to close) does not, text typed into a new record asks.
    void closeAsksAfterChangesOnly_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("asks");
        QTest::newRow("copied") << 1 << "copy" << false;
        QTest::newRow("pasted") << 1 << "paste" << true;
        QTest::newRow("typed into a new record") << 0 << "type" << true;
    }

    // Operation 1 opens row 2 through ShowRecord; operation 0 starts a new record through
    // ShowRecordNoIdent. Shrani follows whether the action changed the text, and the close
    // question after Esc appears exactly when Shrani is on. Yes discards, so row 2 keeps Čebela
    // and no row is added.
    void closeAsksAfterChangesOnly()
    {
        QFETCH(int, operation);
        QFETCH(QString, action);
        QFETCH(bool, asks);
        Fixture f;
        auto *d = f.detail.get();
        bool shraniOn = false;
        test::onModal(f.env.dialogs, [&](QDialog *) {
            d->ENaziv->setFocus();
            d->ENaziv->selectAll();
            // Ctrl+C on the selected name leaves it unchanged; Ctrl+V replaces it with the
            // clipboard text.
            if (action == QLatin1String("copy")) {
                QTest::keyClick(d->ENaziv, Qt::Key_C, Qt::ControlModifier);
            } else if (action == QLatin1String("paste")) {
                QApplication::clipboard()->setText(QStringLiteral("Prilepljeno"));
                QTest::keyClick(d->ENaziv, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(d->ENaziv, QStringLiteral("Eva"));
            }
            shraniOn = d->AShrani->isEnabled();
            f.env.dialogs.answer(Button::Yes);
            QTest::keyClick(d->ENaziv, Qt::Key_Escape);
        });
        QCOMPARE(operation == 0 ? d->ShowRecordNoIdent(true, 0) : d->ShowRecord(true, 1, 2), 2);
        QCOMPARE(shraniOn, asks);
        QCOMPARE(f.env.dialogs.texts(), asks ? QStringList{kCancelEntry} : QStringList());
        QCOMPARE(f.name(2), QVariant(QStringLiteral("Čebela")));
        QCOMPARE(f.rows(), 3);
    }
};

KQZ_TEST_MAIN(TestF000Dxxx)
#include "tst_f000dxxx.moc"
