#include "F015TVRA.h"

#include "BeriReg.h"
#include "UOrodja.h"
#include "codepage.h"
#include "database.h"
#include "dialogs.h"
#include "durablefile.h"
#include "guard.h"
#include "numbers.h"
#include "tablerepair.h"
#include "tables.h"
#include "U022Katalog.h"

#include <algorithm>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kqz {

TFRM015TVRA *FRM015TVRA = nullptr;

namespace {

QString withSeparator(const QString &dir)
{
    QString d = QDir::toNativeSeparators(dir);
    if (!d.isEmpty() && !d.endsWith(QDir::separator()))
        d += QDir::separator();
    return d;
}

QString now()
{
    const QDateTime t = QDateTime::currentDateTime();
    return formatDate(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
}

// A name read from a file, fit for one line of a list or a report: its control characters
// (line breaks among them) are shown escaped, never acted on.
QString shownName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            out += (u < 0x100 ? QStringLiteral("\\x") : QStringLiteral("\\u"))
                   + QString::number(u, 16).toUpper().rightJustified(u < 0x100 ? 2 : 4, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Beside the database, from the moment a rebuilt file is about to take its place until the
// run's reports are written: what the rebuild kept and lost, so that a run cut off after the
// swap is reported by the next one.
QString pendingOutcomeFile(const QString &directory)
{
    return QDir(QDir::fromNativeSeparators(directory)).filePath(databaseFileName() + QStringLiteral(".obnova-izid"));
}

QString pluvoExecutable()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Pluvo.exe");
#else
    return QStringLiteral("pluvo");
#endif
}

} // namespace

// The tables of Morvik2013's database as the program builds them, each with its marker; the
// table of schema markers is recognised, its rows are written anew.
QList<TableRepair::KnownTable> knownTables()
{
    QList<TableRepair::KnownTable> out;
    for (const CatalogueTable &t : SchemaCatalogue()) {
        QStringList former;
        for (const QStringList &version : formerFitTriggers(t.definition))
            former << version;
        out.append({t.definition.name, createStatements(t.definition), true, t.definition.marker, former});
    }
    // Its rows are not copied: the repair writes the markers of the tables it built in the
    // program's own form.
    out.append({markerTableName(),
                {QStringLiteral("CREATE TABLE %1 (table_name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, version INTEGER NOT NULL, "
                                "description TEXT, locale INTEGER) STRICT").arg(quoteIdentifier(markerTableName()))},
                false, std::nullopt});
    return out;
}

TFRM015TVRA::TFRM015TVRA(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRM015TVRA"));
    setFont(QFont(QStringLiteral("Arial CE"), 8));

    Label1 = new QLabel(QStringLiteral("Izberite program, katerega podatke želite obnoviti..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    LIzbira = new QLabel(this);
    LIzbira->setObjectName(QStringLiteral("LIzbira"));
    CLBIzbira = new QListWidget(this);
    CLBIzbira->setObjectName(QStringLiteral("CLBIzbira"));
    CLBIzbira->setMaximumHeight(90);
    LIzbira->setBuddy(CLBIzbira);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TS1 = new QWidget;
    TS1->setObjectName(QStringLiteral("TS1"));
    TS2 = new QWidget;
    TS2->setObjectName(QStringLiteral("TS2"));
    LBRezultati = new QListWidget(TS1);
    LBRezultati->setObjectName(QStringLiteral("LBRezultati"));
    LBPodrobnosti = new QListWidget(TS2);
    LBPodrobnosti->setObjectName(QStringLiteral("LBPodrobnosti"));
    for (QListWidget *l : {LBRezultati, LBPodrobnosti}) {
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto *box = new QVBoxLayout(l->parentWidget());
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(l);
    }
    PageControl1->addTab(TS1, QStringLiteral("Rezultati"));
    PageControl1->addTab(TS2, QStringLiteral("Podrobnosti"));
    // each list fills its page: a screen reader reads it by the page's tab
    LBRezultati->setAccessibleName(QStringLiteral("Rezultati"));
    LBPodrobnosti->setAccessibleName(QStringLiteral("Podrobnosti"));

    GBStatus = new QGroupBox(QStringLiteral("Status"), this);
    GBStatus->setObjectName(QStringLiteral("GBStatus"));
    PBNapredovanje = new QProgressBar(GBStatus);
    PBNapredovanje->setObjectName(QStringLiteral("PBNapredovanje"));
    PBNapredovanje->setRange(0, 100);
    PBNapredovanje->setTextVisible(false);
    Label3 = new QLabel(QStringLiteral("Obdelujem tabelo: "), GBStatus);
    Label3->setObjectName(QStringLiteral("Label3"));
    LTabela = new QLabel(GBStatus);
    LTabela->setObjectName(QStringLiteral("LTabela"));
    LStatus = new QLabel(GBStatus);
    LStatus->setObjectName(QStringLiteral("LStatus"));
    LPrekini = new QLabel(QStringLiteral("postopek prekinitve je v teku ..."), this);
    LPrekini->setObjectName(QStringLiteral("LPrekini"));
    LPrekini->hide();
    BBIzvedi = new QPushButton(QStringLiteral("Obnovi"), this);
    BBIzvedi->setObjectName(QStringLiteral("BBIzvedi"));
    BBIzvedi->setDefault(true);
    BBPreklici = new QPushButton(QStringLiteral("Prekliči"), this);
    BBPreklici->setObjectName(QStringLiteral("BBPreklici"));

    auto *table = new QHBoxLayout;
    table->addWidget(Label3);
    table->addWidget(LTabela, 1);
    auto *status = new QVBoxLayout(GBStatus);
    status->addWidget(PBNapredovanje);
    status->addLayout(table);
    status->addWidget(LStatus);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LPrekini);
    buttons->addStretch();
    buttons->addWidget(BBIzvedi);
    buttons->addWidget(BBPreklici);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(LIzbira);
    layout->addWidget(CLBIzbira);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(GBStatus);
    layout->addLayout(buttons);
    resize(600, 520);

    connect(BBIzvedi, &QPushButton::clicked, this, [this] { guarded(this, [this] { BBIzvediClick(); }); });
    // The cancel button keeps its Cancel result during a run: the dialog closes once the run
    // has ended.
    connect(BBPreklici, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { BBPrekliciClick(); });
        if (m_running)
            connect(this, &TFRM015TVRA::finishedRun, this, [this] { done(2); }, Qt::SingleShotConnection);
        else
            done(2);
    });

