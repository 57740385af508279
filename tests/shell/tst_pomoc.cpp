#include "BeriReg.h"
#include "U022Meni.h"
#include "Uhelp.h"
#include "help.h"
#include "paths.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

using namespace kqz;

namespace {

const QString kSourceRoot = QStringLiteral(KQZ_TEST_DATA "/../..");

// Help topics written as string literals in the program's sources ("...\\X.htm"), each with the
// file that names it.
QMap<QString, QString> topicsInSources()
{
    QMap<QString, QString> topics;
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*\\.htm)\""), QRegularExpression::CaseInsensitiveOption);
    for (const char *dir : {"platform", "framework", "shell", "entry", "delivery", "tools"}) {
        QDirIterator it(kSourceRoot + QLatin1Char('/') + QLatin1String(dir), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                QString topic = m.next().captured(1);
                topic.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
                // ".htm" alone ends a topic built from parts; those are read from the record
                if (topic.startsWith(QLatin1Char('.')))
                    continue;
                topics.insert(topic, QDir(kSourceRoot).relativeFilePath(file));
            }
        }
    }
    return topics;
}

// Every topic the program opens: the help record, the menu's help entries, the contents and the
// literals of the sources.
QMap<QString, QString> programTopics()
{
    QMap<QString, QString> topics = topicsInSources();
    const THelpRec &h = HelpRec;
    for (const QString &t : {h.Izplacevalci, h.IzplacevalciVnos, h.Zavezanci, h.Skupnosti, h.PregledPodatkov, h.IzpisPodatkov, h.DostavaULMO,
                             h.PogostaVprasanja, h.UvozPodatkov, h.UmikPodatkov, h.DeloSProgramom, h.Pomoc})
        topics.insert(t, QStringLiteral("HelpRec"));
    for (auto it = h.Dostava.begin(); it != h.Dostava.end(); ++it)
        topics.insert(*it, QStringLiteral("HelpRec.Dostava ") + it.key());
    for (auto it = h.Vnos.begin(); it != h.Vnos.end(); ++it)
        topics.insert(*it, QStringLiteral("HelpRec.Vnos ") + it.key());
    for (const MenuEntry &e : MainMenuTable())
        if (e.command == Command::HelpTopic)
            topics.insert(QString::fromUtf8(e.target), QStringLiteral("menu ") + QString::fromUtf8(e.caption));
    topics.insert(HelpContentsTopic, QStringLiteral("contents"));
    return topics;
}

QStringList pagesIn(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, {QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

QString readUtf8(const QString &file, bool *valid)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *valid = false;
        return QString();
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(f.readAll());
    *valid = !decode.hasError();
    return text;
}

// The local pages a page links to (anchors and style sheets included), as absolute paths.
QStringList linksOf(const QString &page, const QString &text)
{
    static const QRegularExpression href(QStringLiteral("(?:href|src)=\"([^\"#]*)(?:#[^\"]*)?\""));
    QStringList out;
    for (auto m = href.globalMatch(text); m.hasNext();) {
        const QString target = m.next().captured(1);
        if (target.isEmpty() || target.contains(QLatin1String("://")))
            continue;
        out << QDir::cleanPath(QFileInfo(page).absolutePath() + QLatin1Char('/') + QUrl::fromPercentEncoding(target.toUtf8()));
    }
    return out;
}

} // namespace

class TestPomoc : public QObject {
    Q_OBJECT

    test::TestEnvironment *env = nullptr;

private slots:
    void init() { env = new test::TestEnvironment; }
    void cleanup()
    {
        delete env;
        env = nullptr;
    }

    // Every topic the program names has its page, both among the shipped files and where the
    // program looks for them beside itself.
    void everyTopicHasAPage_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::newRow("shipped") << kSourceRoot + QStringLiteral("/data/DOC/HELP");
        OberiReg();
        QTest::newRow("beside the program") << BeriReg->Help;
    }

    void everyTopicHasAPage()
    {
        QFETCH(QString, directory);
        QVERIFY2(QFileInfo(directory).isDir(), qPrintable(directory));
        const QMap<QString, QString> topics = programTopics();
        // the help record's topics, the delivery topics of every file, the menu's, the contents
        QVERIFY(topics.size() >= 30);
        QStringList missing;
        for (auto it = topics.begin(); it != topics.end(); ++it)
            if (resolveHelpTopic(directory, it.key()).isEmpty())
                missing << it.key() + QStringLiteral("  (") + it.value() + QLatin1Char(')');
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // F1 with the help as installed beside the program opens a page, never the warning.
    void helpOpensPagesBesideTheProgram()
    {
        OberiReg();
        setHelpFile(BeriReg->Help + QStringLiteral("/morvik.chm"));
        QList<QUrl> opened;
        setUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        const QMap<QString, QString> topics = programTopics();
        for (auto it = topics.begin(); it != topics.end(); ++it)
            QVERIFY2(showHelpTopic(it.key()), qPrintable(it.key()));
        QVERIFY(showHelpTopic(QString()));
        setUrlOpener({});
        setHelpFile(QString());
        QCOMPARE(opened.size(), topics.size() + 1);
        QCOMPARE(env->dialogs.messages.size(), 0);
        for (const QUrl &u : opened)
            QVERIFY2(QFileInfo(u.toLocalFile()).isFile(), qPrintable(u.toString()));
    }

    // Each page is UTF-8 HTML in Slovene with a title and a heading, its links lead to pages that
    // exist, and the contents reach every page.
    void pagesAreWholeAndLinked()
    {
        const QString dir = QDir::cleanPath(kSourceRoot + QStringLiteral("/data/DOC/HELP"));
        const QStringList pages = pagesIn(dir);
        QVERIFY(pages.size() >= 30);
        QHash<QString, QStringList> links;
        for (const QString &page : pages) {
            bool valid = false;
            const QString text = readUtf8(page, &valid);
            QVERIFY2(valid, qPrintable(page));
            QVERIFY2(text.contains(QLatin1String("<html lang=\"sl\">")), qPrintable(page));
            QVERIFY2(text.contains(QLatin1String("<meta charset=\"utf-8\">")), qPrintable(page));
            static const QRegularExpression title(QStringLiteral("<title>[^<]+</title>"));
            QVERIFY2(title.match(text).hasMatch(), qPrintable(page));
            QVERIFY2(text.contains(QLatin1String("<h1>")), qPrintable(page));
            QVERIFY2(!text.contains(QStringLiteral("Ne najdem strani pomoči")), qPrintable(page));
            // more than a heading: what the window is for and how it is used
            QVERIFY2(text.count(QLatin1String("<p>")) + text.count(QLatin1String("<li>")) >= 3, qPrintable(page));
            for (const QString &target : linksOf(page, text))
                QVERIFY2(QFileInfo(target).isFile(), qPrintable(page + QStringLiteral(" -> ") + target));
            links.insert(QDir::cleanPath(page), linksOf(page, text));
        }
        QSet<QString> reached{dir + QStringLiteral("/index.htm")};
        QStringList queue{dir + QStringLiteral("/index.htm")};
        while (!queue.isEmpty()) {
            const QString page = queue.takeFirst();
            for (const QString &target : links.value(page))
                if (target.endsWith(QLatin1String(".htm")) && !reached.contains(target)) {
                    reached.insert(target);
                    queue << target;
                }
        }
        for (const QString &page : pages)
            QVERIFY2(reached.contains(QDir::cleanPath(page)), qPrintable(page + QStringLiteral(" is not reached from the contents")));
    }
};

KQZ_TEST_MAIN(TestPomoc)
#include "tst_pomoc.moc"
