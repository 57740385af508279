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

bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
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

// The tables of Morvik2013's database as the program builds them; the table of schema markers
// is recognised but left empty, so that the program checks every table anew at its next start.
QList<TableRepair::KnownTable> knownTables()
{
    QList<TableRepair::KnownTable> out;
    for (const CatalogueTable &t : SchemaCatalogue())
        out.append({t.definition.name, createStatements(t.definition), true});
    out.append({markerTableName(),
                {QStringLiteral("CREATE TABLE %1 (table_name TEXT NOT NULL PRIMARY KEY, version INTEGER NOT NULL, description TEXT, "
                                "locale INTEGER) STRICT").arg(quoteIdentifier(markerTableName()))},
                false});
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
    LBPodrobnosti->addItem(QString::number(m_vrstica) + QStringLiteral(". ") + message);
    LBPodrobnosti->scrollToBottom();
}

void TFRM015TVRA::addResult(const QString &line)
{
    LBRezultati->addItem(line);
    LBRezultati->scrollToBottom();
}

// An error of the repair in the details: the engine's English words after a line in Slovene.
void TFRM015TVRA::logError(const std::exception &e)
{
    const auto *db = dynamic_cast<const DatabaseError *>(&e);
    if (db && (db->code() & 0xff) != 0) {
        const QString slovene = engineFailureText(db->code());
        if (!slovene.isEmpty() && !db->message().startsWith(slovene))
            T1RepairLog(slovene);
    }
    T1RepairLog(QString::fromUtf8(e.what()));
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
    const QString kept = QDir::toNativeSeparators(t1.keptDamagedFile());
    if (!kept.isEmpty() && !m_okvarjene.contains(kept))
        m_okvarjene << kept;
}

void TFRM015TVRA::repairTable(TableRepair &t1, const QString &directory, const QString &table)
{
    LTabela->setText(table);
    ++m_tabela;
    try {
        t1.repair(table);
        t1.openAndClose(table);
        addResult(successLine(t1.lossOf(table)) + directory + table + QStringLiteral(". Datum: ") + now());
    } catch (const std::exception &e) {
        logError(e);
        addResult(QString::number(m_tabela) + QStringLiteral(". Napaka pri obnovi tabele: ") + directory + table
                  + QStringLiteral(". Datum: ") + now());
        m_napaka = true;
    }
    t1.close();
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
    const auto stopped = qScopeGuard([&] { m_ustavljeno = m_ustavljeno || t1.salvageStopped(); });
    if (!t1.databaseExists())
        return;
    removeUnfinishedRebuild(QDir::fromNativeSeparators(directory));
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
            if (!isDamage(e.code()))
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
        m_nicNiOstalo = true;
        return;
    }
    t1.close();
    for (const QString &table : std::as_const(tables))
        if (!t1.salvageStopped())
            repairTable(t1, directory, table);
    if (t1.salvageStopped())
        return;

    // The tables may all be sound while the file is not (its free-page list, pages no table
    // owns): the program checks the whole file at start and would refuse it.
    LTabela->setText(databaseFileName());
    const auto lossOfAll = [&] {
        TableRepair::Loss all;
        for (const QString &table : std::as_const(tables)) {
            const TableRepair::Loss l = t1.lossOf(table);
            all.lost += l.lost;
            all.unknown = all.unknown || l.unknown;
            all.unverified = all.unverified || l.unverified;
            all.schemaRefused = all.schemaRefused || l.schemaRefused;
        }
        return all;
    };
    const TableRepair::Loss before = lossOfAll();
    try {
        if (t1.repairWholeFile()) {
            ++m_tabela;
            TableRepair::Loss loss = lossOfAll();
            loss.lost -= before.lost;
            loss.unknown = loss.unknown && !before.unknown;
            loss.unverified = loss.unverified && !before.unverified;
            loss.schemaRefused = loss.schemaRefused && !before.schemaRefused;
            addResult(successLine(loss) + directory + databaseFileName() + QStringLiteral(". Datum: ") + now());
        }
    } catch (const std::exception &e) {
        ++m_tabela;
        logError(e);
        addResult(QString::number(m_tabela) + QStringLiteral(". Napaka pri obnovi tabele: ") + directory + databaseFileName()
                  + QStringLiteral(". Datum: ") + now());
        m_napaka = true;
    }
    // A table whose statement in the file's schema was refused and that the program does not
    // know could not be rebuilt: its rows are only in the kept damaged file.
    for (const QString &gone : t1.droppedTables()) {
        if (tables.contains(gone, Qt::CaseInsensitive))
            continue;
        tables << gone;
        ++m_tabela;
        addResult(QString::number(m_tabela) + QStringLiteral(". Napaka pri obnovi tabele: ") + directory + gone + QStringLiteral(". Datum: ") + now());
        m_napaka = true;
    }
    noteLoss(t1, lossOfAll());
    t1.close();
}