    FormCreate();
}

TFRM015TVRA::~TFRM015TVRA() = default;

void TFRM015TVRA::FormCreate()
{
    Pripona = UtilitySuffix(QCoreApplication::arguments());
    const QString app = QCoreApplication::applicationDirPath();
    PluvoPath = QDir(app).filePath(pluvoExecutable());
    ReportDirectory = app;
    if (!QFileInfo(app).isWritable() && BeriReg && makePrivateDirectory(BeriReg->Skupni))
        ReportDirectory = BeriReg->Skupni;
    RemoveUnfinishedRebuilds();
}

void TFRM015TVRA::RemoveUnfinishedRebuilds()
{
    // A rebuild cut off by a kill leaves its half-written new file beside the database: it is
    // nobody's data. Removed only where no other program works on the directory.
    for (const auto &area : RegisteredAreas(ObnovaKey + QStringLiteral("\\Podatki") + Pripona)) {
        const QString dir = QDir::fromNativeSeparators(area.second);
        if (dir.isEmpty() || !QFileInfo::exists(unfinishedRebuildFile(dir)) || DataDirectoryLock::isHeldElsewhere(dir))
            continue;
        DataDirectoryLock lock(dir);
        if (!lock.tryLock())
            continue;
        // The mark of an unclean end of the main program stays for its next start.
        lock.setEndsClean(!lock.previousEndUnclean());
        removeUnfinishedRebuild(dir);
    }
}

int TFRM015TVRA::ShowRepair() { return DialogService::current().exec(this); }

void TFRM015TVRA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(); });
}

