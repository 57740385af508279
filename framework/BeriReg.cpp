/*
 * Reads the program's settings from the settings store and imports the registry file shipped with
 * the program. The TBeriReg constructor creates the program key and its Direktoriji and Alias
 * subkeys, keeps in Shranjevanje the first reason the store cannot be written or read, then fills
 * the directories and alias parameters, each with a default, noting stored directories that cannot
 * be used in Opozorila. OberiReg runs at start: on a first start it imports the shipped file, then
 * creates the single BeriReg and gathers every problem into one warning. After an import the
 * version and portal addresses are checked, and their absence is explained as offline work.
 */
#include "BeriReg.h"

#include "UOrodja.h"

#include "dialogs.h"
#include "paths.h"
#include "registry.h"
#include "regimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kqz {

// Created by OberiReg; null before it has run.
TBeriReg *BeriReg = nullptr;
const QString ProgramKey = QStringLiteral("\\Software\\KQZ\\MORVIK2013");
const QString ShippedRegFile = QStringLiteral("Morvik2013KQZ.reg");

namespace {

// At most one trailing separator is removed: "C:\DATA\" becomes "C:\DATA", and a bare "\" becomes
// empty, which isUsableDirectory then refuses.
QString withoutTrailingSeparator(QString dir)
{
    if (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString below(const QString &base, const QString &rel) { return base + QLatin1Char('/') + rel; }


// A directory of this system: an absolute path. A Windows path brought over in a settings
// file ("C:\KQZ\PODATKI") or a relative one would put the data under the current directory.
bool isUsableDirectory(const QString &dir) { return !dir.isEmpty() && QDir::isAbsolutePath(dir); }

QString unusedDirectoryWarning(const QString &key, const QString &name, const QString &value, const QString &used)
{
    return QStringLiteral("Nastavitev %1 v ključu HKEY_CURRENT_USER%2 ima vrednost \"%3\", ki ni pot do mape na tem računalniku. "
                          "Program je ne upošteva in uporablja privzeto mapo\n%4")
        .arg(name, key, value, QDir::toNativeSeparators(used));
}

} // namespace

TBeriReg::TBeriReg(const QString &key)
{
    Registry &reg = Registry::instance();
    const QString dirKey = key + QStringLiteral("\\Direktoriji");
    const QString aliasKey = key + QStringLiteral("\\Alias");
    // A store that cannot be written (or read) still leaves the program its defaults and what
    // could be read: an empty data directory would lock the user out.
    for (const QString &k : {key, dirKey, aliasKey})
        if (Shranjevanje.isEmpty() && !reg.createKey(k))
            Shranjevanje = reg.lastError().isEmpty() ? reg.readProblem() : reg.lastError();
    // Each later source is asked only while no reason is known, so the first problem found is the
    // one reported.
    if (Shranjevanje.isEmpty())
        Shranjevanje = reg.readProblem();
    // A file that reads but cannot be written (another user's folder) is said now, not at the
    // first change the user makes.
    if (Shranjevanje.isEmpty())
        Shranjevanje = reg.writeProblem();
    {
        auto dir = [&](const char *name, const std::function<QString()> &fallback) {
            const auto v = reg.readString(dirKey, QLatin1String(name));
            // A missing value takes the default silently; a stored but unusable one takes the
            // default and adds a warning. Example: "PODATKI\" becomes "PODATKI", which is
            // relative, so the default is used and named in the warning.
            if (!v)
                return withoutTrailingSeparator(fallback());
            const QString stored = withoutTrailingSeparator(*v);
            if (isUsableDirectory(stored))
                return stored;
            const QString used = withoutTrailingSeparator(fallback());
            Opozorila << unusedDirectoryWarning(dirKey, QLatin1String(name), *v, used);
            return used;
        };
        // The order matters: Help and Skupni default below Aplikacija, Podatki and DatModel below
        // Skupni, StariPodatki beside Podatki, so each default uses the value already settled
        // above it, whether stored or default.
        Aplikacija = dir("Aplikacija", [] { return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()); });
        Help = dir("Help", [&] { return below(Aplikacija, QStringLiteral("DOC/HELP")); });
        Skupni = dir("Skupni", [&] { return defaultSharedDirectory(Aplikacija); });
        Podatki = dir("Podatki", [&] { return below(Skupni, QStringLiteral("PODATKI")); });
        // The old-data directory defaults to a sibling of the data directory with ".OLD" appended,
        // not to a subdirectory.
        StariPodatki = dir("StariPodatki", [&] { return Podatki + QStringLiteral(".OLD"); });
        DatModel = dir("DatModel", [&] { return below(Skupni, QStringLiteral("DATMODEL")); });
    }

    {
        auto text = [&](const char *name, const QString &fallback) {
            const auto v = reg.readString(aliasKey, QLatin1String(name));
            // Stored texts are cut to 30 characters; a missing value takes the default, while a
            // stored empty value stays empty.
            return v ? v->left(30) : fallback;
        };
        TYPE = text("TYPE", QStringLiteral("PARADOX"));
        const auto path = reg.readString(aliasKey, QStringLiteral("PATH"));
        // PATH is not cut to 30 characters and defaults to the data directory; a stored path that
        // cannot be used falls back to it too, with a warning.
        PATH = path ? *path : Podatki;
        if (path && !isUsableDirectory(withoutTrailingSeparator(*path))) {
            PATH = Podatki;
            Opozorila << unusedDirectoryWarning(aliasKey, QStringLiteral("PATH"), *path, PATH);
        }
        SERVERNAME = text("SERVERNAME", QStringLiteral("KQ"));
        NETPROTOCOL = text("NETPROTOCOL", QStringLiteral("TNS"));
        LANGDRIVER = text("LANGDRIVER", QStringLiteral("AnsiSlov"));
        OPENMODE = text("OPENMODE", QStringLiteral("READ/WRITE"));
        SCHEMACACHESIZE = text("SCHEMACACHESIZE", QStringLiteral("8"));
        SQLQRYMODE = text("SQLQRYMODE", QString());
        SQLPASSTHRUMODE = text("SQLPASSTHRUMODE", QStringLiteral("SHARED AUTOCOMMIT"));
        SCHEMACACHETIME = text("SCHEMACACHETIME", QStringLiteral("-1"));
        USERNAME = text("USERNAME", QString());
        USERPASSWORD = text("USERPASSWORD", QString());
        DATABASENAME = text("DATABASENAME", QString());
    }
}

namespace {
// The store into which this process imported the shipped file (tests give each case a store).
QString g_importedInto;

QString importProblemText(const RegImportReport &rep, const QString &file)
{
    const QString f = QDir::toNativeSeparators(file);
    // A missing file is told before any format fault; a file found without a fault falls through
    // to the summary text below.
    if (!rep.fileFound)
        return QStringLiteral("Datoteke z nastavitvami\n%1\nni mogoče najti.").arg(f);
    switch (rep.fault) {
    case RegFileFault::Empty:
        return QStringLiteral("Datoteka z nastavitvami\n%1\nje prazna.").arg(f);
    case RegFileFault::UnknownEncoding:
        return QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana: ni zapisana v znanem kodiranju.").arg(f);
    case RegFileFault::NoHeader:
        return QStringLiteral("Datoteka z nastavitvami\n%1\nje poškodovana: ni datoteka registra (manjka glava).").arg(f);
    case RegFileFault::None:
        break;
    }
    // Reached for a well-formed file whose entries could not all be taken; the report's summary
    // lists them.
    return QStringLiteral("Nastavitev iz datoteke %1 ni bilo mogoče v celoti uvoziti:\n%2").arg(f, rep.summary());
}
} // namespace

bool AddressesPresent()
{
    Registry &reg = Registry::instance();
    const QString dirKey = ProgramKey + QStringLiteral("\\Direktoriji");
    // Both addresses must exist in the Direktoriji key; one alone counts as missing.
    return reg.valueExists(dirKey, QStringLiteral("URLVerzija")) && reg.valueExists(dirKey, QStringLiteral("OsmiraURL"));
}

QString OfflineNotice(const QString &regFile)
{
    // An empty argument means the file shipped beside the program; the notice shows only its name
    // and its directory.
    const QString file = regFile.isEmpty() ? shippedFilePath(ShippedRegFile) : regFile;
    return QStringLiteral("Brez naslovov iz te datoteke program ne more preveriti, ali je na voljo nova verzija, zato dela brez "
                          "povezave (Oddaja brez povezave).\nDatoteka %1 mora biti v mapi programa\n%2\nKo jo tja prenesete "
                          "(na primer s ponovno namestitvijo programa), program znova zaženite.")
        .arg(QFileInfo(file).fileName(), QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

RegistryImport ImportShippedRegistryFile(const QString &regFile, bool tell)
{
    const QString file = regFile.isEmpty() ? shippedFilePath(ShippedRegFile) : regFile;
    // Recorded before the import, so a run whose import failed still counts as having imported
    // into this store.
    g_importedInto = Registry::instance().filePath();
    const RegImportReport rep = importRegFile(file, Registry::instance());
    RegistryImport result;
    result.ok = rep.ok();
    // When the file is whole but nothing was stored, this notice is the whole result and the
    // address check is skipped.
    if (rep.fileFound && rep.fault == RegFileFault::None && !rep.stored) {
        // The file is there and whole: only the store cannot take it. Copying it again would not help.
        result.problem = QStringLiteral("Nastavitev iz datoteke %1 ni bilo mogoče shraniti, zato program ne more preveriti, ali je na "
                                        "voljo nova verzija, in dela brez povezave (Oddaja brez povezave).")
                             .arg(QDir::toNativeSeparators(file));
        if (tell)
            showMessage(MessageKind::Warning, result.problem + QStringLiteral("\n") + rep.problems.constLast());
        return result;
    }
    if (!rep.ok())
        result.problem = importProblemText(rep, file);
    if (!AddressesPresent()) {
        // After a clean import the missing addresses are the whole problem; after a failed one the
        // offline notice is appended to the import problem.
        if (rep.ok())
            result.problem = QStringLiteral("Datoteka z nastavitvami\n%1\nne vsebuje naslovov strani z verzijami (URLVerzija) in "
                                            "portala Osmira (OsmiraURL).")
                                 .arg(QDir::toNativeSeparators(file));
        result.problem += QStringLiteral("\n\n") + OfflineNotice(file);
    }
    // With tell false the caller gathers the text itself, as OberiReg does for its single box.
    if (tell && !result.problem.isEmpty())
        showMessage(MessageKind::Warning, result.problem);
    return result;
}

// Comparing the store's path keeps the answer false once the process works on another store, as
// tests do.
bool ShippedFileImportedThisRun() { return !g_importedInto.isEmpty() && g_importedInto == Registry::instance().filePath(); }

QString NiShranjevanjaText(const QString &why)
{
    // A reason without a final full stop gets one, so the sentence reads the same either way.
    return QStringLiteral("Program sprememb nastavitev ne bo shranil, ker %1\nDela z nastavitvami, ki jih je lahko prebral, in s "
                          "privzetimi.")
        .arg(why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.'));
}

void OberiReg(const QString &regFile)
{
    QStringList said;
    Registry &reg = Registry::instance();
    // A first start is judged by the missing program key; only then is the shipped file imported,
    // without a box of its own, and its problem collected.
    const bool firstStart = !reg.keyExists(QStringLiteral("\\Software\\KQZ\\Morvik2013"));
    if (firstStart) {
        const RegistryImport imported = ImportShippedRegistryFile(regFile, false);
        if (!imported.problem.isEmpty())
            said << imported.problem;
    }
    if (!BeriReg) {
        // Created once per process; a later call neither rebuilds the settings nor repeats their
        // warnings.
        BeriReg = new TBeriReg(ProgramKey);
        if (!BeriReg->Shranjevanje.isEmpty())
            said.prepend(NiShranjevanjaText(BeriReg->Shranjevanje));
        said << BeriReg->Opozorila;
    }
    // While the data directory is not settled yet (the main program's start), the utilities get
    // it once it is.
    if (firstStart && !reg.holdingWrites())
        RegisterUtilityAreas(*BeriReg);
    // One box for everything the user should know before the program goes on.
    if (!said.isEmpty())
        showMessage(MessageKind::Warning, said.join(QStringLiteral("\n\n")));
}

} // namespace kqz
