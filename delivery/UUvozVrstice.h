#pragma once
// Reading VIR.DAT and VIRVDC.DAT files back: the lines of a file and the position-by-position
// checks of one line. Nothing here touches the database or a window; what a check needs from
// the database (the codes, the tax-number rules) is handed in, so the checks can be run on any
// bytes at all.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QIODevice;

namespace kqz {

// Splits a file into lines: CR LF, LF or a lone CR ends a line, and the last line needs no end.
// A line longer than kMaxBytes keeps its first kMaxBytes bytes; the rest is read past. A file
// that starts with the UTF-8 byte-order mark loses it.
class LineReader {
public:
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;

    explicit LineReader(QIODevice &device);
    // The next line's bytes without its end; false at the end of the file or when the device
    // fails (failed() tells which).
    bool next(QByteArray &line);
    bool failed() const { return m_failed; }
    // The whole length of the last line in bytes (more than its bytes when it was cut).
    qint64 lastLength() const { return m_lastLength; }

private:
    bool fill();

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_started = false;
    qint64 m_lastLength = 0;
};

// What a first reading of a file learns: its lines, and whether its text is UTF-8 (valid UTF-8
// with at least one character beyond ASCII, or a byte-order mark) instead of code page 1250.
// It also learns what shows that a file is no text at all: a UTF-16 byte-order mark, a NUL byte
// in the first line, and, in the lines read for the check (the first kCheckBytes bytes), how
// many bytes no text holds: control bytes other than CR, LF and TAB, and, in a file of code
// page 1250, bytes the code page does not define.
struct FileSurvey {
    static constexpr qsizetype kCheckBytes = 8 * 1024;

    qint64 lines = 0;
    bool utf8 = false;
    bool failed = false;
    bool utf16Bom = false;
    bool nulInFirstLine = false;
    qint64 checkedBytes = 0;     // of the lines read for the check, without their ends
    qint64 controlBytes = 0;     // among them
    qint64 undefinedBytes = 0;   // among them, bytes that code page 1250 does not define
};
FileSurvey SurveyLines(QIODevice &device);

// Why a surveyed file is no text of the format named `format` (UTF-16, or bytes no text holds),
// empty when it is text: whatever the lengths of its lines, a text file goes through the line
// checks, which say what is wrong with each line.
QString NotFormatText(const FileSurvey &survey, const QString &format);

// The text of a line's bytes.
QString DecodeLine(const QByteArray &bytes, bool utf8);

// The characters of a line from a 1-based position, as many as there are.
QString Copy(const QString &line, int start, int count);

// ---- VIR.DAT

// The amounts of a line, in the order they are checked.
enum VirAmount { Znesek, Stroski, AkontacijaRS, Prispevki, AkontacijaEU, VirAmountCount };

// The rule letters of an income code: "X" greater than 0, "T" 0 or more, "F" 0.
struct IncomeRules {
    std::array<QString, VirAmountCount> letters;   // by VirAmount
};

struct VirLineContext {
    QString year;            // the working year, four digits
    QString payerTaxNumber;  // the chosen payer's; "0" when the payer is missing
    // The rules of a code; nullopt for a code that the list lacks.
    std::function<std::optional<IncomeRules>(const QString &code)> rules;
    // The taxpayer's tax-number check ("00000000" passes).
    std::function<bool(const QString &taxNumber)> taxpayerNumberOk;
};

// The values of an accepted line, trimmed.
struct VirLine {
    QString year, payerTaxNumber, recordNumber, taxNumber, name, surname, code, residency;
    std::array<qint64, VirAmountCount> cents{};   // signed, by VirAmount
};

enum class LineOutcome {
    Accepted,
    Skipped,        // a blank taxpayer: a totals line, no message
    ForeignPayer,   // another payer's line: no message, the mismatch text is set
    Rejected,       // at least one message
};

// Checks a line of VIR.DAT in the order of the format and appends a message per failed check.
// An accepted line fills `out`; a foreign payer's line sets `mismatch`.
LineOutcome PreveriVrsticoVir(const QString &line, const VirLineContext &context, QStringList &messages, VirLine &out,
                              QString &mismatch);

// The rule test of one amount's digits; the message, or empty when it passes.
QString PreveriPravilo(const QString &letter, qint64 value);

// ---- VIRVDC.DAT

struct VdcLineContext {
    QString year;
    QString payerTaxNumber;
    std::function<bool(const QString &taxNumber)> taxpayerNumberOk;   // "00000000" passes
    std::function<bool(const QString &taxNumber)> memberNumberOk;     // the payer's rule: "00000000" fails
    std::function<bool(const QString &code)> kindExists;
};

struct VdcLine {
    QString year, payerTaxNumber, recordNumber, taxNumber, name, surname;
    QString memberTaxNumber, memberName, memberSurname;
    QString fromMonth, toMonth;   // two digits, "01" to "12"
    QString kind;
};

LineOutcome PreveriVrsticoVdc(const QString &line, const VdcLineContext &context, QStringList &messages, VdcLine &out,
                              QString &mismatch);

// The text of the payer mismatch, with its CR.
QString PayerMismatchText(const QString &linePayer, const QString &chosenPayer);

} // namespace kqz