void TFRM015TVRA::FormShow()
{
    CLBIzbira->setEnabled(true);
    PageControl1->setCurrentWidget(TS1);
    LBRezultati->clear();
    LBPodrobnosti->clear();
    LStatus->clear();
    LStatus->show();
    LTabela->clear();
    LTabela->hide();
    Label3->hide();
    BBIzvedi->setEnabled(true);
    PBNapredovanje->setValue(0);
    LPrekini->hide();
    LIzbira->setText(QStringLiteral("Izberi programe, ki jih želiš obnoviti:"));
    LIzbira->show();
    CLBIzbira->show();
    FillAreaList(CLBIzbira, ObnovaKey + QStringLiteral("\\Podatki") + Pripona);
    setWindowTitle(QStringLiteral("FRM015TVRA - Obnova tabel"));
    BBIzvedi->setText(QStringLiteral("Obnovi"));
    m_vrstica = 0;
}

void TFRM015TVRA::BBPrekliciClick()
{
    LPrekini->show();
    m_prekini = true;
}

void TFRM015TVRA::reject()
{
    if (m_running)
        BBPrekliciClick();
    else
        done(2);
}

void TFRM015TVRA::T1RepairProgress(qint64 record, int percent)
{
    PBNapredovanje->setValue(percent);
    LStatus->setText(QStringLiteral("Obdelujem vrstico ") + QString::number(record) + QStringLiteral("..."));
    QCoreApplication::processEvents();
}

void TFRM015TVRA::T1RepairLog(const QString &message)
{
    ++m_vrstica;
    // The findings name tables and carry texts read from the file: one line each, whatever they hold.
    LBPodrobnosti->addItem(QString::number(m_vrstica) + QStringLiteral(". ") + shownName(message));
    LBPodrobnosti->scrollToBottom();
}

void TFRM015TVRA::addResult(const QString &line)
{
    LBRezultati->addItem(line);
    LBRezultati->scrollToBottom();
}

// An error of the repair in the details, in Slovene; the engine's own words, where it gave
// them, follow in parentheses.
void TFRM015TVRA::logError(const std::exception &e)
{
    const auto *error = dynamic_cast<const Error *>(&e);
    if (!error) {
        T1RepairLog(QStringLiteral("Nepričakovana napaka (%1).").arg(QString::fromUtf8(e.what())));
        return;
    }
    QString line = error->message();
    if (!error->details().isEmpty()) {
        const bool stop = line.endsWith(QLatin1Char('.'));
        if (stop)
            line.chop(1);
        line += QStringLiteral(" (") + error->details() + QLatin1Char(')') + (stop ? QStringLiteral(".") : QString());
    }
    T1RepairLog(line);
}

QString TFRM015TVRA::successLine(const TableRepair::Loss &loss) const
{
    QString line = QString::number(m_tabela) + QStringLiteral(". Obnova uspela");
    if (loss.lost > 0)
        line += QStringLiteral(", izgubljenih vrstic: ") + QString::number(loss.lost);
    else if (loss.unknown)
        line += QStringLiteral(", del vrstic je izgubljen");
    else if (loss.unverified)
        line += QStringLiteral(", ni mogoče preveriti, ali so ohranjene vse vrstice");
    if (loss.cut > 0)
        line += QStringLiteral(", vrstic brez dela vsebine: ") + QString::number(loss.cut);
    if (loss.schemaRefused)
        line += QStringLiteral(", neveljavni ukazi v zgradbi tabele niso bili izvedeni");
    return line + QStringLiteral(". Tabela: ");
}

void TFRM015TVRA::noteLoss(const TableRepair &t1, const TableRepair::Loss &loss)
{
    if (!loss.any())
        return;
    m_izgubljeno += loss.lost;
    m_neznano = m_neznano || loss.unknown;
    m_nepreverjeno = m_nepreverjeno || loss.unverified;
    m_zavrnjeno = m_zavrnjeno || loss.schemaRefused;
    m_okrnjeno += loss.cut;
    const QString kept = QDir::toNativeSeparators(t1.keptDamagedFile());
    if (!kept.isEmpty() && !m_okvarjene.contains(kept))
        m_okvarjene << kept;
}

void TFRM015TVRA::repairTable(TableRepair &t1, const QString &directory, const QString &table)
{
    LTabela->setText(shownName(table));
    ++m_tabela;
    try {
        t1.repair(table);
        t1.openAndClose(table);
        addResult(successLine(t1.lossOf(table)) + directory + shownName(table) + QStringLiteral(". Datum: ") + now());
    } catch (const std::exception &e) {
        logError(e);
        addResult(QString::number(m_tabela) + QStringLiteral(". Napaka pri obnovi tabele: ") + directory + shownName(table)
                  + QStringLiteral(". Datum: ") + now());
        m_napaka = true;
    }
    t1.close();
}

