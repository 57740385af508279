#pragma once
// The data directory that the settings lost. A setting that damage took from the settings file
// is not the same as one that was never set: before the program creates a new, empty database
// where it has never had one, it looks at what it knows of the directory it had (the lines of
// the settings file that could not be read, the copies of a damaged settings file kept aside,
// a setting that landed under a damaged key name, and the data directories registered for the
// two utilities). A directory found there that holds a database is offered to the user; the
// setting is written back only with the user's answer.

#include <QList>
#include <QString>

namespace kqz {

class TBeriReg;

struct NajdenaMapa {
    QString nastavitev;   // the setting that named it, with its key: "PATH v ključu HKEY_CURRENT_USER\..."
    QString kazala;       // where it pointed, as far as it can be read (a lost letter is "?")
    QString vir;          // where it was found
    QString mapa;         // the directory on the disk that holds the database
};

// Whether the directory holds the program's database.
bool HoldsDatabase(const QString &directory);

// The directories holding a database that the settings (programKey below HKEY_CURRENT_USER)
// named once, other than `target`; the likeliest first: what this start's damage left, then
// the kept copies (newest first), then a setting under a damaged key name and the utilities'
// directories. A path with lost letters is matched against the folders on the disk.
QList<NajdenaMapa> PoisciIzgubljeneMape(const QString &programKey, const QString &target);

// The record of the data directory the program last opened with a database in it, kept apart
// from the settings file: KQZ_LAST_DATA names it; else it lies beside the settings file that
// KQZ_REGISTRY names, under that file's name with ".zadnja-mapa" added, else in
// $XDG_STATE_HOME/KQZ (by default ~/.local/state/KQZ). One line.
QString ZadnjaMapaFile();
// The directory recorded; empty when there is no record, or it cannot be read as one.
QString ZadnjaMapa();
// Records the directory (the file written whole, 0600; a folder made for it, 0700). False when
// it could not be written, with the reason in Slovene in `why`.
bool ZapisiZadnjoMapo(const QString &directory, QString *why = nullptr);
// What the user is told when the record cannot be written: the program will not remember the
// directory.
QString NeZapomniMapeText(const QString &directory, const QString &why);

// Before the database is opened in settings.PATH. Where the settings give another directory
// than the one the program last worked in, and that one still holds its database, the user is
// asked, naming both, which to open (by default the last one). Otherwise, where settings.PATH
// holds no database and another directory the settings once named does, the user is told
// which setting was lost and where it pointed, and chooses that directory, another one, or to
// end the program. The answer is written back as PATH (settings.PATH follows it). Returns the
// directory to open; raises SilentAbort when the user ends the program. The settings' writes
// held since the start (Registry::holdWrites) are released once the directory is settled and
// dropped when the user ends the program, so that the settings file is then as it was.
QString PreveriPodatkovnoMapo(TBeriReg &settings, const QString &programKey);

} // namespace kqz