bool TFRM015TVRA::writeReport(const QString &fileName, const QListWidget *list) const
{
    // The reports name the user's tables and files: private to the user, as the data directory
    // is. The file written in its place takes the rights of the one that is there.
    const QString path = QDir(ReportDirectory).filePath(fileName);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile existing(path);
    if (existing.exists()) {
        existing.setPermissions(ownerOnly);
    } else if (existing.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
        existing.close();
    }
    QByteArray bytes;
    for (int i = 0; i < list->count(); ++i)
        bytes += toCp1250(list->item(i)->text()) + "\r\n";
    // Whole or not at all: a disk that fills up keeps the last run's report instead of a cut one.
    return writeFileWhole(path, bytes);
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
    m_nicNiOstalo = false;
    m_zavrnjeno = false;
    m_okvarjene.clear();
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

    if (m_prekini) {
        LStatus->setText(QStringLiteral("Operacija prekinjena (") + QString::number(0) + QStringLiteral(")."));
        LTabela->clear();
        BBIzvedi->setEnabled(true);
        PBNapredovanje->setValue(0);
        LPrekini->hide();
        return;
    }
    LStatus->hide();
    const bool results = writeReport(QStringLiteral("OBNOVAR.TXT"), LBRezultati);
    const bool details = writeReport(QStringLiteral("OBNOVAP.TXT"), LBPodrobnosti);
    if (results && details) {
        const QString dir = withSeparator(ReportDirectory);
        addResult(QStringLiteral("Rezultati so v datoteki ") + dir + QStringLiteral("OBNOVAR.TXT"));
        LBPodrobnosti->addItem(QStringLiteral("Rezultati so v datoteki ") + dir + QStringLiteral("OBNOVAP.TXT"));
        LBPodrobnosti->scrollToBottom();
    }
    showMessage(m_napaka || m_izgubljeno > 0 || m_neznano || m_nepreverjeno || m_zavrnjeno ? MessageKind::Warning : MessageKind::Information, endMessage());
}

QString TFRM015TVRA::endMessage() const
{
    // A repair that kept every row ends with the usual words; one that lost rows never says
    // it succeeded, and says where the lost rows still are.
    QString loss;
    if (m_izgubljeno > 0 || m_neznano) {
        loss = m_izgubljeno > 0 ? QStringLiteral("Vseh vrstic ni bilo mogoče ohraniti: izgubljenih vrstic je %1%2.")
                                      .arg(m_izgubljeno)
                                      .arg(m_neznano ? QStringLiteral(" ali več") : QString())
                                : QStringLiteral("Vseh vrstic ni bilo mogoče ohraniti: del vrstic je izgubljen.");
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
        return (m_izgubljeno > 0 || m_neznano ? QStringLiteral("Obnova je končana z izgubo podatkov.\r") : QStringLiteral("Obnova je končana.\r"))
               + (loss.isEmpty() ? refused : refused.isEmpty() ? loss : loss + QStringLiteral("\r") + refused) + QStringLiteral("\rPreglejte rezultate.");
    return QStringLiteral("Obnova uspešno končana.");
}

} // namespace kqz