TableRepair::Loss TFRM015TVRA::lossOfTables(const TableRepair &t1, const QStringList &tables)
{
    TableRepair::Loss all;
    for (const QString &table : tables) {
        const TableRepair::Loss l = t1.lossOf(table);
        all.lost += l.lost;
        all.unknown = all.unknown || l.unknown;
        all.unverified = all.unverified || l.unverified;
        all.schemaRefused = all.schemaRefused || l.schemaRefused;
        all.cut += l.cut;
    }
    return all;
}

void TFRM015TVRA::noteUnverified(const TableRepair &t1, const QStringList &tables)
{
    for (const QString &table : tables)
        if (t1.lossOf(table).unverified && !m_nepreverjeneTabele.contains(shownName(table)))
            m_nepreverjeneTabele << shownName(table);
}

void TFRM015TVRA::repairArea(const QString &directory)
{
    if (directory.isEmpty())
        return;
    TableRepair t1(QDir::fromNativeSeparators(directory));
    t1.KnownTables = knownTables();
    t1.OnRepairProgress = [this](qint64 r, int p) { T1RepairProgress(r, p); };
    t1.OnRepairLog = [this](const QString &m) { T1RepairLog(m); };
    // The cancel button stops a reading of the pages, and with it the run.
    t1.Cancelled = [this] { return m_prekini; };
    const auto stopped = qScopeGuard([&] {
        m_ustavljeno = m_ustavljeno || t1.salvageStopped();
        // A rebuilt file in place, or a journal set aside: the run is told, cancelled or not.
        m_zamenjano = m_zamenjano || !t1.keptDamagedFile().isEmpty() || !t1.foreignLogs().isEmpty();
        if (!t1.foreignJournal().isEmpty())
            m_tujiDnevniki << QDir::toNativeSeparators(t1.foreignJournal());
        for (const QString &log : t1.foreignLogs())
            m_tujiZapisi << QDir::toNativeSeparators(log);
        if (!t1.unusableJournal().isEmpty())
            m_nerazveljavljeni << QDir::toNativeSeparators(t1.unusableJournal());
    });
    // An area without a database adds no lines, as one without tables.
    if (t1.noDatabase())
        return;
    // Something that is no file at the database's name or a log's: said, never opened, and the
    // run does not end as a success.
    if (const QString why = t1.unusableFiles(); !why.isEmpty()) {
        ++m_tabela;
        T1RepairLog(why);
        m_neuporabne << why;
        addResult(QString::number(m_tabela) + QStringLiteral(". Napaka pri obnovi tabele: ") + directory + databaseFileName()
                  + QStringLiteral(". Datum: ") + now());
        m_napaka = true;
        return;
    }
    removeUnfinishedRebuild(QDir::fromNativeSeparators(directory));
    reportCutOffRun(directory);
    // Something that is no file put at the database's names while the run went on (the engine
    // refuses to open it): the area's repair ends there, and the message says why.
    const auto refused = [&] {
        const QString why = t1.unusableFiles();
        if (why.isEmpty())
            return false;
        if (!m_neuporabne.contains(why))
            m_neuporabne << why;
        return true;
    };
    t1.OnBeforeReplace = [this, &t1, directory] { writePendingOutcome(t1, directory); };
    Label3->show();
    LTabela->show();
    LTabela->setText(databaseFileName());
    QStringList tables;
    try {
        try {
            tables = t1.tables();
        } catch (const DatabaseError &e) {
            // Without its list of tables the engine cannot read the file: its rows are read
            // from its pages, by its own schema where that survives, else by the tables the
            // program knows.
            if (!isReadFailure(e.code()) || refused())
                throw;
            logError(e);
            t1.close();
            t1.salvageFromPages();
            tables = t1.tables();
        }
    } catch (const std::exception &e) {
        // Nothing of the database could be read back.
        ++m_tabela;
        logError(e);
        addResult(QString::number(m_tabela) + QStringLiteral(". Napaka pri obnovi tabele: ") + directory + databaseFileName()
                  + QStringLiteral(". Datum: ") + now());
        m_napaka = true;
        m_nicNiOstalo = m_nicNiOstalo || !refused();
        return;
    }
    t1.close();
    for (const QString &table : std::as_const(tables)) {
        if (t1.salvageStopped())
            break;
        repairTable(t1, directory, table);
        if (refused())
            break;
    }
    if (t1.salvageStopped())
        return;
    if (refused()) {
        // What a rebuild put in place before stays told.
        noteLoss(t1, lossOfTables(t1, tables));
        noteUnverified(t1, tables);
        t1.close();
        return;
    }

    // The tables may all be sound while the file is not (its free-page list, pages no table
    // owns): the program checks the whole file at start and would refuse it.
    LTabela->setText(databaseFileName());
    const auto lossOfAll = [&] { return lossOfTables(t1, tables); };
    const TableRepair::Loss before = lossOfAll();
    try {
        if (t1.repairWholeFile()) {
            ++m_tabela;
            TableRepair::Loss loss = lossOfAll();
            loss.lost -= before.lost;
            loss.unknown = loss.unknown && !before.unknown;
            loss.unverified = loss.unverified && !before.unverified;
            loss.schemaRefused = loss.schemaRefused && !before.schemaRefused;
            loss.cut -= before.cut;
            addResult(successLine(loss) + directory + databaseFileName() + QStringLiteral(". Datum: ") + now());
        }
    } catch (const std::exception &e) {
        ++m_tabela;
        logError(e);
        addResult(QString::number(m_tabela) + QStringLiteral(". Napaka pri obnovi tabele: ") + directory + databaseFileName()
                  + QStringLiteral(". Datum: ") + now());
        m_napaka = true;
        refused();
    }
    // A table whose statement in the file's schema was refused and that the program does not
    // know could not be rebuilt: its rows are only in the kept damaged file.
    for (const QString &gone : t1.droppedTables()) {
        if (tables.contains(gone, Qt::CaseInsensitive))
            continue;
        tables << gone;
        ++m_tabela;
        addResult(QString::number(m_tabela) + QStringLiteral(". Napaka pri obnovi tabele: ") + directory + shownName(gone) + QStringLiteral(". Datum: ") + now());
        m_napaka = true;
    }
    noteLoss(t1, lossOfAll());
    noteUnverified(t1, tables);
    t1.close();
}

