// What the fuzz targets of the settings file compare: a store's whole content as lines, and the
// first line where two such dumps part.

#pragma once

#include "regformat.h"
#include "registry.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kqz::fuzz {

inline QString describe(const RegValue &v)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(v.name, QString::number(int(v.type)), QString::number(v.rawType), v.text, v.strings.join(QChar(0x1f)),
             QString::number(v.number), QString::fromLatin1(v.bytes.toHex()));
}

// Every key under `key` with its values, depth first.
inline void dump(Registry &r, const QString &key, int depth, QStringList &out)
{
    if (depth > kMaxKeyDepth + 1) {
        out << QStringLiteral("too deep: ") + key;
        return;
    }
    QStringList names = r.valueNames(key);
    names.sort(Qt::CaseInsensitive);
    for (const QString &n : names) {
        const auto v = r.value(key, n);
        out << key + QStringLiteral(" = ") + (v ? describe(*v) : QStringLiteral("(missing)"));
    }
    QStringList subs = r.subKeyNames(key);
    subs.sort(Qt::CaseInsensitive);
    for (const QString &s : subs) {
        const QString child = key.isEmpty() ? s : key + QLatin1Char('\\') + s;
        out << QStringLiteral("[") + child + QStringLiteral("]");
        dump(r, child, depth + 1, out);
    }
}

[[noreturn]] inline void fail(const char *why, const QStringList &a = {}, const QStringList &b = {})
{
    std::fprintf(stderr, "%s\n", why);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i)) {
            std::fprintf(stderr, "first difference, line %lld:\n  %s\n  %s\n", static_cast<long long>(i), qPrintable(a.value(i)),
                         qPrintable(b.value(i)));
            break;
        }
    std::abort();
}

} // namespace kqz::fuzz
