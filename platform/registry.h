#pragma once
// The per-user settings store that stands in for HKEY_CURRENT_USER. One store serves all three
// programs. Key paths are written as the windows name them ("\Software\KQZ\MORVIK2013\Alias"),
// relative to HKEY_CURRENT_USER, and are case-insensitive, as are value names.
//
// On Linux the store is a text file in the .reg format (UTF-8), by default
// $XDG_CONFIG_HOME/KQZ/registry.ini; the environment variable KQZ_REGISTRY names another file.
// Every read picks up what another program wrote; every write goes to the file at once and
// says whether it got there. A file that cannot be read whole is never written over: it is
// kept aside under a dated name, what could be read from it becomes the store, and the user is
// told where the old file is.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kqz {

enum class RegType { None = 0, String = 1, ExpandString = 2, Binary = 3, DWord = 4, MultiString = 7, QWord = 11 };

struct RegValue {
    QString name;                    // as first written; "" is the key's default value
    RegType type = RegType::String;
    int rawType = 1;                 // the hex(n) number for types we only carry
    QString text;                    // String, ExpandString
    QStringList strings;             // MultiString
    quint64 number = 0;              // DWord, QWord
    QByteArray bytes;                // Binary and other raw types
};

// One step of a .reg file or of the store's own file.
struct RegOperation {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = CreateKey;
    int line = 0;                    // 1-based line in the source file
    QString key;                     // normalised: "Software\KQZ\..." without the root
    RegValue value;                  // SetValue / DeleteValue (name only)
};

// Why a file could not be read at all.
enum class RegFileFault { None, Empty, UnknownEncoding, NoHeader };

// Keys nest at most this many levels below HKEY_CURRENT_USER, as in the registry.
inline constexpr int kMaxKeyDepth = 512;

struct RegParseResult {
    bool headerOk = false;
    RegFileFault fault = RegFileFault::None;
    QList<RegOperation> operations;
    QStringList problems;            // "vrstica N: reason", in Slovene: they reach the user
};

// Parses the text of a .reg file (bytes as stored: REGEDIT4 in code page 1250, version 5.00
// in UTF-16LE with BOM or UTF-8; 8-bit text that is not UTF-8 is read as code page 1250).
// Lines that do not parse are left out and named in problems; so is a hex value that the file
// does not finish, and a key nested deeper than kMaxKeyDepth. withoutHeader reads a file whose
// header is damaged as far as it can (the store's own file, to save what it holds).
RegParseResult parseRegFile(const QByteArray &bytes, bool withoutHeader = false);

// "\Software\KQZ\X\" and "HKEY_CURRENT_USER\Software\KQZ\X" both become "Software\KQZ\X".
// Returns an empty string for the root itself.
QString normaliseKeyPath(const QString &path);

class Registry {
public:
    explicit Registry(const QString &filePath);

    // The store of this process: KQZ_REGISTRY, else $XDG_CONFIG_HOME/KQZ/registry.ini. Looked up
    // again when KQZ_REGISTRY changes (tests give every case a file of its own).
    static Registry &instance();
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    QString lastError() const { return m_lastError; }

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

private:
    struct Key {
        QString path;                            // as first written
        QMap<QString, RegValue> values;          // by lower-case name
    };

    void refresh();
    void recover(const QStringList &problems);
    bool modify(const std::function<void(QMap<QString, Key> &)> &change);
    static void applyOne(QMap<QString, Key> &keys, const RegOperation &op);
    static void ensureKey(QMap<QString, Key> &keys, const QString &path);
    QByteArray serialise(const QMap<QString, Key> &keys) const;
    const Key *findKey(const QString &key);

    QString m_filePath;
    QString m_lastError;
    QMap<QString, Key> m_keys;                   // by lower-case normalised path
    QByteArray m_stamp;                          // identity of the file last read
    bool m_unreadable = false;                   // the file is there but cannot be read or put aside
    bool m_holdsLock = false;                    // modify() holds the store's lock
};

} // namespace kqz