bool TFRM015TVRA::writeReport(const QString &fileName, const QListWidget *list) const
{
    // The reports name the user's tables and files: private to the user, as the data directory
    // is, and Tavra's own: never written through a link at their names.
    const QString path = QDir(ReportDirectory).filePath(fileName);
    QByteArray bytes;
    for (int i = 0; i < list->count(); ++i)
        bytes += toCp1250(list->item(i)->text()) + "\r\n";
    // Whole or not at all: a disk that fills up keeps the last run's report instead of a cut one.
    return writePrivateFileWhole(path, bytes, nullptr, LinkAtName::Replace);
}

void TFRM015TVRA::BBIzvediClick()
{
    // The progress events let clicks through: a second run never starts inside the first.
    if (m_running)
        return;
    PBNapredovanje->setValue(0);
    CLBIzbira->setEnabled(false);
    LBRezultati->clear();
    LBPodrobnosti->clear();
    m_tabela = 0;
    m_vrstica = 0;
    m_napaka = false;
    m_prekini = false;
    m_ustavljeno = false;
    m_izgubljeno = 0;
    m_neznano = false;
    m_nepreverjeno = false;
    m_nepreverjeneTabele.clear();
    m_nicNiOstalo = false;
    m_zavrnjeno = false;
    m_okvarjene.clear();
    m_earlierOutcome.clear();
    m_zamenjano = false;
    m_tujiDnevniki.clear();
    m_tujiZapisi.clear();
    m_neuporabne.clear();
    m_nerazveljavljeni.clear();
    m_okrnjeno = 0;
    const auto listBack = qScopeGuard([this] {
        m_running = false;
        CLBIzbira->setEnabled(CLBIzbira->count() != 1);
        emit finishedRun();
    });

    QStringList directories;
    for (const QString &d : CheckedAreaDirectories(CLBIzbira, ObnovaKey + QStringLiteral("\\Podatki") + Pripona))
        directories << withSeparator(d);
    if (directories.isEmpty()) {
        showMessage(MessageKind::Information, QStringLiteral("Izberite podatke, ki jih želite obnoviti."));
        return;
    }
    // A database that a running Morvik2013 holds is never touched; the others stay locked for
    // the run, so that Morvik2013 cannot start on them meanwhile.
    std::vector<std::unique_ptr<DataDirectoryLock>> locks;
    if (!LockDataDirectories(directories, locks))
        return;

    m_running = true;
    for (const QString &d : std::as_const(directories))
        if (!m_ustavljeno)
            repairArea(d);
    locks.clear();

    // A run that has put a rebuilt file in place ends with its end message all the same.
    if (m_prekini && !m_zamenjano) {
        LStatus->setText(QStringLiteral("Operacija prekinjena (") + QString::number(0) + QStringLiteral(")."));
        LTabela->clear();
        BBIzvedi->setEnabled(true);
        PBNapredovanje->setValue(0);
        LPrekini->hide();
        return;
    }
    LStatus->hide();
    LPrekini->hide();
    const bool results = writeReport(QStringLiteral("OBNOVAR.TXT"), LBRezultati);
    const bool details = writeReport(QStringLiteral("OBNOVAP.TXT"), LBPodrobnosti);
    // What the reports now hold needs no telling at the next run.
    if (results)
        for (const QString &d : std::as_const(directories))
            QFile::remove(pendingOutcomeFile(d));
    if (results && details) {
        const QString dir = withSeparator(ReportDirectory);
        addResult(QStringLiteral("Rezultati so v datoteki ") + dir + QStringLiteral("OBNOVAR.TXT"));
        LBPodrobnosti->addItem(QStringLiteral("Rezultati so v datoteki ") + dir + QStringLiteral("OBNOVAP.TXT"));
        LBPodrobnosti->scrollToBottom();
    }
    showMessage(m_napaka || m_izgubljeno > 0 || m_neznano || m_nepreverjeno || m_zavrnjeno || m_okrnjeno > 0 || !m_nerazveljavljeni.isEmpty()
                    ? MessageKind::Warning
                    : MessageKind::Information,
                endMessage());
}

