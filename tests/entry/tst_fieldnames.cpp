// Screen readers name every field by its label: the label bound to a field names it wherever the
// two stand in the window, a composite field's focus proxy too; a data-aware field without a
// label is named by its field. Walked over every window of the income kinds and the registers.

#include "F000Dxxx.h"
#include "F000Kxxx.h"
#include "F000Sxxx.h"
#include "F022KPrp.h"
#include "F022KVir.h"
#include "F022Napake.h"
#include "F022Uvoz.h"
#include "UfrmUmik.h"
#include "uDMUmik.h"
#include "F022XLeto.h"
#include "U022Evidence.h"
#include "U022Viri.h"
#include "dbwidgets.h"
#include "fieldnames.h"
#include "mainwindowfixture.h"
#include "../framework/testwindows.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QGroupBox>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QSet>

using namespace kqz;

namespace {

// Every widget that can take the focus in the window, shown as the user sees it, without a
// name a screen reader would read: "window/widget (class)".
QStringList unnamedFields(QWidget *window)
{
    QStringList unnamed;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(window) || w->focusPolicy() == Qt::NoFocus)
            continue;
        // another widget takes the focus in its place (and is walked itself)
        if (w->focusProxy())
            continue;
        if (accessibleNameOf(w).isEmpty())
            unnamed << window->objectName() + QLatin1Char('/') + w->objectName() + QStringLiteral(" (")
                           + QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
    }
    return unnamed;
}

// A caption as a screen reader reads it: no mnemonic, no closing colon, blanks simplified.
QString spoken(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QStringLiteral("\x01"), QStringLiteral("&"));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The caption at the top of the panel a label stands in (the topmost, then leftmost, other
// label of its panel), as the user reads the panel's fields under it.
QString panelCaption(QLabel *l, QWidget *window)
{
    QLabel *top = nullptr;
    for (QLabel *o : l->parentWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!o->isVisibleTo(window) || o->text().trimmed().isEmpty())
            continue;
        if (!top || o->y() < top->y() || (o->y() == top->y() && o->x() < top->x()))
            top = o;
    }
    return top && top != l ? spoken(top->text()) : QString();
}

// Every caption the user sees in the window: its labels, group titles, buttons' and tabs' texts,
// its title, and a label under the title of the group or the caption of the panel it stands in.
QSet<QString> captionsSeen(QWidget *window)
{
    QSet<QString> seen{spoken(window->windowTitle())};
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(window))
            continue;
        seen << spoken(l->text());
        if (const QString top = panelCaption(l, window); !top.isEmpty())
            seen << top + QStringLiteral(": ") + spoken(l->text());
        for (QWidget *p = l->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto *g = qobject_cast<QGroupBox *>(p); g && !g->title().isEmpty()) {
                seen << spoken(g->title()) + QStringLiteral(": ") + spoken(l->text());
                break;
            }
    }
    for (QGroupBox *g : window->findChildren<QGroupBox *>())
        if (g->isVisibleTo(window))
            seen << spoken(g->title());
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(window))
            seen << spoken(b->text());
    for (QTabWidget *t : window->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            seen << spoken(t->tabText(i));
    seen.remove(QString());
    return seen;
}

// Every data-aware field shown in the window whose name is no caption the user sees there (a
// column's name, say): "window/widget: name". A date's picker is the calendar of a date whose
// caption the user sees.
QStringList namesNotSeen(QWidget *window)
{
    const QSet<QString> seen = captionsSeen(window);
    const QString calendar = QStringLiteral(" (koledar)");
    QStringList wrong;
    for (FieldLink *link : window->findChildren<FieldLink *>()) {
        auto *w = qobject_cast<QWidget *>(link->parent());
        if (!w || !w->isVisibleTo(window) || w->focusPolicy() == Qt::NoFocus)
            continue;
        QString name = accessibleNameOf(w->focusProxy() ? w->focusProxy() : w);
        if (qobject_cast<QDateEdit *>(w) && name.endsWith(calendar))
            name.chop(calendar.size());
        if (!seen.contains(name))
            wrong << window->objectName() + QLatin1Char('/') + w->objectName() + QStringLiteral(": ") + name;
    }
    return wrong;
}

// Controls of the window that can take the focus (by the tab key or by a click) and that a screen
// reader reads by one name, so that its user cannot tell which of them has the focus:
// "window: name (widget, widget)".
QStringList namesReadTwice(QWidget *window)
{
    QMap<QString, QStringList> stops;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // the widget that takes the focus is walked itself
        if (!w->isVisibleTo(window) || w->focusPolicy() == Qt::NoFocus || w->focusProxy())
            continue;
        QWidget *field = w;   // an inner edit goes by its field's object name
        while (field->objectName().isEmpty() && field->parentWidget() && field->parentWidget() != window)
            field = field->parentWidget();
        stops[accessibleNameOf(w)] << field->objectName();
    }
    QStringList twice;
    for (auto it = stops.cbegin(); it != stops.cend(); ++it)
        if (it.value().size() > 1 && !it.key().isEmpty())
            twice << window->objectName() + QStringLiteral(": ") + it.key() + QStringLiteral(" (") + it.value().join(QStringLiteral(", "))
                         + QLatin1Char(')');
    return twice;
}

} // namespace

