#pragma once
// The per-user settings store that stands in for HKEY_CURRENT_USER. One store serves all three
// programs. Key paths are written as the windows name them ("\Software\KQZ\MORVIK2013\Alias"),
// relative to HKEY_CURRENT_USER, and are case-insensitive, as are value names.
//
// On Linux the store is a text file in the .reg format (UTF-8), by default
// $XDG_CONFIG_HOME/KQZ/registry.ini; the environment variable KQZ_REGISTRY names another file.
// Every read picks up what another program wrote; every write goes to the file at once and
// says whether it got there: whole, on the disk and in the old file's place, or not at all.
// A file that cannot be read whole is never written over: the bytes read from it are kept
// aside under a dated name, then what could be read from it becomes the store, and the user is
// told where the old file is.

#include "regformat.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLockFile;

namespace kqz {

class Registry {
public:
    explicit Registry(const QString &filePath);

    // The store of this process: KQZ_REGISTRY, else $XDG_CONFIG_HOME/KQZ/registry.ini. Looked up
    // again when KQZ_REGISTRY changes (tests give every case a file of its own).
    static Registry &instance();
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    QString lastError() const { return m_lastError; }
    // Why the store's file could not be read when it was last looked at (it is then used as
    // empty and never written); empty when it could.
    QString readProblem() { refresh(); return m_readProblem; }

    // Why the store's file, which is there, could not be written now (its folder refuses the
    // lock: another user's folder, a disk that is full or read-only); empty when it could.
    QString writeProblem();

    // The largest store file that is read; a larger one is refused as not this store's.
    static constexpr qint64 kMaxFileSize = qint64(16) << 20;
    // Reads a plain file of at most kMaxFileSize bytes, never waiting: a FIFO, a device, a
    // folder or a larger file is refused with the reason, in Slovene. ownFileOnly: a link at the
    // name, or a file of another user, is refused too (a file of the program's own in a folder
    // others may write).
    static bool readFileBounded(const QString &path, QByteArray &bytes, QString *why = nullptr, bool ownFileOnly = false);
    // The copies of a damaged store kept aside beside it, newest first.
    QStringList keptCopies() const;

    bool keyExists(const QString &key);
    bool createKey(const QString &key);          // with its parents; true when stored
    bool deleteKey(const QString &key);          // with its subkeys
    QStringList subKeyNames(const QString &key);
    QStringList valueNames(const QString &key);

    bool valueExists(const QString &key, const QString &name);
    std::optional<RegValue> value(const QString &key, const QString &name);
    // Typed reads answer "missing" for a value of another type as well.
    std::optional<QString> readString(const QString &key, const QString &name);
    std::optional<qint64> readInteger(const QString &key, const QString &name);
    std::optional<bool> readBool(const QString &key, const QString &name);

    // Writes create the key when it is missing; false when the store could not be written.
    bool writeString(const QString &key, const QString &name, const QString &value);
    bool writeInteger(const QString &key, const QString &name, qint64 value);
    bool writeBool(const QString &key, const QString &name, bool value);
    bool deleteValue(const QString &key, const QString &name);

    // Applies a batch (an imported .reg file) with one write of the store.
    bool apply(const QList<RegOperation> &ops);

    // Start-up: until the data directory is settled, the store's file is not written. Writes
    // are checked (the lock can be taken, the file read, the size kept) and then held in
    // memory, where reads see them; a damaged file is kept aside at once but mended only when
    // the writes are released. Released, they reach the file in one write (false with
    // lastError when they could not); dropped, the file stays byte for byte as it was.
    void holdWrites();
    bool holdingWrites() const { return m_holding; }
    bool releaseHeldWrites();
    void dropHeldWrites();

private:
    struct Key {
        QString path;                            // as first written
        QMap<QString, RegValue> values;          // by lower-case name
    };

    void refresh();
    bool lockStore(QLockFile &lock, QString *why = nullptr); // false with m_lastError; why: a reason other than another holder
    bool readStore(QByteArray &bytes);           // false with the reason; bytes holds what was read
    RegParseResult load(const QByteArray &bytes);
    void recover(const QByteArray &bytes, const QStringList &problems);
    void holdMending(const QByteArray &bytes, const QStringList &problems);
    QString keptAside() const;                   // a new name for a copy of the damaged file
    QString notMendedText(const QString &why) const;
    void tellDamage(QString text, const QStringList &problems);
    bool modify(const std::function<void(QMap<QString, Key> &)> &change);
    static void applyOne(QMap<QString, Key> &keys, const RegOperation &op);
    static void ensureKey(QMap<QString, Key> &keys, const QString &path);
    QByteArray serialise(const QMap<QString, Key> &keys) const;
    const Key *findKey(const QString &key);

    QString m_filePath;
    QString m_lastError;
    QString m_readProblem;                       // the file is there but cannot be read
    QMap<QString, Key> m_keys;                   // by lower-case normalised path
    QByteArray m_stamp;                          // identity of the file last read
    bool m_unreadable = false;                   // the file is there but cannot be read or put aside
    bool m_holdsLock = false;                    // modify() holds the store's lock
    using Change = std::function<void(QMap<QString, Key> &)>;
    bool m_holding = false;                      // writes are held (holdWrites)
    QList<Change> m_held;                        // the writes held, in order
    QByteArray m_heldDamage;                     // the damaged bytes whose mending is held
    QString m_heldAside;                         // where they were kept aside
};

} // namespace kqz
