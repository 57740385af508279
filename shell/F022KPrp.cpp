/*
 * Copies last year's persons and income sources from an older database into this year's, through a
 * modal dialog. PrenesiStarePodatke offers the dialog only when NovihOseb() reads zero, a folder
 * is found under last year's registry key, and OdpriStaroBazo finds a readable persons table with
 * rows there, opened read-only as StaraBazaIme. The OK button runs BtnOKClick, which calls
 * PrepisiPosebe and, when its box is checked, PrepisiVire inside one transaction on ImeBaze. Each
 * of those reads every old row before it writes, checks or converts each row, and lets the table
 * refuse single rows, while any other engine failure ends the whole copy. Each row's outcome goes
 * to a text log saved by writeLog and to the FRM022Napake list shown afterwards.
 */
#include "F022KPrp.h"
#include "help.h"

#include "BeriReg.h"
#include "F022Napake.h"
#include "U022Baze.h"
#include "codepage.h"
#include "database.h"
#include "dialogs.h"
#include "durablefile.h"
#include "guard.h"
#include "registry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

namespace kqz {

// Only read, and only when the key exists, by PrenesiStarePodatke; its value "Podatki" names last
// year's data folder.
const QString StaraVerzijaKey = QStringLiteral("\\Software\\KQZ\\Morvik2012\\Direktoriji");
// Connection name of last year's database, opened read-only by OdpriStaroBazo and closed by
// ZapriStaroBazo.
const QString StaraBazaIme = QStringLiteral("StaraBaza");
// Name of the copy's log, tried beside the program first and then in the shared folder (see
// writeLog).
const QString PrepisLogFileName = QStringLiteral("PrepisMorvik2013.log");

namespace {

// The three status prefixes are each padded to twelve characters (9+3, 10+2, 7+5), so that the log
// columns after them line up.
const QString kPrepisan = QStringLiteral("Prepisan!   ");
const QString kOpozorilo = QStringLiteral("Opozorilo!  ");
const QString kNapaka = QStringLiteral("Napaka!     ");

// The SQLite result code of a constraint: the row itself was refused.
constexpr int kConstraint = 19;

// Columns of the old posebe table in the order of readOldPersons' SELECT. They are kept as
// QVariant so that NULLs pass unchanged into the insert.
struct OldPerson {
    QVariant id, name, surname, seat, taxNumber, regNumber, pf, taxOffice;
};

// Columns of the old virdoh table in the order of readOldIncomes' SELECT. The kind is converted by
// PretvoriVrstoDohodka before it is written.
struct OldIncome {
    QVariant id, year, payer, taxpayer, kind, amount, costs, advanceTax, contributions, date;
};

// A NULL becomes an empty string, so that the emptiness checks and the log text treat NULL and ''
// alike.
QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// Blanks and control characters off both ends.
QString trimmed(const QString &s)
{
    // Everything at or below U+0020 counts as blank, tabs and line breaks included: " \tAna\n"
    // gives "Ana", and an all-blank string gives an empty one.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// A sentence of ours with the engine's own words after it in parentheses, for support.
QString withEngineText(QString sentence, const QString &engine)
{
    // Every trailing dot is chopped so that the result ends in exactly one. For example "Napaka."
    // with "disk I/O error" gives "Napaka (disk I/O error).".
    while (sentence.endsWith(QLatin1Char('.')))
        sentence.chop(1);
    return sentence + QStringLiteral(" (") + engine + QStringLiteral(").");
}

// Why a database could not be read or written, said in Slovene.
QString failureReason(const Error &e)
{
    // Only a DatabaseError with a nonzero code carries engine words; any other Error, or code 0,
    // is returned as its message.
    const auto *db = dynamic_cast<const DatabaseError *>(&e);
    // our own messages are Slovene already
    if (!db || db->code() == 0)
        return e.message();
    // the causes the engine layer says in Slovene keep the engine's words as details
    if (!e.details().isEmpty())
        return withEngineText(e.message(), e.details());
    // otherwise the message is the engine's own
    static const QRegularExpression noTable(QStringLiteral("^no such table: (\\S+)")), noColumn(QStringLiteral("^no such column: (\\S+)"));
    // For example "no such table: virdoh" yields the sentence naming virdoh, with the whole engine
    // text after it in parentheses.
    if (const QRegularExpressionMatch m = noTable.match(e.message()); m.hasMatch())
        return withEngineText(QStringLiteral("V podatkovni bazi ni tabele %1.").arg(m.captured(1)), e.message());
    if (const QRegularExpressionMatch m = noColumn.match(e.message()); m.hasMatch())
        return withEngineText(QStringLiteral("V tabeli podatkovne baze ni stolpca %1.").arg(m.captured(1)), e.message());
    return withEngineText(QStringLiteral("Podatkovna baza je javila napako."), e.message());
}

// Used when last year's rows cannot be read. Because the reading finishes before any write, the
// message can say that nothing was copied.
QString oldDatabaseUnreadable(const QString &dir, const Error &e)
{
    return QStringLiteral("Podatkov lanske podatkovne baze v mapi\n%1\nni mogoče prebrati, ker je baza poškodovana ali "
                          "nepopolna.\nV novo podatkovno bazo ni bil prenesen noben zapis.\n%2")
        .arg(QDir::toNativeSeparators(dir), failureReason(e));
}

// Only messages for failures of the new database come here, from PrepisiVire and from BtnOKClick.
QString newDatabaseFailed(const DatabaseError &e)
{
    // Said in Slovene where the reason is known; the engine's own words would also make the
    // application's handler show the lock message alone, without what became of the copy.
    const int primary = e.code() & 0xff;
    // Primary codes 5 and 6 are SQLite's busy and locked. Masking first makes extended codes count
    // too: 261 & 0xff = 5.
    const bool locked = primary == 5 || primary == 6 || e.message().contains(QLatin1String("Record locked by another user"));
    return QStringLiteral("Zapisov ni bilo mogoče shraniti v novo podatkovno bazo, zato v njo ni bil prenesen noben "
                          "zapis.\n%1")
        .arg(locked ? QStringLiteral("Podatkovno bazo ima v tem trenutku zaklenjeno drug program.") : failureReason(e));
}

// Reads the whole table into memory, ordered by key, so that rows go into the new table in key
// order. Any failure is thrown as a DatabaseError.
QList<OldPerson> readOldPersons(const QSqlDatabase &old)
{
    QList<OldPerson> rows;
    // These columns are the same as those probed by OdpriStaroBazo, so a file that passed that
    // probe has them.
    QSqlQuery q = execSql(old, QStringLiteral("SELECT ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, MatSt, PF, ID_davcna\n"
                                              "FROM posebe\n"
                                              "ORDER BY ID_POsebe"));
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7)});
    // A page that cannot be read ends the walk with an error instead of a last row.
    if (q.lastError().isValid())
        throw toDatabaseError(q.lastError());
    return rows;
}

