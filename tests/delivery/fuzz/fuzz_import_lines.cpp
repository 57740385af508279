// Feeds arbitrary bytes to the import as a file: the survey and the line reader over them, and
// every line through both line checks. The first byte picks the chosen payer's tax number, so
// that lines are also checked past the payer test.

#include "UUvozVrstice.h"

#include <QBuffer>

namespace {

bool checkDigitOk(const QString &n)
{
    if (n.size() != 8)
        return false;
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        if (!n.at(i).isDigit() || n.at(i).unicode() > '9')
            return false;
    for (int i = 0; i < 7; ++i)
        sum += (n.at(i).unicode() - '0') * (8 - i);
    const int r = sum % 11;
    return r != 0 && (r == 1 ? 0 : 11 - r) == n.at(7).unicode() - '0';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString payer = size > 0 && (data[0] & 1) ? QStringLiteral("12345679") : QString::fromLatin1(bytes.mid(2, 8));

    kqz::VirLineContext vir;
    vir.year = QStringLiteral("2013");
    vir.payerTaxNumber = payer;
    vir.rules = [](const QString &code) -> std::optional<kqz::IncomeRules> {
        if (code.size() != 4 || code.at(0) != QLatin1Char('1'))
            return std::nullopt;
        kqz::IncomeRules r;
        const char *letters = "XTF ";
        for (int a = 0; a < kqz::VirAmountCount; ++a)
            r.letters[a] = QString(QLatin1Char(letters[(code.at(1).unicode() + a) % 4]));
        return r;
    };
    vir.taxpayerNumberOk = [](const QString &n) { return n == QLatin1String("00000000") || checkDigitOk(n); };

    kqz::VdcLineContext vdc;
    vdc.year = QStringLiteral("2013");
    vdc.payerTaxNumber = payer;
    vdc.taxpayerNumberOk = vir.taxpayerNumberOk;
    vdc.memberNumberOk = checkDigitOk;
    vdc.kindExists = [](const QString &c) { return c == QLatin1String("A1") || c == QLatin1String("B1"); };

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const kqz::FileSurvey survey = kqz::SurveyLines(buffer);
    buffer.seek(0);
    // What is refused as a whole: a UTF-16 mark or a NUL in the first line always is, and the
    // bytes counted for the check are bytes of the file's head.
    const bool refused = !kqz::NotFormatText(survey, QStringLiteral("VIR.DAT")).isEmpty();
    const qsizetype firstEnd = bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n');
    const qsizetype firstCr = bytes.indexOf('\r');
    const qsizetype first = firstCr >= 0 && firstCr < firstEnd ? firstCr : firstEnd;
    const bool nulFirst = bytes.left(first).contains('\0');
    if ((bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || nulFirst) && !refused)
        __builtin_trap();
    if (survey.checkedBytes > kqz::FileSurvey::kCheckBytes || survey.controlBytes + survey.undefinedBytes > survey.checkedBytes)
        __builtin_trap();
    kqz::LineReader reader(buffer);
    QByteArray raw;
    qint64 lines = 0;
    QStringList messages;
    QString mismatch;
    while (reader.next(raw)) {
        ++lines;
        const QString line = kqz::DecodeLine(raw, survey.utf8);
        kqz::VirLine v;
        const kqz::LineOutcome a = kqz::PreveriVrsticoVir(line, vir, messages, v, mismatch);
        if ((a == kqz::LineOutcome::Rejected) == messages.isEmpty())
            __builtin_trap();
        if (a == kqz::LineOutcome::Accepted && (line.size() > 150 || v.taxNumber.trimmed().isEmpty()))
            __builtin_trap();
        kqz::VdcLine d;
        const kqz::LineOutcome b = kqz::PreveriVrsticoVdc(line, vdc, messages, d, mismatch);
        if ((b == kqz::LineOutcome::Rejected) == messages.isEmpty())
            __builtin_trap();
        if (b == kqz::LineOutcome::Accepted && (d.fromMonth.size() != 2 || d.toMonth.size() != 2 || d.fromMonth > d.toMonth))
            __builtin_trap();
    }
    // The survey counts what the reader reads.
    if (lines != survey.lines)
        __builtin_trap();
    return 0;
}
