#pragma once
// Made-up Slovene-sounding names for the benchmarks' registers: the same seed gives the same names.

#include <QString>

namespace kqz::bench {

// `count` syllables drawn from `seed` (which moves on), the first letter capital.
inline QString syllables(quint32 &seed, int count)
{
    static const char *const parts[] = {"ka", "ne", "ši", "to", "ma", "rič", "lo", "van", "že", "ko", "ber", "ni", "čar", "da", "sel", "po"};
    QString s;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += QString::fromUtf8(parts[(seed >> 16) % 16]);
    }
    s[0] = s[0].toUpper();
    return s;
}

} // namespace kqz::bench
