#include "UUvoz.h"

#include "F022Napake.h"
#include "KQZStr.h"
#include "U022Vir.h"
#include "UPoseba.h"
#include "codepage.h"
#include "database.h"
#include "durablefile.h"
#include "tables.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSqlError>
#include <cerrno>
#include <utility>
#include <sqlite3.h>

namespace kqz {

namespace {

const QString kMorvik = QStringLiteral("MORVIK");
const QString kNerezident = QStringLiteral("00000000");

// What the import records of its report files while it runs: the length each file has as the
// committed rows know it.
const QString kPorocila = QStringLiteral("kqz_uvoz_porocila");

} // namespace

QString BesediloNapake(const Error &error)
{
    const QString &m = error.message();
    if (!dynamic_cast<const DatabaseError *>(&error))
        return m;
    if (m.contains(QLatin1String("Record locked by another user")))
        return QStringLiteral("Iste podatke že spreminja ali pregleduje nekdo drug.");
    const QString mustHave = QStringLiteral("' must have a value");
    if (m.startsWith(QLatin1String("Field '")) && m.contains(mustHave))
        return QStringLiteral("Polje ") + m.mid(7, m.indexOf(mustHave) - 7) + QStringLiteral(" ne sme biti prazno!");
    return m;
}

QVariant TekstAliNull(const QString &text) { return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text); }

QString ImePorocila(const QString &input, const QString &suffix)
{
    const QFileInfo fi(input);
    QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString dir = input.left(input.size() - fi.fileName().size());
    return dir + name + suffix;
}

Stavek::Stavek(const QSqlDatabase &db, const QString &sql) : m_db(db), m_handle(sqliteHandle(db)), m_sql(sql)
{
    if (sqlite3_prepare16_v3(m_handle, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(m_handle);
        const QString text = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_handle)));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw toDatabaseError(QSqlError(text, text, QSqlError::StatementError, QString::number(code)), {}, sql);
    }
}

Stavek::~Stavek() { sqlite3_finalize(m_statement); }

void Stavek::exec(const QVariantList &values)
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_statement, i + 1);
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(m_statement, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(m_statement, i + 1, v.toLongLong());
        } else {
            const QString text = v.toString();
            rc = sqlite3_bind_text16(m_statement, i + 1, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            break;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(m_statement);
        return;
    }
    fail(values);
}

void Stavek::bind(int index, double value)
{
    const int rc = sqlite3_bind_double(m_statement, index + 1, value);
    if (rc != SQLITE_OK && !m_bindFailure)
        m_bindFailure = rc;
}

void Stavek::bind(int index, QStringView text)
{
    // Bound in place: the caller keeps the text until the run is over. A text without memory is
    // still a text (a null pointer would bind NULL).
    static const char16_t empty[1] = {0};
    const void *data = text.isEmpty() ? static_cast<const void *>(empty) : static_cast<const void *>(text.utf16());
    const int rc = sqlite3_bind_text16(m_statement, index + 1, data, int(text.size() * 2), SQLITE_STATIC);
    if (rc != SQLITE_OK && !m_bindFailure)
        m_bindFailure = rc;
}

void Stavek::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_statement, index + 1);
    if (rc != SQLITE_OK && !m_bindFailure)
        m_bindFailure = rc;
}

void Stavek::run(const std::function<QVariantList()> &values)
{
    const int refused = std::exchange(m_bindFailure, 0);
    const int rc = refused ? refused : sqlite3_step(m_statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(m_statement);
        return;
    }
    if (refused) {
        const QString text = QString::fromUtf8(sqlite3_errstr(refused));
        throw toDatabaseError(QSqlError(text, text, QSqlError::StatementError, QString::number(refused)), values(), m_sql);
    }
    fail(values());
}

void Stavek::fail(const QVariantList &values)
{
    const int code = sqlite3_extended_errcode(m_handle);
    const QString text = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_handle)));
    sqlite3_reset(m_statement);
    // A refused value (a constraint) is refused before anything is written. Any other failure
    // may have left the row half written where the statement has no undo of its own: the
    // transaction goes with it.
    if ((code & 0xff) != SQLITE_CONSTRAINT && !sqlite3_get_autocommit(m_handle))
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    throw toDatabaseError(QSqlError(text, text, QSqlError::StatementError, QString::number(code)), values, m_sql);
}

// ---- data module

TDM022Uvoz::TDM022Uvoz(QObject *owner) : QObject(owner), m_db(openConnection(kMorvik)) {}

