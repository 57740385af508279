/*
 * Tests the shared helpers: message boxes, screen cursor, cursor saving, the current user, button
 * rows, form disabling and font descriptions. The message-box tests go through
 * test::TestEnvironment, whose dialog recorder supplies the answers and keeps each message shown.
 * Button layout is checked twice: once as pure numbers from ButtonRowPlaces, then on real buttons
 * placed by LayoutButtonRow.
 */
#include "Dovoljen.h"
#include "KQZLib.h"
#include "KQZmsg.h"
#include "Uporabnk.h"
#include "Ushrani.h"
#include "testenv.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

using namespace kqz;

// Registered so these list types can be QTest data columns read with QFETCH.
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(QList<kqz::ButtonPlace>)

namespace QTest {
// Lets QCOMPARE print a mismatched place as left/width; QTest frees the qstrdup buffer.
template <> char *toString(const kqz::ButtonPlace &p) { return qstrdup(QByteArray::number(p.left) + "/" + QByteArray::number(p.width)); }
} // namespace QTest

class TestKQZLib : public QObject {
    Q_OBJECT

private slots:
    void messageBoxes()
    {
        test::TestEnvironment env;
        // The queued answer is what the next confirmation returns; every box, answered or not, is
        // also recorded with its text, buttons and kind.
        env.dialogs.answer(Button::No);
        QCOMPARE(ConfirmCancelEntry(), Button::No);
        env.dialogs.answer(Button::Yes);
        QCOMPARE(ConfirmRecordDelete(), Button::Yes);
        ShowError(QStringLiteral("Napaka"));
        ShowFieldEmpty(QStringLiteral("Sedež"));
        ShowBadFieldValue();
        const QList<Message> &m = env.dialogs.messages;
        QCOMPARE(m.size(), 5);
        // Each text comes back with one trailing space.
        QCOMPARE(m[0].text, QStringLiteral("Ali želite preklicati vnešene podatke? "));
        QCOMPARE(m[0].buttons, (QList<Button>{Button::Yes, Button::No}));
        QCOMPARE(m[0].kind, MessageKind::Confirmation);
        QCOMPARE(m[1].text, QStringLiteral("Želite zbrisati zapis oziroma podatke? "));
        QCOMPARE(m[2].text, QStringLiteral("Napaka "));
        QCOMPARE(m[2].kind, MessageKind::Error);
        QCOMPARE(m[3].text, QStringLiteral("Polje Sedež ne sme biti prazno! "));
        QCOMPARE(m[3].kind, MessageKind::Information);
        QCOMPARE(m[4].text, QStringLiteral("Neustrezna vrednost polja! "));
        QCOMPARE(m[4].kind, MessageKind::Error);
        QCOMPARE(buttonCaption(Button::Yes), QStringLiteral("&Da"));
        QCOMPARE(buttonCaption(Button::No), QStringLiteral("&Ne"));
    }

    void cursorComesBackAfterABox()
    {
        test::TestEnvironment env;
        SetScreenCursor(Qt::WaitCursor);
        // Runs while the box is up; a cursor set here must not outlive the box.
        env.dialogs.duringAsk = [](const Message &) {
            QCOMPARE(ScreenCursor(), -1); // the box shows the normal cursor
            SetScreenCursor(Qt::CrossCursor);
        };
        ShowBadFieldValue();
        // The cursor from before the box is back, not the one set during it.
        QCOMPARE(ScreenCursor(), int(Qt::WaitCursor));
        // -1 removes the override cursor altogether.
        SetScreenCursor(-1);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void restoreWithoutSaveRaises()
    {
        TShrani s;
        try {
            // Restoring before any save raises EShrani; one save allows one restore, and a second
            // restore raises again.
            s.RestoreCursor();
            QFAIL("no exception");
        } catch (const EShrani &e) {
            QCOMPARE(e.message(), QStringLiteral("Kurzor še ni bil shranjen! "));
        }
        s.SaveCursor();
        s.RestoreCursor();
        QVERIFY_THROWS_EXCEPTION(EShrani, s.RestoreCursor());
    }

    void noUserAndAllPermissions()
    {
        // With no user signed in, names are empty, the id is 0 and every permission passes, even
        // for a null form.
        QVERIFY(CurrentFirmName().isEmpty() && CurrentUserName().isEmpty() && CurrentUserPassword().isEmpty());
        QCOMPARE(CurrentUserId(), 0);
        QVERIFY(MayInsert(nullptr) && MaySave() && MayDelete(nullptr));
    }

    void buttonRow_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QList<int>>("slotNumbers");
        QTest::addColumn<QList<ButtonPlace>>("places");
        // the list window's browse row: "Zapri" 1, "Nov" 3, "Odpri" 4, "Zbriši" 5; width 75, gap 25
        const QList<int> browse{1, 3, 4, 5};
        QTest::newRow("wide panel keeps the gap of slot 2")
            << 600 << 75 << 25 << browse << QList<ButtonPlace>{{25, 75}, {225, 75}, {325, 75}, {425, 75}};
        QTest::newRow("exactly wide enough") << 525 << 75 << 25 << browse << QList<ButtonPlace>{{25, 75}, {225, 75}, {325, 75}, {425, 75}};
        // One pixel short, the hole at slot 2 loses a pixel and later buttons move left by one. At
        // 475 it has lost 50, and at 425 it is gone.
        QTest::newRow("just too narrow: the gap shrinks")
            << 524 << 75 << 25 << browse << QList<ButtonPlace>{{25, 75}, {224, 75}, {324, 75}, {424, 75}};
        QTest::newRow("half the gap left") << 475 << 75 << 25 << browse << QList<ButtonPlace>{{25, 75}, {175, 75}, {275, 75}, {375, 75}};
        QTest::newRow("packed exactly") << 425 << 75 << 25 << browse << QList<ButtonPlace>{{25, 75}, {125, 75}, {225, 75}, {325, 75}};
        // Below the packed 425, gap and width both shrink by about half: gap 12, width 37, buttons
        // 50 apart.
        QTest::newRow("narrow: all shrink") << 212 << 75 << 25 << browse << QList<ButtonPlace>{{12, 37}, {62, 37}, {112, 37}, {162, 37}};
        // select mode: "Prekliči" 1, "V redu" 2, "Nov" 4, "Odpri" 5, "Zbriši" 6
        QTest::newRow("select mode wide")
            << 700 << 75 << 25 << QList<int>{1, 2, 4, 5, 6} << QList<ButtonPlace>{{25, 75}, {125, 75}, {325, 75}, {425, 75}, {525, 75}};
        QTest::newRow("half rounds to even") << 228 << 75 << 25 << QList<int>{2, 4} << QList<ButtonPlace>{{26, 75}, {128, 75}};
    }