void TFRM015TVRA::writePendingOutcome(const TableRepair &t1, const QString &directory)
{
    // "K<TAB>the kept file" and one "T<TAB>name<TAB>lost<TAB>unknown<TAB>unverified<TAB>refused<TAB>cut"
    // per table, after what a cut-off run before this one left untold (the losses of this run
    // add up in `t1`, so its own earlier note is replaced).
    QByteArray bytes = m_earlierOutcome.value(directory);
    bytes += "K\t" + QDir::toNativeSeparators(t1.keptDamagedFile()).toUtf8() + '\n';
    for (const QString &table : t1.tablesWithLoss()) {
        const TableRepair::Loss l = t1.lossOf(table);
        bytes += QStringLiteral("T\t%1\t%2\t%3\t%4\t%5\t%6\n")
                     .arg(shownName(table))
                     .arg(l.lost)
                     .arg(int(l.unknown))
                     .arg(int(l.unverified))
                     .arg(int(l.schemaRefused))
                     .arg(l.cut)
                     .toUtf8();
    }
    QString why;
    if (!writePrivateFileWhole(pendingOutcomeFile(directory), bytes, &why, LinkAtName::Replace))
        T1RepairLog(QStringLiteral("Izida obnove ni mogoče zapisati v %1: %2").arg(QDir::toNativeSeparators(pendingOutcomeFile(directory)), why));
}