QString TDM022Uvoz::DavStIzplacevalca(double payer)
{
    const QVariant v = selectValue(m_db, QStringLiteral("SELECT DavSt FROM POsebe WHERE ID_POsebe = ?"), {payer});
    return v.isValid() ? v.toString() : QStringLiteral("0");
}

QString TDM022Uvoz::imeKljuc(const QString &ime, const QString &priimek)
{
    const auto key = [](const QString &s) { return TrimCharRight(TrimCharLeft(s, QLatin1Char(' ')), QLatin1Char(' ')).toUpper(); };
    return key(ime) + QChar(0x1F) + key(priimek);
}

qint64 TDM022Uvoz::stevilkaDavSt(QStringView davSt)
{
    if (davSt.size() != 8)
        return -1;
    qint64 n = 0;
    for (const QChar c : davSt) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

double *TDM022Uvoz::poDavSt(QStringView davSt)
{
    if (const qint64 n = stevilkaDavSt(davSt); n >= 0) {
        const auto it = m_poStevilki.find(n);
        return it == m_poStevilki.end() ? nullptr : &it.value();
    }
    const auto it = m_poDavSt.find(davSt.toString());
    return it == m_poDavSt.end() ? nullptr : &it.value();
}

void TDM022Uvoz::dodajDavSt(QStringView davSt, double id)
{
    // The first of several keeps its place.
    if (const qint64 n = stevilkaDavSt(davSt); n >= 0) {
        if (!m_poStevilki.contains(n))
            m_poStevilki.insert(n, id);
    } else if (const QString text = davSt.toString(); !m_poDavSt.contains(text)) {
        m_poDavSt.insert(text, id);
    }
}

void TDM022Uvoz::PreberiZavezance(qint64 expected)
{
    m_poStevilki.clear();
    m_poDavSt.clear();
    m_poImenu.clear();
    m_imenaPrebrana = false;
    m_zadnjiId = selectValue(m_db, QStringLiteral("SELECT MAX(ID_POsebe) FROM POsebe")).toDouble();
    QSqlQuery q = execSql(m_db, QStringLiteral("SELECT ID_POsebe, DavSt FROM POsebe WHERE PF <> 'P' ORDER BY ID_POsebe"));
    // In key order: the first of several keeps its place. The driver holds the first row back;
    // the rest are read straight from the engine.
    sqlite3_stmt *statement = RowCursor::statementOf(q);
    if (q.next()) {
        dodajDavSt(q.value(1).toString(), q.value(0).toDouble());
        if (statement) {
            RowCursor row(statement);
            while (row.next()) {
                if (row.type(1) == RowCursor::Type::Text)
                    dodajDavSt(row.utf16(1), row.real(0));
                else
                    dodajDavSt(row.value(1).toString(), row.real(0));
            }
        } else {
            while (q.next())
                dodajDavSt(q.value(1).toString(), q.value(0).toDouble());
        }
    }
    if (q.lastError().isValid())
        throw toDatabaseError(q.lastError());
    m_poStevilki.reserve(m_poStevilki.size() + qsizetype(std::max<qint64>(expected, 0)));
}

void TDM022Uvoz::preberiImena()
{
    m_imenaPrebrana = true;
    QSqlQuery q = execSql(m_db, QStringLiteral("SELECT ID_POsebe, P_Oseba, Priimek FROM POsebe WHERE PF <> 'P' ORDER BY ID_POsebe"));
    while (q.next()) {
        const QString ime = imeKljuc(q.value(1).toString(), q.value(2).toString());
        if (!m_poImenu.contains(ime))
            m_poImenu.insert(ime, q.value(0).toDouble());
    }
    if (q.lastError().isValid())
        throw toDatabaseError(q.lastError());
}

double TDM022Uvoz::ZavezanecAliNov(const QString &davSt, const QString &ime, const QString &priimek)
{
    // A taxpayer with a tax number is found by it.
    const bool poStevilki = davSt != kNerezident;
    if (poStevilki) {
        if (const double *id = poDavSt(davSt))
            return *id;
    } else {
        if (!m_imenaPrebrana)
            preberiImena();
        if (const auto it = m_poImenu.constFind(imeKljuc(ime, priimek)); it != m_poImenu.cend())
            return it.value();
    }
    const double id = m_zadnjiId + 1;
    if (!m_insertZav)
        m_insertZav = std::make_unique<Stavek>(
            // As the income rows: the constraints are tested before the row is written.
            m_db, QStringLiteral("INSERT OR FAIL INTO POsebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF, ID_davcna) VALUES (?, ?, ?, '-', ?, 'Z', 0)"));
    m_insertZav->bind(0, id);
    m_insertZav->bind(1, ime);
    if (priimek.isEmpty())
        m_insertZav->bindNull(2);
    else
        m_insertZav->bind(2, priimek);
    m_insertZav->bind(3, davSt);
    m_insertZav->run([&] { return QVariantList{id, ime, TekstAliNull(priimek), davSt}; });
    m_zadnjiId = id;
    dodajDavSt(davSt, id);
    // Once read, the names are kept up to date; before, the register itself holds them.
    if (m_imenaPrebrana) {
        if (const QString kljuc = imeKljuc(ime, priimek); !m_poImenu.contains(kljuc))
            m_poImenu.insert(kljuc, id);
    }
    return id;
}

// ---- the run

TUvoz::TUvoz(TDM022Uvoz *dm, TPoseba *poseba, QObject *owner) : QObject(owner), m_dm(dm), m_poseba(poseba)
{
    if (!m_poseba)
        m_poseba = new TPoseba(this);
}

void TUvoz::dodajPorocilo(QByteArray &to, const char *what, const QByteArray &raw, const QStringList &messages)
{
    to += toCp1250(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")) + QString::fromUtf8(what));
    to += "\r\n";
    to += raw;
    to += "\r\n";
    for (const QString &m : messages) {
        to += toCp1250(QStringLiteral("  - ") + m);
        to += "\r\n";
    }
}

bool TUvoz::Zapisi(const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const Error &e) {
        // A failure that rolled the whole batch back (a full disk, a damaged file) ends the run:
        // the lines before it in the batch would be reported as imported.
        if (sqlite3_get_autocommit(sqliteHandle(m_dm->db())))
            throw;
        Napake << BesediloNapake(e);
        return false;
    }
}

void TUvoz::zapisiVrstico(const QByteArray &raw, bool imported, const QStringList &napake, const QStringList &opozorila)
{
    if (imported) {
        QByteArray &uvozeni = m_porocila[Uvozenih].cakajoce;
        uvozeni += raw;
        uvozeni += "\r\n";
        ++m_uvozenoVPaketu;
    }
    if (!opozorila.isEmpty()) {
        dodajPorocilo(m_porocila[Opozoril].cakajoce, " - Opozorilo v vrstici", raw, opozorila);
        ImaOpozorila = true;
    }
    if (!napake.isEmpty()) {
        dodajPorocilo(m_porocila[Napak].cakajoce, " - Napaka v vrstici", raw, napake);
        ImaNapake = true;
    }
}

void TUvoz::Izprazni()
{
    if (m_cakajoce.isEmpty())
        return;
    const QStringList failures = ZapisiOdlozene();
    qsizetype row = 0;
    for (Vrstica &v : m_cakajoce) {
        if (v.odlozena) {
            if (const QString failure = failures.value(row++); !failure.isEmpty()) {
                v.uvozena = false;
                v.opozorila.clear();
                v.napake << failure;
            }
        }
        zapisiVrstico(v.raw, v.uvozena, v.napake, v.opozorila);
    }
    m_cakajoce.clear();
}

namespace {

// The repair of one run: which recorded files could not be cut, each with its reason.
struct Popravilo {
    QStringList nepopravljene;   // paths
    QStringList razlogi;         // one line a file
    QStringList manjkajoce;      // of them, those that are not there
};

Popravilo popravi(const QSqlDatabase &db)
{
    Popravilo out;
    if (!tableExists(db, kPorocila))
        return out;
    QSqlQuery q = execSql(db, QStringLiteral("SELECT pot, dolzina FROM kqz_uvoz_porocila ORDER BY pot"));
    QList<std::pair<QString, qint64>> files;
    while (q.next())
        files.append({q.value(0).toString(), q.value(1).toLongLong()});
    q.finish();
    for (const auto &[pot, dolzina] : files) {
        QString why;
        if (truncateAndSync(pot, dolzina, &why)) {
            // Forgotten only once it is cut: a file that is away now is cut when it is back.
            execSql(db, QStringLiteral("DELETE FROM kqz_uvoz_porocila WHERE pot = ?"), {pot});
            continue;
        }
        out.nepopravljene << pot;
        out.razlogi << QDir::toNativeSeparators(pot) + QStringLiteral(" (") + why + QLatin1Char(')');
        if (!QFileInfo::exists(pot))
            out.manjkajoce << pot;
    }
    return out;
}

// The text of the files that wait, leaving out those named.
QString besediloPopravila(const Popravilo &p, const QStringList &brez = {})
{
    QStringList razlogi;
    for (qsizetype i = 0; i < p.nepopravljene.size(); ++i)
        if (!brez.contains(p.nepopravljene.at(i)))
            razlogi << p.razlogi.at(i);
    if (razlogi.isEmpty())
        return QString();
    return QStringLiteral("Datotek poročil prekinjenega uvoza ni bilo mogoče popraviti, zato lahko še naštevajo zapise, "
                          "ki jih v bazi ni:\n")
           + razlogi.join(QLatin1Char('\n'))
           + QStringLiteral("\nProgram jih bo popravil ob naslednjem uvozu ali zagonu, ko bodo dosegljive.");
}

} // namespace

QString TUvoz::PopraviPorocila(const QSqlDatabase &db) { return besediloPopravila(popravi(db)); }

void TUvoz::zacniPorocila()
{
    // The report files sit beside the input, in a folder others may write to: a link there at
    // a report's name leads to a file that is not the report's (one of the user's, or a new one
    // anywhere). It is never written through, and the run does not begin.
    for (const Porocilo &p : m_porocila)
        if (!p.pot.isEmpty() && isLink(p.pot))
            throw Error(QStringLiteral("Na mestu datoteke poročila uvoza\n") + QDir::toNativeSeparators(p.pot)
                        + QStringLiteral("\nje povezava na drugo datoteko ali mapo. Program poročila skozi povezavo ne piše, "
                                         "zato uvoza ni izvedel.\nOdstranite povezavo in uvoz ponovite."));
    // A FIFO there would hold the run inside its transaction for good, waiting for a reader; a
    // device is no report either.
    for (const Porocilo &p : m_porocila)
        if (!p.pot.isEmpty() && isSpecialFile(p.pot))
            throw Error(QStringLiteral("Na mestu datoteke poročila uvoza\n") + QDir::toNativeSeparators(p.pot)
                        + QStringLiteral("\nni navadna datoteka, ampak cev ali naprava. Program poročila vanjo ne piše, "
                                         "zato uvoza ni izvedel.\nOdstranite jo in uvoz ponovite."));
    const QSqlDatabase db = m_dm->db();
    const Popravilo popravilo = popravi(db);
    // A file of this run that still waits to be cut would get its record replaced by the length
    // it has now, and its lost lines would stay in it for good: the run does not begin. One that
    // is missing is gone for good (the input stands in its folder, so no medium is away): its
    // record gives way to this run's.
    QStringList nadomescene;
    for (const Porocilo &p : m_porocila) {
        if (!popravilo.nepopravljene.contains(p.pot))
            continue;
        if (!popravilo.manjkajoce.contains(p.pot))
            throw Error(besediloPopravila(popravilo));
        nadomescene << p.pot;
    }
    NepopravljenaPorocila = besediloPopravila(popravilo, nadomescene);
    execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS kqz_uvoz_porocila (pot TEXT NOT NULL PRIMARY KEY, dolzina INTEGER NOT NULL)"));
    // A report file that is missing is made (empty) before its length is recorded, so that a
    // record always has a file to cut: a run stopped before the file got its first line then
    // leaves nothing that waits for a repair, while a file that is missing at the repair may
    // really be on a medium that is away. The end of the run takes a file it made and never
    // wrote away again.
    for (Porocilo &p : m_porocila) {
        p.ustvarjena = false;
        if (!p.pot.isEmpty() && !QFileInfo::exists(p.pot))
            p.ustvarjena = appendAndSync(p.pot, {});
    }
    auto made = qScopeGuard([this] { pospraviUstvarjena(); });
    Transaction t(db);
    for (Porocilo &p : m_porocila) {
        p.dolzina = fileLength(p.pot);
        p.cakajoce.clear();
        p.nepotrjeno = false;
        if (!p.pot.isEmpty())
            execSql(db, QStringLiteral("INSERT OR REPLACE INTO kqz_uvoz_porocila (pot, dolzina) VALUES (?, ?)"), {p.pot, p.dolzina});
    }
    t.commit();
    made.dismiss();
}

void TUvoz::pospraviUstvarjena(const Porocilo &p)
{
    if (p.ustvarjena && isRegularFile(p.pot) && fileLength(p.pot) == 0)
        QFile::remove(p.pot);
}

void TUvoz::pospraviUstvarjena()
{
    for (const Porocilo &p : m_porocila)
        pospraviUstvarjena(p);
}

void TUvoz::potrdiPaket(std::unique_ptr<Transaction> &batch)
{
    const QSqlDatabase db = m_dm->db();
    Izprazni();
    korak(Korak::VrsticeVBazi);
    // The lengths the files are about to have go into the batch's own transaction: committed
    // together with its rows, or lost with them, when the next import cuts the files back.
    const QString set = QStringLiteral("UPDATE kqz_uvoz_porocila SET dolzina = ? WHERE pot = ?");
    for (const Porocilo &p : m_porocila)
        if (!p.cakajoce.isEmpty())
            execSql(db, set, {p.dolzina + p.cakajoce.size(), p.pot});
    korak(Korak::DolzineZapisane);
    const Korak koraki[Porocil] = {Korak::Uvozeni, Korak::Opozorila, Korak::Napake};
    for (int i = 0; i < Porocil; ++i) {
        Porocilo &p = m_porocila[i];
        if (p.cakajoce.isEmpty())
            continue;
        QString why;
        if (!korak(koraki[i])) {
            why = fileErrorText(ENOSPC);
        } else {
            p.nepotrjeno = true;
            if (appendAndSync(p.pot, p.cakajoce, &why))
                continue;
        }
        // What the failed append left is cut off; when that fails too, the end of the run tries
        // again and, failing, keeps the file's record.
        if (!p.nepotrjeno || truncateAndSync(p.pot, p.dolzina))
            p.nepotrjeno = false;
        if (i == Uvozenih)   // the batch is undone and the run ends (the caller cuts back the rest)
            throw Error(QStringLiteral("Datoteke ") + QDir::toNativeSeparators(p.pot) + QStringLiteral(" ni mogoče zapisati: ") + why);
        // The warnings and errors files are written inside a guard: the file stays as it was.
        p.cakajoce.clear();
        execSql(db, set, {p.dolzina, p.pot});
    }
    korak(Korak::PredPotrditvijo);
    batch->commit();
    batch.reset();
    korak(Korak::Potrjeno);
    for (Porocilo &p : m_porocila) {
        if (p.cakajoce.isEmpty())
            continue;   // not appended to, or what a failed append left is still to be cut
        p.dolzina += p.cakajoce.size();
        p.cakajoce.clear();
        p.nepotrjeno = false;
    }
    m_uvozeno += m_uvozenoVPaketu;
    m_uvozenoVPaketu = 0;
    m_vPaketu = 0;
}

void TUvoz::koncajPorocila()
{
    // Whatever an undone batch appended is cut off; then the files are forgotten. A file this
    // run did not append to since its last commit holds what its record says. A failure to cut
    // (a missing file included: its medium may be away) leaves that file's record, so the next
    // import or start tries again.
    for (Porocilo &p : m_porocila) {
        p.cakajoce.clear();
        if (p.nepotrjeno && truncateAndSync(p.pot, p.dolzina))
            p.nepotrjeno = false;
        if (p.nepotrjeno || p.pot.isEmpty())
            continue;
        try {
            // Only this run's files: others may still wait for their repair.
            execSql(m_dm->db(), QStringLiteral("DELETE FROM kqz_uvoz_porocila WHERE pot = ?"), {p.pot});
        } catch (const Error &) {
            // the record only asks the next import to cut to a length the file already has
            continue;
        }
        // Forgotten first: a stop in between leaves an empty file, never a record of a missing one.
        pospraviUstvarjena(p);
    }
}

int TUvoz::UvoziDatoteko(const QString &path, int payer)
{
    NeustrezenIzplacevalec.clear();
    IdIzplacevalca = payer;
    Leto = DelovnoLeto();
    DatotekaUvozenih = ImePorocila(path, QStringLiteral("_uvozeni.dat"));
    DatotekaNapak = ImePorocila(path, QStringLiteral("_napake_uvoza.dat"));
    DatotekaOpozoril = ImePorocila(path, QStringLiteral("_opozorila_uvoza.dat"));
    m_porocila[Uvozenih].pot = DatotekaUvozenih;
    m_porocila[Opozoril].pot = PiseOpozorila() ? DatotekaOpozoril : QString();
    m_porocila[Napak].pot = DatotekaNapak;
    ImaNapake = ImaOpozorila = false;
    NepopravljenaPorocila.clear();
    m_uvozeno = m_uvozenoVPaketu = m_vPaketu = 0;
    for (Porocilo &p : m_porocila) {
        p.cakajoce.clear();
        p.nepotrjeno = false;
    }
    m_cakajoce.clear();

    DavStIzp = m_dm->DavStIzplacevalca(payer);

    QFile file;
    const QString shown = QDir::toNativeSeparators(path);
    // A FIFO or a device would never end (or never begin): only a file is read, and the file
    // that is read is the one that was opened and found to be a file, whatever stands at the
    // name by then. The name is looked at again only to say why it was refused.
    if (!openRegularFileForReading(file, path)) {
        if (!QFileInfo::exists(path))
            throw Error(QStringLiteral("Datoteka ") + shown + QStringLiteral(" ne obstaja."));
        if (!isRegularFile(path))
            throw Error(QStringLiteral("Datoteka ") + shown + QStringLiteral(" ni navadna datoteka."));
        throw Error(QStringLiteral("Datoteke ") + shown + QStringLiteral(" ni mogoče odpreti."));
    }
    const FileSurvey survey = SurveyLines(file);
    if (survey.failed || !file.seek(0))
        throw Error(QStringLiteral("Napaka pri branju datoteke ") + shown + QLatin1Char('.'));
    // A file that is no text is refused before any line is read as a line of this format (its
    // "payer" would be bytes of anything); a text file's lines are checked one by one.
    if (const QString why = NotFormatText(survey, ImeOblike()); !why.isEmpty())
        throw Error(why);
    const qint64 interval = std::max<qint64>(1, survey.lines / 100);
    auto progress = [this](qint64 value) {
        if (!PB1 || PB1->value() == int(value))
            return;
        PB1->setValue(int(value));
        // Nothing else is let through while the import runs: the bar paints itself.
        PB1->repaint();
    };
    if (PB1) {
        PB1->setMinimum(0);
        PB1->setMaximum(int(std::min<qint64>(survey.lines, INT_MAX)));
        PB1->setValue(0);
    }

    zacniPorocila();
    std::unique_ptr<Transaction> batch;
    auto end = qScopeGuard([&] {
        // However the run ends: a batch still open (the run ends on an error) is undone, what it
        // appended to the report files is cut off again, and the files are forgotten.
        batch.reset();
        m_uvozenoVPaketu = 0;
        m_cakajoce.clear();
        koncajPorocila();
        if (PB1) {
            PB1->setValue(PB1->maximum());
            PB1->repaint();
        }
        if (FRM022Napake)
            FRM022Napake->Pocisti();
    });

    // The rows are written in the form the tables' fitting triggers would give them (texts within
    // their sizes, empty texts as NULL, numbers as numbers), so the triggers are left out while
    // the import writes: run for every row, they would cost more than the row itself. They are on
    // again when the run ends, however it ends.
    sqlite3 *handle = sqliteHandle(m_dm->db());
    int triggers = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    auto triggersOn = qScopeGuard([&] { sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers, nullptr); });

    Vrstic = survey.lines;
    Pripravi();
    LineReader reader(file);
    QByteArray raw;
    qint64 read = 0;
    QElapsedTimer timer;
    timer.start();
    while (reader.next(raw)) {
        if (read % interval == 0)
            progress(read);
        ++read;
        if (!batch) {
            batch = std::make_unique<Transaction>(m_dm->db());
            timer.restart();
            // the batch's imported lines in one piece of memory, not grown again and again
            const qint64 lines = std::min<qint64>(VelikostPaketa, survey.lines - read + 1);
            m_porocila[Uvozenih].cakajoce.reserve(qsizetype(std::min<qint64>(lines * (raw.size() + 2), qint64(64) << 20)));
        }
        Napake.clear();
        Opozorila.clear();
        m_odlozi = false;
        const bool imported = Obdelaj(DecodeLine(raw, survey.utf8));
        if (m_odlozi || !m_cakajoce.isEmpty())
            m_cakajoce.append(Vrstica{raw, imported, m_odlozi, Napake, Opozorila});
        else
            zapisiVrstico(raw, imported, Napake, Opozorila);
        if (++m_vPaketu >= VelikostPaketa || timer.elapsed() >= CasPaketaMs)
            potrdiPaket(batch);
    }
    if (reader.failed()) {
        // The rows held back are written first, as they would have been before the failure.
        Izprazni();
        throw Error(QStringLiteral("Napaka pri branju datoteke ") + shown + QLatin1Char('.'));
    }
    if (batch)
        potrdiPaket(batch);
    return m_uvozeno;
}

} // namespace kqz