class TestFieldNames : public QObject {
    Q_OBJECT

private slots:
    // The label and the field in different panels, a composite whose focus proxy takes the
    // focus, a name the window chose itself, a label changed between two showings.
    void aLabelNamesItsFieldAndTheWidgetThatTakesTheFocus()
    {
        QWidget window;
        auto *left = new QWidget(&window);
        auto *right = new QWidget(&window);
        auto *label = new QLabel(QStringLiteral("Datum &izstopa:"), left);
        auto *composite = new QWidget(right);
        auto *inner = new QDateEdit(composite);
        composite->setFocusProxy(inner);
        label->setBuddy(composite);
        auto *ownLabel = new QLabel(QStringLiteral("Znesek"), left);
        auto *own = new QLineEdit(right);
        own->setAccessibleName(QStringLiteral("Znesek premije v evrih"));
        ownLabel->setBuddy(own);
        auto *ampersand = new QLabel(QStringLiteral("Ime && priimek"), left);
        auto *name = new QLineEdit(right);
        ampersand->setBuddy(name);

        nameFieldsByLabels(&window);
        QCOMPARE(accessibleNameOf(composite), QStringLiteral("Datum izstopa"));
        QCOMPARE(accessibleNameOf(inner), QStringLiteral("Datum izstopa"));
        QCOMPARE(accessibleNameOf(own), QStringLiteral("Znesek premije v evrih"));
        QCOMPARE(accessibleNameOf(name), QStringLiteral("Ime & priimek"));

        // the window relabels the field before it shows it again
        label->setText(QStringLiteral("Datum vstopa"));
        nameFieldsByLabels(&window);
        QCOMPARE(accessibleNameOf(inner), QStringLiteral("Datum vstopa"));
        QCOMPARE(accessibleNameOf(own), QStringLiteral("Znesek premije v evrih"));
    }