// Reads every income row in key order before anything is written; a read that breaks off throws,
// like readOldPersons.
QList<OldIncome> readOldIncomes(const QSqlDatabase &old)
{
    QList<OldIncome> rows;
    QSqlQuery q = execSql(old, QStringLiteral("SELECT ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Stroski, "
                                              "AkontacijaRS, Prispevki, Datum\n"
                                              "FROM virdoh\n"
                                              "ORDER BY ID_VIRDOH"));
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7),
                     q.value(8), q.value(9)});
    // The walk can stop early on a page that cannot be read; checking lastError keeps a cut-off
    // list from passing as complete.
    if (q.lastError().isValid())
        throw toDatabaseError(q.lastError());
    return rows;
}

// Only a constraint failure means "this row is refused"; every other code means that the copy
// cannot go on.
bool isRowRefusal(const DatabaseError &e) { return (e.code() & 0xff) == kConstraint; }

} // namespace

// Builds the dialog and counts this year's persons. The count is what PrenesiStarePodatke checks
// before it offers anything.
TFrm022KPrp::TFrm022KPrp(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Frm022KPrp"));
    addHelpKey(this);
    setWindowTitle(QStringLiteral("Prepis starih podatkov v novo podatkovno bazo"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The memo's caption is the window title, so a screen reader gets a name for a read-only box
    // that has no label of its own.
    Memo1->setAccessibleName(windowTitle());   // read by the caption it is shown under
    Memo1->setPlainText(QStringLiteral("Program je našel podatke o izplačevalcih in zavezancih iz lanskega leta.\n"
                                       "Lahko jih prepiše v letošnjo podatkovno bazo, da vam jih ne bo treba\n"
                                       "ponovno vnašati."));

    Label1 = new QLabel(QStringLiteral("Želim prenesti naslednje sklope podatkov:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CBPosebe = new QCheckBox(QStringLiteral("zavezance in zavezance za dajanje podatkov"), this);
    CBPosebe->setObjectName(QStringLiteral("CBPosebe"));
    CBPosebe->setChecked(true);
    // The income box starts unchecked and hidden, so PrepisiVire runs only if something checks it
    // before OK.
    CBViri = new QCheckBox(QStringLiteral("viri dohodkov razen vira 5200"), this);
    CBViri->setObjectName(QStringLiteral("CBViri"));
    CBViri->setChecked(false);
    CBViri->setVisible(false);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    BtnOK = new QPushButton(QStringLiteral("Prepiši označene podatke"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnZapri = new QPushButton(QStringLiteral("Zapri"), this);
    BtnZapri->setObjectName(QStringLiteral("BtnZapri"));
    BtnZapri->setAutoDefault(false);
    // The click runs through guarded, so whatever BtnOKClick raises, after the dialog has closed,
    // goes to the guard to show.
    connect(BtnOK, &QPushButton::clicked, this, [this] { guarded(this, [this] { BtnOKClick(); }); });
    // Zapri ends the dialog with Abort; the overridden done closes the old connection first.
    connect(BtnZapri, &QPushButton::clicked, this, [this] { done(int(Button::Abort)); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Two panels: 0 names the step and 1 the current person. Their stretch is i, so only the
    // second grows.
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // The last panel takes the rest of the bar.
        if (i == 0)
            panel->setFixedWidth(200);
        else
            panel->setMinimumWidth(50);
        StatusBar1->addWidget(panel, i);
        m_panels.append(panel);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnZapri);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Label1);
    layout->addWidget(CBPosebe);
    layout->addWidget(CBViri);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    setFixedSize(470, 280);

    // This year's persons register; a register that cannot be read is never offered anything.
    try {
        // Any failure leaves -1, which never equals 0, so PrenesiStarePodatke offers nothing when
        // the register cannot be read.
        m_newPersons = selectValue(openConnection(ImeBaze), QStringLiteral("SELECT COUNT(*) FROM posebe")).toLongLong();
    } catch (const Error &) {
        m_newPersons = -1;
    }
}

// Closes the old connection even when the dialog was never shown or ended.
TFrm022KPrp::~TFrm022KPrp() { ZapriStaroBazo(); }

// value() gives nullptr for an index out of range, so any index but 0 or 1 reads as an empty
// string.
QString TFrm022KPrp::StatusPanel(int index) const { return m_panels.value(index) ? m_panels[index]->text() : QString(); }

void TFrm022KPrp::setStatusPanel(int index, const QString &text)
{
    if (QLabel *panel = m_panels.value(index)) {
        panel->setText(text);
        // The copy runs without returning to the event loop, so a visible panel is repainted at
        // once or it would show nothing until the end.
        if (isVisible())
            panel->repaint();
    }
}

void TFrm022KPrp::startProgress(qint64 maximum)
{
    m_progress = 0;
    // The maximum is clamped to 2^30 so that it fits the bar's int range. A count above that stops
    // advancing the bar but still counts.
    ProgressBar1->setRange(0, int(std::min<qint64>(maximum, 1 << 30)));
    ProgressBar1->setValue(0);
}

void TFrm022KPrp::stepProgress()
{
    ++m_progress;
    // Steps beyond the maximum are still counted but no longer move the bar.
    if (m_progress <= ProgressBar1->maximum())
        ProgressBar1->setValue(int(m_progress));
    // The copy holds the event loop: the bar is painted here, once a percent.
    const qint64 max = std::max(1, ProgressBar1->maximum());
    // Repaints only when the whole percent changes. With 250 rows, step 2 gives 200/250 = 0 and
    // step 3 gives 300/250 = 1, so step 3 repaints. The max(1, …) avoids a division by zero for an
    // empty list, whose range is 0..0.
    if (isVisible() && (m_progress * 100 / max) != ((m_progress - 1) * 100 / max))
        ProgressBar1->repaint();
}

// Opens last year's database read-only and counts its persons, marking it unusable on any failure.
// DBStara must be set first.
void TFrm022KPrp::OdpriStaroBazo()
{
    // Both results are reset first, so a second call never keeps the values of an earlier one.
    StaraBazaNeuporabna = false;
    m_oldPersons = 0;
    try {
        if (DBStara.isEmpty())
            throw DatabaseError(QStringLiteral("No directory"));
        const QSqlDatabase old = openDatabaseFileReadOnly(StaraBazaIme, QDir(DBStara).filePath(databaseFileName()));
        // A table without the fields of the copy is as unusable as none.
        execSql(old, QStringLiteral("SELECT ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, MatSt, PF, ID_davcna\n"
                                    "FROM posebe\n"
                                    "LIMIT 0"))
            .finish();
        m_oldPersons = selectValue(old, QStringLiteral("SELECT COUNT(*) FROM posebe")).toLongLong();
    } catch (const Error &) {
        // An unusable file is also closed, so no connection is left open.
        StaraBazaNeuporabna = true;
        ZapriStaroBazo();
    }
}

void TFrm022KPrp::ZapriStaroBazo() { closeDatabase(StaraBazaIme); }

// Every way the dialog ends, BtnOKClick's CloseAfter included, goes through here and closes the
// old connection.
void TFrm022KPrp::done(int result)
{
    ZapriStaroBazo();
    QDialog::done(result);
}

// Whether the tax office exists in this year's DAVCNA table. A NULL or empty key is a missing
// office, and so is a lookup that fails, so such a payer is not copied.
bool TFrm022KPrp::ObstajaIzpostava(const QVariant &key) const
{
    if (key.isNull() || text(key).isEmpty())
        return false;
    try {
        return selectValue(openConnection(ImeBaze), QStringLiteral("SELECT 1\n"
                                                                   "FROM   DAVCNA\n"
                                                                   "WHERE  ID_DAVCNA = ?"),
                           {key})
            .isValid();
    } catch (const Error &) {
        return false;
    }
}

std::optional<int> TFrm022KPrp::PretvoriVrstoDohodka(const QVariant &oldKind)
{
    bool ok = false;
    const double v = oldKind.toDouble(&ok);
    if (!ok || oldKind.isNull() || v != std::floor(v))
        return std::nullopt;
    static const QList<std::pair<int, int>> map = {
        {9, 1105},  {10, 1101}, {11, 1102}, {12, 1103}, {13, 1304}, {15, 6300}, {16, 1106}, {19, 1900},
        {20, 2000}, {34, 3400}, {35, 3500}, {51, 5100}, {52, 5200}, {54, 5400}, {55, 5600}, {61, 1001},
        {62, 1001},
    };
    for (const auto &[from, to] : map)
        if (v == from)
            return to;
    return std::nullopt;
}

// Copies persons into this year's posebe. A payer (PF "P") needs a tax office found by
// ObstajaIzpostava and a name; any other person needs a name and a surname. Only rows that pass
// are inserted, and the table may still refuse one. Each row gets a line in the log and, where it
// has a reason, an entry in the error list.
void TFrm022KPrp::PrepisiPosebe(QStringList &log)
{
    TFRM022Napake *napake = FRM022Napake;
    const QString dashes63(63, QLatin1Char('-'));
    const QString dashes52(52, QLatin1Char('-'));
    const QString heading = QStringLiteral("Prepis zavezancev in zavezancev za dajanje podatkov!");

    // All of last year's persons first: a file that breaks off halfway is refused before
    // anything is written.
    QList<OldPerson> old;
    try {
        // Reading failures become a plain Error, not a DatabaseError, so BtnOKClick reaches it
        // through its catch-all and shows this message unchanged.
        old = readOldPersons(openConnection(StaraBazaIme));
    } catch (const Error &e) {
        throw Error(oldDatabaseUnreadable(DBStara, e));
    }

    // The list is cleared before the heading, so the report holds this run only.
    if (napake) {
        napake->Pocisti();
        napake->DodajOpozorilo(heading);
        napake->DodajVrstico(dashes63);
    }
    QStringList errorLines;
    log << heading << dashes52;
    startProgress(old.size());
    setStatusPanel(0, QStringLiteral("Prepisujem osebo ali izplačevalca:"));

    qint64 saved = 0, savedPayers = 0, savedTaxpayers = 0, payers = 0, taxpayers = 0;
    // The caller keeps the copy together with the income rows, and on failure clears its report.
    {
        const QSqlDatabase db = openConnection(ImeBaze);
        Transaction tr(db);
        PreparedStatement insert(db, QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, MatSt, PF, ID_davcna)\n"
                                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        // The steps below can set a reason more than once. When a person lacks both an office and
        // a name, the name's reason is the one reported, because it is set last.
        for (const OldPerson &p : old) {
            QString reason;
            QString status;
            bool officeValid = true;
            bool nameValid = true;
            const QString pf = text(p.pf);
            const bool payer = pf == QLatin1String("P");
            (payer ? payers : taxpayers) += 1;

            QString name;
            QString surname;
            if (!payer) {
                name = text(p.name);
                surname = text(p.surname);
                if (name.isEmpty() || surname.isEmpty()) {
                    nameValid = false;
                    reason = QStringLiteral("Manjka vam ime oz. priimek");
                }
                // Only the first name is checked for spaces. A row with only a warning is still
                // inserted and keeps kOpozorilo as its status.
                if (name.contains(QLatin1Char(' '))) {
                    status = kOpozorilo;
                    // A missing name is the reason the row is refused; it is not overwritten.
                    if (nameValid)
                        reason = QStringLiteral("Ime oz. priimek je setavljen iz več besed");
                }
            } else {
                // A payer's name is trimmed, and payers get no surname, so the surname is written
                // as NULL.
                name = trimmed(text(p.name));
                if (!ObstajaIzpostava(p.taxOffice)) {
                    officeValid = false;
                    reason = QStringLiteral("Davčna izpostava ne obstaja!");
                }
                if (name.isEmpty()) {
                    nameValid = false;
                    reason = QStringLiteral("Manjka vam ime zavezanca za dajanje podatkov");
                }
            }
            // For a payer the empty surname leaves two spaces between the tax number and the name.
            const QString who = pf + QLatin1Char(' ') + text(p.taxNumber) + QLatin1Char(' ') + surname + QLatin1Char(' ') + name;
            setStatusPanel(1, surname + QLatin1Char(' ') + name);

            bool refused = false;
            if (officeValid && nameValid) {
                try {
                    // Empty name and surname are written as NULL rather than as empty strings.
                    insert.exec({p.id, name.isEmpty() ? QVariant() : QVariant(name), surname.isEmpty() ? QVariant() : QVariant(surname),
                                 p.seat, p.taxNumber, p.regNumber, p.pf, p.taxOffice});
                    ++saved;
                    (payer ? savedPayers : savedTaxpayers) += 1;
                    if (status.isEmpty())
                        status = kPrepisan;
                } catch (const DatabaseError &e) {
                    // Any failure other than a constraint ends the whole copy. It reaches
                    // BtnOKClick, which clears the report and raises the new-database message.
                    if (!isRowRefusal(e))
                        throw;
                    refused = true;
                }
            } else {
                // A row that fails its checks is never tried. A warning set earlier is replaced,
                // so a person with a two-word name but no surname is logged as an error.
                status = kNapaka;
            }

            // A refused row is logged as an error whatever its checks said, and it is counted
            // neither in saved nor in its group.
            if (refused) {
                log << kNapaka + who + QLatin1Char(' ');
                if (napake)
                    napake->DodajNapako(who + QStringLiteral(" (") + reason + QLatin1Char(')'));
            } else {
                log << status + who + QLatin1Char(' ');
                if (napake && status == kOpozorilo)
                    napake->DodajOpozorilo(who + QStringLiteral(" (") + reason + QLatin1Char(')'));
                else if (napake && status == kNapaka)
                    napake->DodajNapako(who + QStringLiteral(" (") + reason + QLatin1Char(')'));
            }
            stepProgress();
        }
        tr.commit();
    }

    // The status is reset before the transaction in BtnOKClick is committed, so "Konec prepisa!"
    // shows while the copy can still be undone.
    setStatusPanel(0, QStringLiteral("Konec prepisa!"));
    setStatusPanel(1, QString());
    ProgressBar1->setValue(0);
    log << dashes52 << QString();

    // Without an error list the summary is skipped, but the log lines above are already written.
    if (!napake)
        return;
    napake->DodajVrstico(dashes63);
    // Each count is shown as saved out of read. For example, 40 read and 3 refused gives 37 od
    // skupno 40.
    napake->DodajVrstico(QStringLiteral("Uspešno prenešenih zapisov                      : ") + QString::number(saved)
                         + QStringLiteral(" od skupno ") + QString::number(old.size()));
    napake->DodajVrstico(QStringLiteral("Izplačevalcev oz. Zavezancev za dajanje podatkov: ") + QString::number(savedPayers)
                         + QStringLiteral(" od skupno ") + QString::number(payers));
    napake->DodajVrstico(QStringLiteral("Zavezancev                                      : ") + QString::number(savedTaxpayers)
                         + QStringLiteral(" od skupno ") + QString::number(taxpayers));
    napake->DodajVrstico(QStringLiteral(" "));
    napake->DodajOpozorilo(QStringLiteral("Zapisi označeni z \"NAPAKA\", niso bili prenešeni, zaradi napačne davčne "
                                          "izpostave ali pomankljivo vpisanega imena in priimka!"));
    napake->DodajVrstico(QStringLiteral(" "));
    napake->DodajOpozorilo(QStringLiteral("Zapisi označeni z \"OPOZORILO\", so bili prenešeni, vendar pa so potrebni "
                                          "kontrole podatkov!"));
}

// Shows the list only when it holds warnings, then clears it whether or not it was shown.
void TFrm022KPrp::PrikaziPorocilo()
{
    TFRM022Napake *napake = FRM022Napake;
    if (!napake)
        return;
    if (napake->ImaOpozorila) {
        // A report, never the question: a previous caller may have left the list asking.
        napake->NastaviNacin(0);
        napake->PrikaziNapake();
    }
    napake->Pocisti();
}

// Copies income rows into this year's virdoh, converting each kind with PretvoriVrstoDohodka. A
// row whose kind has no match is logged and skipped. Every DatabaseError here, refusals aside, is
// turned into the new-database message before it leaves.
void TFrm022KPrp::PrepisiVire(QStringList &log)
{
    const QString dashes104(104, QLatin1Char('-'));
    QList<OldIncome> old;
    try {
        old = readOldIncomes(openConnection(StaraBazaIme));
    } catch (const Error &e) {
        throw Error(oldDatabaseUnreadable(DBStara, e));
    }

    // Four header lines, plus the two written at the end, make at least six lines. That is always
    // above BtnOKClick's limit of four, so running this always writes a log.
    log << QStringLiteral("Viri, ki niso bili prenešeni") << QString(28, QLatin1Char('-')) << QString() << dashes104;
    startProgress(old.size());
    setStatusPanel(0, QStringLiteral("Prepisujem vir dohodka:"));

    try {
        const QSqlDatabase db = openConnection(ImeBaze);
        Transaction tr(db);
        // The rows go in sixty-four to a statement: what the engine spends on a statement that
        // fires the table's fitting triggers is then paid once for all of them. A statement is
        // undone whole when the table refuses one of its rows; its rows are then written one by
        // one, so that only the refused ones stay behind, each with its line in the log.
        constexpr int kRowsPerStatement = 64;
        const QString head = QStringLiteral("INSERT INTO virdoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Stroski, "
                                            "AkontacijaRS, Prispevki, Datum, UpoVzd)\n"
                                            "VALUES ");
        const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The single-row statement is used for the leftovers under sixty-four, and for every row
        // of a full batch that was refused.
        PreparedStatement single(db, head + row);
        PreparedStatement many(db, head + QStringList(kRowsPerStatement, row).join(QStringLiteral(", ")));
        QList<QVariantList> pending;
        // A refused single row adds a line of four spaces to the log, and the copy goes on.
        const auto writeOne = [&](const QVariantList &values) {
            try {
                single.exec(values);
            } catch (const DatabaseError &e) {
                if (!isRowRefusal(e))
                    throw;
                log << QStringLiteral("    ");
            }
        };
        // Only a full batch tries the sixty-four-row statement. Fewer rows, or a refused full
        // batch, go row by row. For example, 150 rows give two batches of 64 and 22 single
        // inserts.
        const auto writePending = [&] {
            if (pending.size() == kRowsPerStatement) {
                QVariantList values;
                for (const QVariantList &r : std::as_const(pending))
                    values << r;
                try {
                    many.exec(values);
                    pending.clear();
                    return;
                } catch (const DatabaseError &e) {
                    if (!isRowRefusal(e))
                        throw;
                }
            }
            for (const QVariantList &r : std::as_const(pending))
                writeOne(r);
            pending.clear();
        };
        for (const OldIncome &r : old) {
            // The kind is converted before the row is queued, so no row with an unknown kind is
            // ever written.
            const std::optional<int> kind = PretvoriVrstoDohodka(r.kind);
            if (!kind) {
                // No kind of this year takes the row: it stays behind, named in the log (after
                // the rows before it, so that the log keeps their order).
                writePending();
                log << QStringLiteral("    ") + text(r.id) + QLatin1Char(' ') + text(r.year) + QLatin1Char(' ') + text(r.kind);
                stepProgress();
                continue;
            }
            // The kind is written as a double, and the last column, UpoVzd, is always written as
            // NULL.
            pending.append({r.id, r.year, r.payer, r.taxpayer, double(*kind), r.amount, r.costs, r.advanceTax, r.contributions, r.date, QVariant()});
            // Flushing at exactly sixty-four keeps every full batch on the multi-row statement.
            if (pending.size() == kRowsPerStatement)
                writePending();
            stepProgress();
        }
        // The final flush writes the last partial batch one row at a time.
        writePending();
        tr.commit();
    } catch (const DatabaseError &e) {
        throw Error(newDatabaseFailed(e));
    }

    setStatusPanel(0, QStringLiteral("Konec prepisa virov dohodkov!"));
    setStatusPanel(1, QString());
    ProgressBar1->setValue(0);
    log << dashes104 << QString();
}

// Encodes each line to code page 1250 with CRLF endings and writes the whole file to the first
// folder that takes it. Returns its path, or raises an Error naming each folder that failed and
// why.
QString TFrm022KPrp::writeLog(const QStringList &log)
{
    QByteArray bytes;
    for (const QString &line : log)
        bytes += toCp1250(line) + "\r\n";
    // Beside the program; where that cannot be written, in the shared directory.
    QStringList dirs;
    // Without BeriReg only the application folder is tried. With it, the shared folder is added
    // when it is set and differs.
    if (BeriReg) {
        dirs << BeriReg->Aplikacija;
        if (!BeriReg->Skupni.isEmpty() && BeriReg->Skupni != BeriReg->Aplikacija)
            dirs << BeriReg->Skupni;
    } else {
        dirs << QCoreApplication::applicationDirPath();
    }
    // Each directory that could not take the log is named with the reason.
    QStringList shown;
    for (const QString &dir : std::as_const(dirs)) {
        if (dir.isEmpty())
            continue;
        // Only the fallback folder is created when it is missing; the program's own folder is
        // never created.
        if (dir != dirs.first() && !QFileInfo(dir).isDir())
            makePrivateDirectory(dir);
        const QString file = QDir(dir).filePath(PrepisLogFileName);
        QString why;
        // The program's own file: a link someone put at its name is replaced, never written through.
        if (writePrivateFileWhole(file, bytes, &why, LinkAtName::Replace))
            return file;
        shown << QDir::toNativeSeparators(dir) + QStringLiteral(" (") + why + QLatin1Char(')');
    }
    // Raised after the copy has been committed, so the data stays even when the log cannot be
    // saved.
    throw Error(QStringLiteral("Dnevnika prepisa %1 ni bilo mogoče shraniti v mapo\n%2")
                    .arg(PrepisLogFileName, shown.join(QStringLiteral("\nniti v mapo\n"))));
}

// Runs the chosen copies in one transaction on ImeBaze, then shows the report and saves the log.
// The dialog closes on every path, including a throw.
void TFrm022KPrp::BtnOKClick()
{
    // Cleared first, so a run that fails or writes no log leaves no path from an earlier run.
    m_logFile.clear();
    // The dialog closes whatever happens below; failures are reported after it is gone.
    struct CloseAfter {
        TFrm022KPrp *d;
        // The destructor runs while an exception unwinds, so the dialog is closed before the guard
        // shows the error.
        ~CloseAfter() { d->done(int(Button::Ok)); }
    } closeAfter{this};

    QStringList log;
    const bool posebe = CBPosebe->isChecked();
    TFRM022Napake *napake = FRM022Napake;
    // The persons, the rows the user chose and their marks are kept together or not at all;
    // what is reported and logged is what was kept.
    try {
        Transaction tr(openConnection(ImeBaze));
        if (posebe)
            PrepisiPosebe(log);
        if (CBViri->isChecked())
            PrepisiVire(log);
        tr.commit();
    } catch (const DatabaseError &e) {
        if (napake)
            napake->Pocisti();
        throw Error(newDatabaseFailed(e));
    } catch (...) {
        if (napake)
            napake->Pocisti();
        throw;
    }
    if (posebe)
        PrikaziPorocilo();
    // The persons copy alone always adds four lines. More than four means at least one row was
    // handled: zero persons gives exactly four and no log, one person gives five.
    if (log.size() > 4)
        m_logFile = writeLog(log);
}

// Offers the copy only when this year's register reads zero and last year's folder holds a
// readable database with at least one person. Otherwise the dialog is never shown.
void PrenesiStarePodatke(QWidget *owner)
{
    TFrm022KPrp dialog(owner);
    if (dialog.NovihOseb() == 0) {
        Registry &reg = Registry::instance();
        // Only read: last year's key is never created.
        const std::optional<QString> dir = reg.keyExists(StaraVerzijaKey)
                                               ? reg.readString(StaraVerzijaKey, QStringLiteral("Podatki"))
                                               : std::nullopt;
        if (dir) {
            dialog.DBStara = *dir;
            dialog.OdpriStaroBazo();
            if (!dialog.StaraBazaNeuporabna && dialog.StarihOseb() > 0)
                DialogService::current().exec(&dialog);
        }
    }
    // Closed again on every path, since an unusable or empty old database returns without the
    // dialog's done.
    dialog.ZapriStaroBazo();
}

} // namespace kqz
