#pragma once
// The main program's installation settings: its directories and database alias parameters,
// read once at start from the program key, each with its default when the value is missing.

#include <QString>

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
};

// The one instance; nullptr until OberiReg has run.
extern TBeriReg *BeriReg;

extern const QString ProgramKey;       // "\Software\KQZ\MORVIK2013"
extern const QString ShippedRegFile;   // "Morvik2013KQZ.reg"

// Imports the registry file shipped beside the program into the settings store. Problems are
// reported to the user; answers whether the file was imported without any.
// file: the registry file, by default the one shipped beside the program.
bool ImportShippedRegistryFile(const QString &file = QString());

// Start-up: imports the shipped registry file when the program key is missing, then creates
// BeriReg (only when it does not exist yet).
void OberiReg(const QString &regFile = QString());

} // namespace kqz
