// Tabs, line breaks and other control characters through the edits of the real entry windows:
// pasted, they are refused with a message that names the field and the field keeps what it held;
// typed, they never reach the field.

#include "F022DOsebe.h"
#include "F022DVirPN2.h"
#include "F022DVvdc.h"
#include "F022XLeto.h"
#include "OAppl.h"
#include "U022Viri.h"
#include "dbwidgets.h"
#include "mainwindowfixture.h"
#include "../framework/testwindows.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace kqz;

namespace {

// The tail of the refusal text. The test puts "V polje " and the field's display name before it,
// so each expected message names the field it was pasted into.
const QString kRefused = QStringLiteral(" ni mogoče vnesti tabulatorja, preloma vrstice ali drugih kontrolnih znakov.");

// The main window fixture with the working year set to 2013, and the application's handler
// installed so that a refused text reaches the recorded dialogs as the running program would show
// it.
struct Fixture : test::MainWindowFixture {
    Fixture()
    {
        FRM022XLeto->Leto = QStringLiteral("2013");
        // The working year is handed over as a callable that reads FRM022XLeto->Leto on each call,
        // so Leto is set first.
        NastaviDelovnoLeto([] { return FRM022XLeto->Leto; });
        appl.install();   // a refused text is shown as the running program shows it
    }
    // If the window is still shown, its data set's pending row is cancelled before hiding, so no
    // unsaved new row is left for the next test. The exception handler installed by appl.install()
    // is cleared here, in the destructor body, which runs before the appl member is destroyed.
    ~Fixture()
    {
        if (shown && shown->isVisible()) {
            if (DataSet *t = edit ? edit->link().dataSet() : nullptr)
                t->cancel();
            shown->hide();
        }
        setExceptionHandler({});
    }
    // Opens the window on a new row and answers the edit of `name`.
    DBEdit *open(const QString &window, const QString &name)
    {
        // Only the first two names are compared. Any other name, including a misspelt one, opens
        // FRM022DVvdc.
        TFRM000Dxxx *w = window == QLatin1String("FRM022DIzp")      ? static_cast<TFRM000Dxxx *>(FRM022DIzp)
                         : window == QLatin1String("FRM022DVirPn2") ? static_cast<TFRM000Dxxx *>(FRM022DVirPn2)
                                                                    : static_cast<TFRM000Dxxx *>(FRM022DVvdc);
        shown = w;
        w->show();
        // Opens the window on a new row. If activation fails, or no DBEdit has the given name, the
        // result is nullptr, and the tests check for that with QVERIFY(e).
        w->ShowRecord(false, 0, 0);
        if (!test::activate(w))
            return nullptr;
        edit = w->findChild<DBEdit *>(name);
        return edit;
    }
    TAppl appl{nullptr};
    TFRM000Dxxx *shown = nullptr;
    DBEdit *edit = nullptr;
};

} // namespace

class TestControlChars : public QObject {
    Q_OBJECT

private slots:
    // Builds the cross product of 5 edits and 5 texts, giving 25 rows named like "FRM022DIzp
    // DBENaziv: CR LF". The texts cover LF with tab, CR LF, NUL, DEL and U+2028, which is not an
    // ASCII control character.
    void pastedIsRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("pasted");
        const struct {
            const char *window, *edit;
        } edits[] = {{"FRM022DIzp", "DBENaziv"}, {"FRM022DIzp", "DBESedez"},   // the payers' register
                     {"FRM022DVirPn2", "DBEStevPDR"},                          // VIRPN2.DAT
                     {"FRM022DVvdc", "DBEdit3"}, {"FRM022DVvdc", "DBEdit1"}};  // VIRVDC.DAT, the member's names
        const struct {
            const char *name;
            QString text;
        } texts[] = {{"line feed and tab", QStringLiteral("PASTE\nSECOND\tTAB")},
                     {"CR LF", QStringLiteral("PRVA\r\nDRUGA")},
                     {"NUL", QStringLiteral("AB") + QChar(0) + QStringLiteral("C")},
                     {"DEL", QStringLiteral("AB") + QChar(0x7F)},
                     {"line separator", QStringLiteral("AB") + QChar(0x2028) + QStringLiteral("C")}};
        for (const auto &e : edits)
            for (const auto &t : texts)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2: %3").arg(QLatin1String(e.window), QLatin1String(e.edit), QLatin1String(t.name))))
                    << QString::fromLatin1(e.window) << QString::fromLatin1(e.edit) << t.text;
    }
    void pastedIsRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, edit);
        QFETCH(QString, pasted);
        Fixture x;
        DBEdit *e = x.open(window, edit);
        QVERIFY(e);
        Field *f = e->link().field();
        QVERIFY(f);
        const QVariant before = f->value();
        e->setFocus();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        // The paste is taken into the edit's text as it stands, cut only to the edit's maxLength.
        // The refusal comes later, when the edit is left.
        QCOMPARE(e->text(), pasted.left(e->maxLength()));
        // Leaving with Tab is what triggers the check. Exactly one dialog text must result: no
        // more, and not one per bad character.
        QTest::keyClick(e, Qt::Key_Tab);
        QCOMPARE(x.env.dialogs.texts(), QStringList{QStringLiteral("V polje ") + f->displayName() + kRefused});
        // The field's value is compared with the value read before the paste, so a refused paste
        // must leave nothing behind, not even part of it.
        QCOMPARE(f->value(), before);
    }

    void typedNeverReachesTheField_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("edit");
        QTest::newRow("payer's name") << "FRM022DIzp" << "DBENaziv";
        QTest::newRow("VIRPN2 account") << "FRM022DVirPn2" << "DBEStevPDR";
        QTest::newRow("VIRVDC member's surname") << "FRM022DVvdc" << "DBEdit1";
    }
    // Unlike the paste, typed control characters are filtered one by one as keys arrive, so no
    // message is shown at all.
    void typedNeverReachesTheField()
    {
        QFETCH(QString, window);
        QFETCH(QString, edit);
        Fixture x;
        DBEdit *e = x.open(window, edit);
        QVERIFY(e);
        Field *f = e->link().field();
        QVERIFY(f);
        // Characters that a key can carry: none is taken into the text.
        test::type(e, QStringLiteral("AB") + QChar(0x01) + QChar(0x1B) + QChar(0x7F) + QStringLiteral("C"));
        QCOMPARE(e->text(), QStringLiteral("ABC"));
        // Tab leaves the edit.
        QTest::keyClick(e, Qt::Key_Tab);
        // Tab must move the focus on rather than being inserted. After that the field holds "ABC"
        // and no dialog was raised.
        QVERIFY(!e->hasFocus());
        QCOMPARE(f->asString(), QStringLiteral("ABC"));
        QCOMPARE(x.env.dialogs.texts(), QStringList());
    }
};

QTEST_MAIN(TestControlChars)
#include "tst_controlchars.moc"