    void buttonRow()
    {
        QFETCH(int, panel);
        QFETCH(int, width);
        QFETCH(int, gap);
        QFETCH(QList<int>, slotNumbers);
        QFETCH(QList<ButtonPlace>, places);
        QCOMPARE(ButtonRowPlaces(panel, width, gap, slotNumbers), places);

        // the same through real buttons, one of them hidden
        QWidget p;
        p.resize(panel, 40);
        QList<QPushButton *> shown;
        for (int s : slotNumbers) {
            auto *b = new QPushButton(&p);
            SetButtonTag(b, s);
            shown << b;
        }
        auto *hidden = new QPushButton(&p);
        SetButtonTag(hidden, 99);
        hidden->hide();
        LayoutButtonRow(&p, width, gap);
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i]->x(), places[i].left);
            QCOMPARE(shown[i]->width(), places[i].width);
            QCOMPARE(ButtonSlot(shown[i]), i + 1);
        }
    }

    void disableForm()
    {
        QWidget w;
        auto *edit = new QLineEdit(&w);
        auto *label = new QLabel(QStringLiteral("x"), &w);
        auto *menu = new QMenu(&w);
        QAction *a = menu->addAction(QStringLiteral("Nov"));
        // Inputs and menu actions are disabled; labels stay enabled.
        DisableForm(&w);
        QVERIFY(!edit->isEnabled());
        QVERIFY(!a->isEnabled());
        QVERIFY(label->isEnabled());
    }

    void fontDescriptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("charset");
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("style"); // bold italic underline strike
        // Fields: charset, color, name, size, then the bold, italic, underline and strike-out
        // flags.
        QTest::newRow("bold Arial CE") << "238,0,Arial CE,10,1,0,0,0" << 238 << 0 << "Arial CE" << 10 << "1000";
        QTest::newRow("all styles") << "1,255,Courier,8,1,1,1,1" << 1 << 255 << "Courier" << 8 << "1111";
        // The strike-out field takes the whole rest, here 1,1, which does not read as set.
        QTest::newRow("strike-out is the rest") << "1,0,X,8,0,0,0,1,1" << 1 << 0 << "X" << 8 << "0000";
        // A field is taken only when a comma follows it: 238 alone changes nothing, and 238,5 sets
        // only the charset. The style flags end cleared either way.
        QTest::newRow("missing commas keep the rest") << "238" << 9 << 9 << "Old" << 9 << "0000";
        QTest::newRow("short description") << "238,5" << 238 << 9 << "Old" << 9 << "0000";
    }

    void fontDescriptions()
    {
        QFETCH(QString, text);
        FontDescription f;
        f.charset = 9;
        f.color = 9;
        f.name = QStringLiteral("Old");
        f.size = 9;
        f.bold = f.italic = true;
        FontFromString(f, text);
        QTEST(f.charset, "charset");
        QTEST(f.color, "color");
        QTEST(f.name, "name");
        QTEST(f.size, "size");
        const QString style = QString::number(f.bold) + QString::number(f.italic) + QString::number(f.underline) + QString::number(f.strikeOut);
        QTEST(style, "style");
    }

    void badFontDescriptionRaises()
    {
        FontDescription f;
        // A charset or size that does not parse as a number raises ConversionError.
        QVERIFY_THROWS_EXCEPTION(ConversionError, FontFromString(f, QStringLiteral("x,0,Arial,10,0,0,0,0")));
        QVERIFY_THROWS_EXCEPTION(ConversionError, FontFromString(f, QStringLiteral("1,0,Arial,deset,0,0,0,0")));
    }
};

KQZ_TEST_MAIN(TestKQZLib)
#include "tst_kqzlib.moc"
