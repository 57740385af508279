#pragma once
// The .reg format: the text of a registry file read as the steps it holds.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// A line of the store's own file that could not be read into the store: a damaged line (its
// damaged bytes read as U+FFFD), or a whole value line whose key the damage may have taken.
// What it still shows may be all that is left of a setting.
struct RegLostLine {
    int line = 0;                    // 1-based
    QString text;                    // the line as far as it can be read
    QString key;                     // the key it lay in, when that is known
};

struct RegParseResult {
    bool headerOk = false;
    RegFileFault fault = RegFileFault::None;
    QList<RegOperation> operations;
    QStringList problems;            // "vrstica N: reason", in Slovene: they reach the user
    QList<RegLostLine> lost;         // the store's own file only
};

// Parses the text of a .reg file (bytes as stored: REGEDIT4 in code page 1250, version 5.00
// in UTF-16LE with BOM or UTF-8; 8-bit text that is not UTF-8 is read as code page 1250).
// Lines that do not parse are left out and named in problems; so is a hex value that the file
// does not finish, and a key nested deeper than kMaxKeyDepth.
// storeFile reads the store's own file, to save what it holds. It is always UTF-8 with CR LF
// line ends (a file an editor saved again in UTF-16 with its byte-order mark is read as UTF-16,
// in the same way), so each line is decoded on its own: a line with a byte that is not UTF-8 or a NUL
// byte, a last line without its end (a cut file), and a damaged header are named and left out,
// and every other line is read. A line that cannot be read there may have been, or hidden, a
// key line: the values after it belong to no key until the next key line and are named as
// unread. Only a line that is plainly one value line with some bytes damaged inside it keeps
// the key going. The store writes a dword with exactly eight digits: any other count in its
// file is a damaged line (a line end lost inside the number would read as another number).
RegParseResult parseRegFile(const QByteArray &bytes, bool storeFile = false);

// "\Software\KQZ\X\" and "HKEY_CURRENT_USER\Software\KQZ\X" both become "Software\KQZ\X".
// Returns an empty string for the root itself.
QString normaliseKeyPath(const QString &path);

} // namespace kqz