    // The date boxes of VIRPN2 and VIRPON, the premium, and every other field of every list,
    // entry and criterion window of the income kinds and of the registers.
    void everyFieldOfEveryWindowHasAName()
    {
        test::MainWindowFixture x;
        FRM022XLeto->Leto = QStringLiteral("2013");
        QList<QWidget *> windows;
        QSet<QWidget *> seen;
        auto add = [&](QWidget *w) {
            if (w && !seen.contains(w)) {
                seen.insert(w);
                windows << w;
            }
        };
        QWidget *vir5900 = nullptr;
        for (const VirOken &v : Viri()) {
            if (v.file == QLatin1String("VIR5900.DAT"))
                vir5900 = v.list;
            add(v.list);
            add(v.entry);
            add(v.criterion);
        }
        for (const QString &name : ImenaEvidenc()) {
            const EvidencaOken r = OknaEvidence(name);
            add(r.list);
            add(r.entry);
        }
        QVERIFY(windows.size() > 40);

        QStringList unnamed;
        QStringList notSeen;
        QStringList readTwice;
        QStringList checked;
        for (QWidget *w : std::as_const(windows)) {
            auto *entry = qobject_cast<TFRM000Dxxx *>(w);
            w->show();
            if (entry)
                entry->ShowRecord(false, 0, 0);
            QCoreApplication::processEvents();
            unnamed += unnamedFields(w);
            notSeen += namesNotSeen(w);
            if (entry)
                readTwice += namesReadTwice(w);
            if (w == vir5900)
                test::screenshot(w, "seznam_vir5900");
            checked << w->objectName();
            if (entry && entry->DSData())
                entry->DSData()->cancel();
            w->hide();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
        QVERIFY2(notSeen.isEmpty(), qPrintable(notSeen.join(QLatin1Char('\n'))));
        QVERIFY2(readTwice.isEmpty(), qPrintable(readTwice.join(QLatin1Char('\n'))));

        // the fields the users missed, by their labels
        const struct {
            const char *window, *field, *name;
        } known[] = {{"FRM022DVirPn2", "DBEDatVstopaZav", "Datum vstopa"},
                     // the two exit dates, the plan's and the insured person's, by their panels
                     {"FRM022DVirPn2", "DBEDatIzstopaZav", "Zavarovanec: Datum izstopa"},
                     {"FRM022DVirPn2", "DBEDatIzstopa", "Zavezanec za dajanje podatkov: Datum izstopa"},
                     {"FRM022DVirPn2", "DBEZnesekPremije", "Znesek premije"},
                     // the date pickers beside the edits are the calendars of the edits' dates
                     {"FRM022DVirPn2", "DTPDatVstopaZav", "Datum vstopa (koledar)"},
                     {"FRM022DVirPn2", "DTPDatIzstopaZav", "Zavarovanec: Datum izstopa (koledar)"},
                     {"FRM022DVirPn2", "DTPDatIzstopa", "Zavezanec za dajanje podatkov: Datum izstopa (koledar)"},
                     // the edit takes the focus only by a click, and is still a second control of the date
                     {"FRM022DVPon", "DTPDatum", "Datum izplačila (koledar)"},
                     {"FRM022DVPon", "DBEDatum", "Datum izplačila"},
                     // the persons by the captions over them, never by their columns
                     {"FRM022DVdh", "DBComboIzplacevalec", "Naziv"},
                     {"FRM022DVdh", "DBComboZavezanec", "Priimek in ime"},
                     {"FRM022DVobr", "DBComboIzplacevalec", "Naziv"},
                     {"FRM022DVobr", "DBComboZavezanec", "Priimek in ime"},
                     {"FRM022DV41", "DBLCIzplacevalec", "Naziv"},
                     {"FRM022DV41", "DBLCZavezanec", "Priimek in ime"},
                     {"FRM022DVirPn2", "DBLCNazivDel", "Naziv"},
                     {"FRM022DVirPn2", "DBLCNazivZav", "Priimek in ime"},
                     // the two quantities by the groups they stand in
                     {"FRM022DV41", "DBEKolNabave", "Pridobitev: Količina"},
                     {"FRM022DV41", "DBEKolProdaje", "Odsvojitev: Količina"},
                     {"FRM022DV5900", "DBEKolProdaje", "Odkup: Količina"},
                     // a picker in a group is the calendar of its edit's date, not named by the group's title
                     {"FRM022DV41", "DBEDatumNabave", "Datum pridobitve"},
                     {"FRM022DV41", "DTPDatumNabave", "Datum pridobitve (koledar)"},
                     {"FRM022DV41", "DBEDatumProdaje", "Datum odsvojitve"},
                     {"FRM022DV41", "DTPDatumProdaje", "Datum odsvojitve (koledar)"}};
        for (const auto &k : known) {
            QWidget *window = nullptr;
            for (QWidget *w : std::as_const(windows))
                if (w->objectName() == QLatin1String(k.window))
                    window = w;
            QVERIFY2(window, k.window);
            QWidget *field = window->findChild<QWidget *>(QLatin1String(k.field));
            QVERIFY2(field, k.field);
            QCOMPARE(accessibleNameOf(field), QString::fromUtf8(k.name));
        }
    }

    // The windows without labels for their texts and tables: each is read by the caption it is
    // shown under (the window's title, its page's tab), the wizard's path box by its row's label.
    void textsAndTablesAreReadByTheirCaptions()
    {
        test::MainWindowFixture x;
        TDMUmik dm;
        TfrmUmik umik(dm);
        TFRM022Uvoz vir(nullptr, 0, 0);
        TFRM022Uvoz vdc(nullptr, 0, 7);
        TFrm022KPrp prenos;
        const struct {
            QWidget *window, *widget;
            QString name;
        } cases[] = {{&umik, umik.dbgPregled, QStringLiteral("Pregled")},
                     {&umik, umik.ELokacija, QStringLiteral("Lokacija podatkov:")}, // Qt reads a buddy's label whole
                     {&vir, vir.Memo1, QStringLiteral("Uvoz podatkov VIR.DAT")},
                     {&vdc, vdc.Memo2, QStringLiteral("Uvoz podatkov VIRVDC.DAT")},
                     {&prenos, prenos.Memo1, QStringLiteral("Prepis starih podatkov v novo podatkovno bazo")},
                     {FRM022Napake, FRM022Napake->MNapake,
                      QStringLiteral("FRM022Napake - Pri izvajanju operacije je prišlo do naslednjih napak ...")}};
        for (const auto &c : cases) {
            c.window->show();
            QCoreApplication::processEvents();
            const QString name = accessibleNameOf(c.widget);
            QCOMPARE(name, c.name);
            // a caption the user sees where the widget stands (the path box: on its own page)
            QVERIFY2(captionsSeen(c.window).contains(spoken(name)) || captionsSeen(c.widget->parentWidget()).contains(spoken(name)),
                     qPrintable(name));
            c.window->hide();
        }
    }
};

QTEST_MAIN(TestFieldNames)
#include "tst_fieldnames.moc"
