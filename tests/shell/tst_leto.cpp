/*
 * Tests the year dialog TFRM022XLeto, the introduction window TFRM022Uvod, the about window
 * TFRM022Xvzt and MemoryText. Each case builds a fresh test::TestEnvironment, whose env.dialogs
 * records the messages the dialogs show, and works through Registry::instance() under
 * NastavitveKey. The year cases seed or omit the stored year, drive the combo box and the buttons,
 * then compare what the dialog holds, what the registry holds and which message was shown. Write
 * failures are forced by pointing KQZ_REGISTRY at a path below a regular file and restoring the
 * variable right after the failing call.
 */
#include "F022Uvod.h"
#include "F022XLeto.h"
#include "F022XVzt.h"
#include "help.h"
#include "registry.h"
#include "sysinfo.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace kqz;

class TestLeto : public QObject {
    Q_OBJECT

private slots:
    void storedYear_data()
    {
        QTest::addColumn<int>("kind"); // 0 none, 1 string, 2 dword, 3 key without the value
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("year");
        // With no usable stored year the dialog falls back to 2013.
        QTest::newRow("no key") << 0 << "" << "2013";
        QTest::newRow("key without the value") << 3 << "" << "2013";
        QTest::newRow("2009 as stored") << 1 << "2009" << "2009";
        // Reading takes any four-digit text; the 2000 to 2013 range is only checked when a year is
        // entered.
        QTest::newRow("1999 is a year, though the dialog refuses it") << 1 << "1999" << "1999";
        QTest::newRow("empty") << 1 << "" << "2013";
        QTest::newRow("letters") << 1 << "20a3" << "2013";
        QTest::newRow("two digits") << 1 << "13" << "2013";
        // Anything other than four digits, a leading blank included, falls back to 2013 rather
        // than being trimmed.
        QTest::newRow("with a blank") << 1 << " 2009" << "2013";
        QTest::newRow("SQL in it") << 1 << "2013' OR '1'='1" << "2013";
        // A value stored as a number, under the name in lower case, is not taken as the year, so
        // the fallback applies.
        QTest::newRow("a number, not a text") << 2 << "2009" << "2013";
    }

    void storedYear()
    {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(QString, year);
        test::TestEnvironment env;
        Registry &reg = Registry::instance();
        if (kind == 1)
            QVERIFY(reg.writeString(NastavitveKey, QStringLiteral("Leto"), stored));
        if (kind == 2)
            QVERIFY(reg.writeInteger(NastavitveKey, QStringLiteral("leto"), stored.toInt()));
        if (kind == 3)
            QVERIFY(reg.createKey(NastavitveKey));
        // Constructing the dialog reads the year; the keyExists check then shows that the read
        // created no key where none existed.
        TFRM022XLeto d;
        QCOMPARE(d.Leto, year);
        // reading creates nothing
        QCOMPARE(reg.keyExists(NastavitveKey), kind != 0);
        // Showing the dialog puts the same year into CBLeto, and no message appears even when the
        // stored text was rejected.
        d.show();
        QCOMPARE(d.CBLeto->currentText(), year);
        QVERIFY(env.dialogs.messages.isEmpty());
    }