void TFRM015TVRA::reportCutOffRun(const QString &directory)
{
    const QString path = pendingOutcomeFile(directory);
    // The note is Tavra's own: a link at its name leads to a file of someone else's, which is
    // neither read nor written.
    if (removeLink(path)) {
        T1RepairLog(QStringLiteral("Namesto zapisa o izidu prejšnje obnove je bila v mapi %1 povezava na drugo datoteko; povezava je "
                                   "odstranjena, datoteka, na katero je kazala, ni bila ne prebrana ne spremenjena.")
                        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        return;
    }
    // Nor is anything but a file read for it (a pipe would never answer).
    QFile f(path);
    if (!openOwnFileForReading(f))
        return;
    const QDateTime when = QFileInfo(f).lastModified();
    // The note is the program's own, but a file in the data directory all the same: read with care.
    const QByteArray text = f.read(1 << 20);
    f.close();
    m_earlierOutcome.insert(directory, text);
    const QString date = formatDate(when.date()) + QLatin1Char(' ') + when.time().toString(QStringLiteral("HH:mm:ss"));
    QStringList keptFiles;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 2 && f.at(0) == "K") {
            const QString kept = shownName(QString::fromUtf8(f.at(1)));
            if (!kept.isEmpty() && !keptFiles.contains(kept))
                keptFiles << kept;
            continue;
        }
        // The count of rows kept without part of their values came later: a note without it has none.
        if ((f.size() != 6 && f.size() != 7) || f.at(0) != "T")
            continue;
        TableRepair::Loss l;
        // A count no file of rows could hold is damage, not a loss to add up.
        l.lost = std::clamp<qint64>(f.at(2).toLongLong(), 0, qint64(1) << 40);
        l.unknown = f.at(3) == "1";
        l.unverified = f.at(4) == "1";
        l.schemaRefused = f.at(5) == "1";
        l.cut = f.size() > 6 ? std::clamp<qint64>(f.at(6).toLongLong(), 0, qint64(1) << 40) : 0;
        ++m_tabela;
        addResult(successLine(l) + directory + shownName(QString::fromUtf8(f.at(1))) + QStringLiteral(". Datum: ") + date);
        m_izgubljeno += l.lost;
        m_neznano = m_neznano || l.unknown;
        m_nepreverjeno = m_nepreverjeno || l.unverified;
        if (l.unverified && !m_nepreverjeneTabele.contains(shownName(QString::fromUtf8(f.at(1)))))
            m_nepreverjeneTabele << shownName(QString::fromUtf8(f.at(1)));
        m_zavrnjeno = m_zavrnjeno || l.schemaRefused;
        m_okrnjeno += l.cut;
        if (l.any())
            for (const QString &kept : std::as_const(keptFiles))
                if (!m_okvarjene.contains(kept))
                    m_okvarjene << kept;
    }
    T1RepairLog(QStringLiteral("Prejšnja obnova te baze je bila prekinjena, ko je bila obnovljena baza že na mestu okvarjene; njen izid je "
                               "dodan med rezultate. Okvarjena baza je shranjena kot %1.")
                    .arg(keptFiles.join(QStringLiteral(", "))));
}

QString TFRM015TVRA::endMessage() const
{
    QString text = endMessageOfRepair();
    // A write left unfinished that could not be undone: what was read may lack rows.
    if (!m_nerazveljavljeni.isEmpty()) {
        if (text == QStringLiteral("Obnova uspešno končana."))
            text = QStringLiteral("Obnova je končana.");
        for (const QString &journal : m_nerazveljavljeni)
            text += QStringLiteral("\rNedokončanega zapisa v bazo ni bilo mogoče razveljaviti, ker njegovega dnevnika ni mogoče uporabiti: baza je prebrana "
                                   "taka, kot jo je zapis pustil, zato morda manjkajo vrstice. Dnevnik nedokončanega zapisa je shranjen kot %1.")
                        .arg(journal);
        text += QStringLiteral("\rPreglejte rezultate.");
    }
    // A database that could not be read at all: why, in the message itself.
    for (const QString &why : m_neuporabne)
        text += QStringLiteral("\r") + why;
    // A journal of another file that was beside a database: set aside, never played in.
    for (const QString &journal : m_tujiDnevniki)
        text += QStringLiteral("\rDnevnik nedokončanega zapisa ob bazi ni pripadal tej bazi: shranjen je kot %1, baza pa je prebrana taka, "
                               "kot je bila.")
                    .arg(journal);
    // A write-ahead log of another database: moved aside, never played in.
    for (const QString &log : m_tujiZapisi)
        text += QStringLiteral("\rDnevnik zapisov ob bazi je bil dnevnik druge baze: shranjen je kot %1, baza pa je prebrana taka, kot je bila.")
                    .arg(log);
    return text;
}

