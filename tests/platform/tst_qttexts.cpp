// The programs speak Slovene on a system set to the C locale and to English: Qt's file dialog
// shows file sizes, dates and file types in their Slovene forms, Qt's own texts are Slovene,
// the programs' own buttons keep their captions, and the environment the user started the
// program with is given back to the C library and to the programs started from it.
//
// With KQZ_SCREENSHOTS set, the file dialog is saved there.

#include "dialogs.h"
#include "guard.h"
#include "qttexts.h"
#include "testenv.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <clocale>

using namespace kqz;

namespace {

const QLocale kSlovene(QLocale::Slovenian, QLocale::Slovenia);

// A folder with one text file of 294 bytes, as the file dialog would list it.
struct Folder {
    QTemporaryDir dir;
    QString file;
    Folder()
    {
        file = dir.filePath(QStringLiteral("podatki.txt"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(294, 'x'));
    }
};

} // namespace

class TestQtTexts : public QObject {
    Q_OBJECT

private slots:
    void localesAreSlovene()
    {
        QCOMPARE(QLocale().name(), QStringLiteral("sl_SI"));
        QCOMPARE(QLocale::system().name(), QStringLiteral("sl_SI"));
        QCOMPARE(QLocale().formattedDataSize(294), kSlovene.formattedDataSize(294));
        QCOMPARE(QLocale::system().formattedDataSize(294), kSlovene.formattedDataSize(294));
        QVERIFY(!QLocale::system().formattedDataSize(294).contains(QStringLiteral("bytes")));
        QCOMPARE(QLocale::system().toString(QDate(2026, 12, 15), QLocale::ShortFormat), kSlovene.toString(QDate(2026, 12, 15), QLocale::ShortFormat));
        QCOMPARE(QLocale::system().monthName(12, QLocale::ShortFormat), kSlovene.monthName(12, QLocale::ShortFormat));
    }

    // What the user started the program with goes on to the C library and to the programs
    // started from here.
    void userEnvironmentIsKept()
    {
        QCOMPARE(qgetenv("LANG"), QByteArray("C"));
        QVERIFY(!qEnvironmentVariableIsSet("LC_ALL"));
        QCOMPARE(qgetenv("LANGUAGE"), QByteArray("en_US:en"));
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
        QCOMPARE(QByteArray(std::setlocale(LC_TIME, nullptr)), QByteArray("C"));
    }

    // The columns of Qt's file dialog: size, type and date in Slovene.
    void fileDialogColumns()
    {
        Folder folder;
        QFileSystemModel model;
        const QModelIndex root = model.setRootPath(folder.dir.path());
        QTRY_COMPARE(model.rowCount(root), 1);
        const QModelIndex name = model.index(0, 0, root);
        QCOMPARE(name.data().toString(), QStringLiteral("podatki.txt"));
        const QString size = name.siblingAtColumn(1).data().toString();
        const QString type = name.siblingAtColumn(2).data().toString();
        const QString date = name.siblingAtColumn(3).data().toString();
        QCOMPARE(size, kSlovene.formattedDataSize(294));
        QCOMPARE(type, QStringLiteral("običajna besedilna datoteka"));
        const QDateTime modified = QFileInfo(folder.file).lastModified();
        QCOMPARE(date, kSlovene.toString(modified, QLocale::ShortFormat));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Velikost"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Datum spremembe"));
    }

    // Qt's own file dialog, as the user opens it: Slovene captions, buttons and columns.
    void fileDialogAsShown()
    {
        Folder folder;
        QFileDialog d(nullptr, QCoreApplication::translate("QFileDialog", "Save As"), folder.dir.path());
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setViewMode(QFileDialog::Detail);
        d.resize(760, 420);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *view = d.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
        const QModelIndex name = view->model()->index(0, 0, view->rootIndex());
        QCOMPARE(name.siblingAtColumn(1).data().toString(), kSlovene.formattedDataSize(294));
        QCOMPARE(d.windowTitle(), QStringLiteral("Shrani kot"));
        QStringList buttons;
        for (const QAbstractButton *b : d.findChild<QDialogButtonBox *>()->buttons())
            buttons << b->text();
        buttons.sort();
        QCOMPARE(buttons, QStringList({QStringLiteral("&Shrani"), QStringLiteral("Prekliči")}));
        const QString dir = qEnvironmentVariable("KQZ_SCREENSHOTS");
        if (!dir.isEmpty()) {
            view->header()->resizeSection(2, 190);
            view->header()->resizeSection(3, 130);
            QTest::qWait(300);
            d.grab().save(dir + QStringLiteral("/file-dialog-lang-c.png"));
        }
        d.reject();
    }

    // The programs' own message boxes keep the captions they set, Qt's texts notwithstanding.
    void ownButtonsKeepTheirCaptions()
    {
        QStringList captions;
        QTimer::singleShot(0, [&captions] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QAbstractButton *b : box->buttons())
                captions << b->text();
            box->reject();
        });
        WidgetDialogService real;
        Message m;
        m.kind = MessageKind::Confirmation;
        m.text = QStringLiteral("Ali želite nadaljevati?");
        m.buttons = {Button::Yes, Button::No, Button::Ok, Button::Cancel, Button::Close};
        real.ask(m);
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("&Da"), QStringLiteral("&Ne"), QStringLiteral("Prekliči"), QStringLiteral("V redu"),
                                        QStringLiteral("Zapri")}));
    }
};

int main(int argc, char **argv)
{
    // A system in the C locale with English as the user's language.
    qunsetenv("LC_ALL");
    qputenv("LANG", "C");
    qputenv("LANGUAGE", "en_US:en");
    test::prepareProcess();
    // KQZ_SCREENSHOT_QPA=xcb shows the dialog on the display (xvfb-run) instead of offscreen
    if (qEnvironmentVariableIsSet("KQZ_SCREENSHOT_QPA"))
        qputenv("QT_QPA_PLATFORM", qgetenv("KQZ_SCREENSHOT_QPA"));
    GuardedApplication app(argc, argv);
    TestQtTexts tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_qttexts.moc"
