#pragma once
// The main program's installation settings: its directories and database alias parameters,
// read once at start from the program key, each with its default when the value is missing.

#include <QString>
#include <QStringList>

namespace kqz {

class TBeriReg {
public:
    // key: the program key below HKEY_CURRENT_USER, e.g. "\Software\KQZ\MORVIK2013".
    explicit TBeriReg(const QString &key);

    QString Aplikacija;
    QString Help;
    QString Skupni;
    QString Podatki;
    QString StariPodatki;
    QString DatModel;
    QString TYPE;
    QString PATH;
    QString SERVERNAME;
    QString NETPROTOCOL;
    QString LANGDRIVER;
    QString OPENMODE;
    QString SCHEMACACHESIZE;
    QString SQLQRYMODE;
    QString SQLPASSTHRUMODE;
    QString SCHEMACACHETIME;
    QString USERNAME;      // held only; never logged or shown
    QString USERPASSWORD;  // held only; never logged or shown
    QString DATABASENAME;

    // Settings that were stored but could not be used, each in a Slovene sentence.
    QStringList Opozorila;
    // Why the settings cannot be stored (the store's file cannot be written or read), in
    // Slovene; empty when they can. The fields then hold what could be read and the defaults.
    QString Shranjevanje;
};

// The notice that changes of the settings will not be kept, and why (a Registry error text).
QString NiShranjevanjaText(const QString &why);

// The one instance; nullptr until OberiReg has run.
extern TBeriReg *BeriReg;

extern const QString ProgramKey;       // "\Software\KQZ\MORVIK2013"
extern const QString ShippedRegFile;   // "Morvik2013KQZ.reg"

// What came of an import of the shipped registry file.
struct RegistryImport {
    bool ok = false;       // read and stored without a problem
    QString problem;       // for the user, in Slovene; empty when there is nothing to say
};

// Imports the registry file shipped beside the program into the settings store. The problem
// text names the file and what is wrong with it and, when the version and portal addresses are
// still missing afterwards, says that the program goes on offline and where the file must be.
// tell: shows the problem in a warning box.
// file: the registry file, by default the one shipped beside the program.
RegistryImport ImportShippedRegistryFile(const QString &file = QString(), bool tell = true);
// Whether this process already imported the shipped file (and said what came of it).
bool ShippedFileImportedThisRun();
// Whether the store holds the version page's and the portal's addresses.
bool AddressesPresent();
// The notice that the program goes on offline for want of the addresses in that file.
QString OfflineNotice(const QString &file = QString());

// Start-up: imports the shipped registry file when the program key is missing, then creates
// BeriReg (only when it does not exist yet). What the user should know (a missing or damaged
// registry file, directory settings that cannot be used) is said in one warning box.
void OberiReg(const QString &regFile = QString());

} // namespace kqz