QString TFRM015TVRA::endMessageOfRepair() const
{
    // A repair that kept every row ends with the usual words; one that lost rows never says
    // it succeeded, and says where the lost rows still are.
    QString loss;
    if (m_izgubljeno > 0 || m_neznano) {
        // Tables that could not be checked may have lost rows as well: the count is a least.
        loss = m_izgubljeno > 0 ? QStringLiteral("Vseh vrstic ni bilo mogoče ohraniti: izgubljenih vrstic je %1%2.")
                                      .arg(m_izgubljeno)
                                      .arg(m_neznano || m_nepreverjeno ? QStringLiteral(" ali več") : QString())
                                : QStringLiteral("Vseh vrstic ni bilo mogoče ohraniti: del vrstic je izgubljen.");
        if (m_nepreverjeno && !m_nepreverjeneTabele.isEmpty())
            loss += (m_nepreverjeneTabele.size() == 1 ? QStringLiteral("\rNi mogoče preveriti, ali so ohranjene vse vrstice tabele %1.")
                                                       : QStringLiteral("\rNi mogoče preveriti, ali so ohranjene vse vrstice tabel %1."))
                        .arg(m_nepreverjeneTabele.join(QStringLiteral(", ")));
        loss += QStringLiteral("\rIzgubljene vrstice so še v okvarjeni bazi");
        if (!m_okvarjene.isEmpty())
            loss += QStringLiteral(", ki je shranjena kot ") + m_okvarjene.join(QStringLiteral(", "));
        loss += QStringLiteral(", in v zadnjem arhivu podatkov (program Pluvo).");
    } else if (m_nepreverjeno) {
        loss = QStringLiteral("Zgradba baze je bila izgubljena, zato ni mogoče preveriti, ali so ohranjene vse vrstice.\rČe katera manjka, "
                              "je še v okvarjeni bazi");
        if (!m_okvarjene.isEmpty())
            loss += QStringLiteral(", ki je shranjena kot ") + m_okvarjene.join(QStringLiteral(", "));
        loss += QStringLiteral(", in v zadnjem arhivu podatkov (program Pluvo).");
    }
    // Rows kept without the values their broken chain held: a loss as well.
    if (m_okrnjeno > 0) {
        QString cut = QStringLiteral("Vrstic, ohranjenih brez dela vsebine (veriga njihovih prelivnih strani je pretrgana): %1.\rCele so še v okvarjeni bazi")
                          .arg(m_okrnjeno);
        if (!m_okvarjene.isEmpty())
            cut += QStringLiteral(", ki je shranjena kot ") + m_okvarjene.join(QStringLiteral(", "));
        cut += QStringLiteral(", in v zadnjem arhivu podatkov (program Pluvo).");
        loss = loss.isEmpty() ? cut : loss + QStringLiteral("\r") + cut;
    }
    // Statements of a file's schema that were not run: said, whatever else happened.
    const QString refused = m_zavrnjeno ? QStringLiteral("Zgradba baze je vsebovala neveljavne ukaze, ki niso bili izvedeni.") : QString();
    if (m_napaka) {
        QString text = QStringLiteral("Pri obnovi so se pojavile napake.\rPreglejte rezultate.");
        if (!loss.isEmpty())
            text += QStringLiteral("\r") + loss;
        if (!refused.isEmpty())
            text += QStringLiteral("\r") + refused;
        if (m_nicNiOstalo)
            text += QStringLiteral("\rPodatkov, ki jih ni bilo mogoče obnoviti, ni mogoče rešiti s tem programom: obnovite zadnji arhiv "
                                   "podatkov s programom Pluvo.");
        return text;
    }
    if (!loss.isEmpty() || !refused.isEmpty())
        return (m_izgubljeno > 0 || m_neznano || m_okrnjeno > 0 ? QStringLiteral("Obnova je končana z izgubo podatkov.\r") : QStringLiteral("Obnova je končana.\r"))
               + (loss.isEmpty() ? refused : refused.isEmpty() ? loss : loss + QStringLiteral("\r") + refused) + QStringLiteral("\rPreglejte rezultate.");
    return QStringLiteral("Obnova uspešno končana.");
}

} // namespace kqz