    void enteringAYear_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        // Text that reads as a number but lies outside the range gets the range message; text that
        // is no number gets the invalid-value message.
        const QString range = QStringLiteral("Letnica mora biti med letoma 2000 in 2013.");
        const QString bad = QStringLiteral("Neustrezna vrednost polja.");
        QTest::newRow("1999") << "1999" << range;
        QTest::newRow("2014") << "2014" << range;
        QTest::newRow("20a3") << "20a3" << bad;
        QTest::newRow("empty") << "" << bad;
        // "-1", "999" and "+200" read as numbers and so get the range message, while "$7DD" is not
        // taken as a number.
        QTest::newRow("-1") << "-1" << range;
        QTest::newRow("999") << "999" << range;
        QTest::newRow("hexadecimal") << "$7DD" << bad;
        QTest::newRow("+200") << "+200" << range;
        QTest::newRow("2000") << "2000" << "";
        QTest::newRow("2013") << "2013" << "";
        QTest::newRow("2006 from the list") << "2006" << "";
    }

    void enteringAYear()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        test::TestEnvironment env;
        // 2010 is what must survive, in d.Leto and in the registry, whenever the typed text is
        // refused.
        QVERIFY(Registry::instance().writeString(NastavitveKey, QStringLiteral("Leto"), QStringLiteral("2010")));
        TFRM022XLeto d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The edit is emptied first so keyClicks builds the text from nothing.
        d.CBLeto->setEditText(QString());
        QTest::keyClicks(d.CBLeto, typed);
        // At most four characters are kept; every row fits, so the whole typed text shows.
        QCOMPARE(d.CBLeto->currentText(), typed.left(4));
        QTest::mouseClick(d.BBVRedu, Qt::LeftButton);
        const std::optional<QString> stored = Registry::instance().readString(NastavitveKey, QStringLiteral("Leto"));
        if (message.isEmpty()) {
            QVERIFY(env.dialogs.messages.isEmpty());
            QCOMPARE(d.Leto, typed);
            QCOMPARE(stored.value_or(QString()), typed);
            // Result 1 is acceptance: the year is stored, kept in d.Leto and the dialog closes.
            QCOMPARE(d.result(), 1);
            QVERIFY(!d.isVisible());
        } else {
            QCOMPARE(env.dialogs.texts(), QStringList{message});
            QCOMPARE(d.Leto, QStringLiteral("2010"));
            QCOMPARE(stored.value_or(QString()), QStringLiteral("2010"));
            QVERIFY(d.isVisible());
            // On refusal the dialog stays open with focus back in CBLeto for correction.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.CBLeto));
        }
    }

    void yearWriteFailureIsReportedAndTheYearHolds()
    {
        test::TestEnvironment env;
        TFRM022XLeto d;
        // the store cannot be written: its file would lie below a regular file
        const QByteArray saved = qgetenv("KQZ_REGISTRY");
        QFile blocker(env.root() + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("KQZ_REGISTRY", (env.root() + QStringLiteral("/blocker/registry.ini")).toLocal8Bit());
        d.show();
        d.CBLeto->setEditText(QStringLiteral("2011"));
        // The click handler is called directly, so the store is written while KQZ_REGISTRY still
        // points below the blocker.
        d.BBVReduClick();
        qputenv("KQZ_REGISTRY", saved);
        // The failure is reported, yet the dialog keeps the entered 2011 and still closes as
        // accepted.
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("EF022XLeto - Prišlo je do napake pri pisanju v register.")});
        QCOMPARE(d.Leto, QStringLiteral("2011"));
        QCOMPARE(d.result(), 1);
    }

    void cancelKeepsTheYear()
    {
        test::TestEnvironment env;
        TFRM022XLeto d;
        d.show();
        d.CBLeto->setEditText(QStringLiteral("2005"));
        QTest::mouseClick(d.BBPreklici, Qt::LeftButton);
        // Result 2 is cancel: d.Leto keeps the fallback year and no key is written.
        QCOMPARE(d.result(), 2);
        QCOMPARE(d.Leto, QStringLiteral("2013"));
        QVERIFY(!Registry::instance().keyExists(NastavitveKey));
        // Showing again discards the cancelled edit and shows 2013.
        d.show();
        QCOMPARE(d.CBLeto->currentText(), QStringLiteral("2013"));
    }

    // ---- introduction

    void introductionSwitch_data()
    {
        QTest::addColumn<int>("how"); // 0 "V redu" unticked, 1 "V redu" ticked, 2 closed
        QTest::addColumn<int>("stored"); // -1 missing, 0 false, 1 true
        // The stored value is the opposite of the tick: "V redu" unticked stores true, ticked
        // stores false, and closing by the close box stores nothing.
        QTest::newRow("V redu, box not ticked") << 0 << 1;
        QTest::newRow("V redu, box ticked") << 1 << 0;
        QTest::newRow("closed with the close box") << 2 << -1;
    }

    void introductionSwitch()
    {
        QFETCH(int, how);
        QFETCH(int, stored);
        test::TestEnvironment env;
        TFRM022Uvod d;
        d.show();
        if (how == 1)
            QTest::mouseClick(d.CBUvod, Qt::LeftButton);
        if (how == 2)
            d.close();
        else
            QTest::mouseClick(d.BBUvod, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        const std::optional<bool> value = Registry::instance().readBool(NastavitveKey, QStringLiteral("Prikazi uvod"));
        // A missing value maps to -1 so the three outcomes compare as one int.
        QCOMPARE(value.has_value() ? int(*value) : -1, stored);
        QVERIFY(env.dialogs.messages.isEmpty());
        // The checkbox caption is checked as shown to the user.
        QCOMPARE(d.CBUvod->text(), QStringLiteral("Tega okna ne kaži več"));
    }

    void introductionRegistryFailure()
    {
        test::TestEnvironment env;
        TFRM022Uvod d;
        QFile blocker(env.root() + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray saved = qgetenv("KQZ_REGISTRY");
        // Here the blocker is created before the variable is saved; either order works since
        // nothing reads the store in between.
        qputenv("KQZ_REGISTRY", (env.root() + QStringLiteral("/blocker/registry.ini")).toLocal8Bit());
        d.show();
        d.BBUvodClick();
        qputenv("KQZ_REGISTRY", saved);
        // The failure is reported, and the window closes regardless.
        QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("EF022Uvod - Prišlo je do napake pri odpiranju ključa v registru.")});
        QVERIFY(!d.isVisible());
    }

    void introductionLinkOpensThePortal()
    {
        test::TestEnvironment env;
        QList<QUrl> opened;
        // The opener records each URL instead of opening it and reports success.
        setUrlOpener([&](const QUrl &u) {
            opened.append(u);
            return true;
        });
        TFRM022Uvod d;
        d.show();
        QTest::mouseClick(d.LPortal, Qt::LeftButton);
        // The opener is reset before the comparison, so a failing QCOMPARE, which returns at once,
        // cannot leave it holding a reference to the local list.
        setUrlOpener(nullptr);
        QCOMPARE(opened, QList<QUrl>{QUrl(TFRM022Uvod::PortalAddress)});
    }

    // ---- about window

    void memoryText_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        // Bytes are divided by 1024, truncated, and grouped by dots in threes: 2 GiB is 2147483648
        // bytes, giving 2097152, shown as 2.097.152 KB.
        QTest::newRow("2 GB") << quint64(2) * 1024 * 1024 * 1024 << "2.097.152 KB";
        QTest::newRow("under a kilobyte") << quint64(1023) << "0 KB";
        // 999 * 1024 + 1023 is 1023999 bytes, 999.999 KB truncated to 999, which has no group
        // separator.
        QTest::newRow("999 KB") << quint64(999 * 1024 + 1023) << "999 KB";
        QTest::newRow("1000 KB") << quint64(1000 * 1024) << "1.000 KB";
        QTest::newRow("64 GB") << quint64(64) * 1024 * 1024 * 1024 << "67.108.864 KB";
    }

    void memoryText()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(MemoryText(bytes), text);
    }

    void aboutWindow()
    {
        test::TestEnvironment env;
        // A lower bound on physical memory shows that the platform query returned a real figure
        // before the window's text is compared with it.
        QVERIFY(physicalMemoryBytes() > quint64(64) * 1024 * 1024);
        TFRM022Xvzt d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Vizitka"));
        QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(d.LDlgImeProjekta->text(), QStringLiteral("Kontrolni podatki za dohodnino"));
        QCOMPARE(d.LVerzija->text(), QStringLiteral("9.1.2.0"));
        // The text is built from the same live query the window uses, so the comparison holds on
        // any machine.
        QCOMPARE(d.Pomnilnik->text(), MemoryText(physicalMemoryBytes()));
        QVERIFY(d.Pomnilnik->text().endsWith(QLatin1String(" KB")));
        d.show();
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
        QCOMPARE(d.result(), 1);
    }
};

KQZ_TEST_MAIN(TestLeto)
#include "tst_leto.moc"
