#pragma once
// Lines of VIR.DAT and VIRVDC.DAT laid out as the writers lay them out, field by field, so that
// a test changes only the field it is about. Test support only.

#include <QString>

namespace kqz::test {

inline QString pad(const QString &s, int width) { return s.leftJustified(width, QLatin1Char(' '), true); }
inline QString amount(qint64 cents, QChar sign = QLatin1Char(' ')) { return QStringLiteral("%1").arg(cents, 11, 10, QLatin1Char('0')) + sign; }

// A VIR.DAT line (145 characters as it stands).
struct Vir {
    QString year = QStringLiteral("13"), payer = QStringLiteral("12345679"), number = QStringLiteral("0000001"),
            taxpayer = QStringLiteral("76543218"), name = QStringLiteral("JANEZ"), surname = QStringLiteral("NOVAK"),
            code = QStringLiteral("1101");
    QString znesek = amount(123456), stroski = amount(0), prispevki = amount(10000), akRS = amount(25050);
    QString rez = QStringLiteral("R"), upo = QStringLiteral(" ");
    QString akEU = amount(0);
    QString tail = QString(14, QLatin1Char(' '));
    QString text() const
    {
        return year + payer + number + taxpayer + pad(name, 20) + pad(surname, 20) + code + znesek + stroski + prispevki + akRS + rez
               + upo + akEU + tail;
    }
};

// A VIRVDC.DAT line (120 characters as it stands).
struct Vdc {
    QString year = QStringLiteral("13"), payer = QStringLiteral("12345679"), number = QStringLiteral("0000001"),
            taxpayer = QStringLiteral("76543218"), name = QStringLiteral("JANEZ"), surname = QStringLiteral("NOVAK"),
            member = QStringLiteral("11111119"), memberName = QStringLiteral("MIHA"), memberSurname = QStringLiteral("NOVAK"),
            from = QStringLiteral("03"), to = QStringLiteral("05"), kind = QStringLiteral("A1");
    QString text() const
    {
        return year + payer + number + taxpayer + pad(name, 20) + pad(surname, 20) + member + pad(memberName, 20)
               + pad(memberSurname, 20) + from + to + pad(kind, 2) + QStringLiteral(" ");
    }
};


} // namespace kqz::test
