// A wide kind's list printed to PDF, as "Pregled VIR5900" -> "Natisni" prints it: the title is
// whole, no heading or cell is drawn over its neighbour, and the window's sort mark is not on
// the paper.

#include "F000Sxxx.h"
#include "KQZSeznam.h"
#include "U022Vir.h"
#include "bandreport.h"
#include "dbwidgets.h"
#include "mainwindowfixture.h"
#include "../framework/testwindows.h"

#include <QAction>
#include <QProcess>
#include <QRegularExpression>

using namespace kqz;

namespace {

struct Word {
    double xMin, yMin, xMax, yMax;
    QString text;
};

// The words of the PDF's first page with their boxes, as pdftotext finds them.
QList<Word> words(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)};
    }
    return out;
}

} // namespace

class TestSeznamTisk : public QObject {
    Q_OBJECT

private slots:
    void wideListPrintsReadably()
    {
        test::MainWindowFixture x;
        InstallKQZSeznam();
        NastaviDelovnoLeto([] { return QStringLiteral("2013"); });
        const double izp = x.addPerson(QStringLiteral("P"), QStringLiteral("Zavarovalnica Triglav d.d. Ljubljana ŠŠŠ"), QString(),
                                       QStringLiteral("12345679"));
        const double zav = x.addPerson(QStringLiteral("Z"), QStringLiteral("Maximilian Alexander"), QStringLiteral("Wolkenstein-Trostburg"),
                                       QStringLiteral("76543218"));
        for (int i = 0; i < 3; ++i)
            x.addRow(QStringLiteral("vir5900"), {{QStringLiteral("LL"), QStringLiteral("2013")},
                                                 {QStringLiteral("ID_POsebe"), izp},
                                                 {QStringLiteral("ID_Zavezanec"), zav},
                                                 {QStringLiteral("ID_Vrsta5900"), 1},
                                                 {QStringLiteral("Oznaka"), QStringLiteral("SI0031234567890123AB")},
                                                 {QStringLiteral("Dat_nab"), QDate(2013, 2, 1)},
                                                 {QStringLiteral("Kol_nab"), 1234567890},
                                                 {QStringLiteral("Dat_prod"), QDate(2013, 9, 30)},
                                                 {QStringLiteral("Kol_prod"), 1234567890},
                                                 {QStringLiteral("Obresti_prod"), 9876543.21},
                                                 {QStringLiteral("Rezident"), QStringLiteral("R")}});
        const KindRow *kind = KindTable::instance().kind(QStringLiteral("VIR5900.DAT"));
        kind->PocistiKriterij();
        TFRM000Sxxx *list = kind->list;
        list->SetKriterij(kind->criterion);
        list->SetPodrobnosti(kind->entry);
        list->ShowList(0);
        QVERIFY(test::activate(list));
        QCOMPARE(list->DSData()->recordCount(), 3);
        QVERIFY(list->ANatisni->isEnabled());

        const QString pdf = x.env.root() + QStringLiteral("/vir5900.pdf");
        BandReport::redirectPrinting(pdf);
        list->ANatisni->trigger();
        QVERIFY(QFile::exists(pdf));
        list->done(2);
        if (!qEnvironmentVariable("KQZ_SCREENSHOTS").isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                                                           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                                           qEnvironmentVariable("KQZ_SCREENSHOTS") + QStringLiteral("/vir5900-seznam")});

        // the title whole, on one line
        const QStringList pages = test::pdfPages(pdf);
        QVERIFY(!pages.isEmpty());
        const QString title = QStringLiteral("Seznam podatkov za obresti, dosežene ob odsvojitvi ali odkupu oziroma unovčitvi "
                                             "diskontiranega dolžniškega vrednostnega papirja");
        QVERIFY2(pages.first().simplified().contains(title), qPrintable(pages.first()));
        // the window's sort mark stays in the window
        QVERIFY2(!pages.first().contains(QStringLiteral(" *")), qPrintable(pages.first()));

        // no two words of one line overlap: nothing is drawn over its neighbour
        const QList<Word> all = words(pdf);
        QVERIFY(all.size() > 20);
        for (int i = 0; i < all.size(); ++i)
            for (int j = i + 1; j < all.size(); ++j) {
                const Word &a = all[i], &b = all[j];
                const bool sameLine = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > 2;
                const double overlap = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                QVERIFY2(!sameLine || overlap <= 0.5, qPrintable(a.text + QStringLiteral(" / ") + b.text));
            }
        // and every word lies on the page
        for (const Word &w : all)
            QVERIFY2(w.xMin >= 0 && w.xMax <= 842, qPrintable(w.text));
    }
};

QTEST_MAIN(TestSeznamTisk)
#include "tst_seznamtisk.moc"
