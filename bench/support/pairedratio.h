#pragma once
// Comparing a measure with its floor on a shared machine. Two medians of separate runs move with
// whatever else the machine did while each side ran; the ratio of two runs made back to back
// does not, as both meet the same load. So the cases of a comparison run in rounds, each case
// once a round, each round starting one case further on (with two cases: alternately first), and
// the figure is the median of the rounds' ratios, with its spread to show how far to trust it.

#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kqz::bench {

// A case's figure in each round of a comparison; a round whose run failed keeps NaN.
using PerRound = QList<double>;
inline PerRound perRound(int rounds) { return PerRound(rounds, std::nan("")); }

// The middle value of the figures measured (the mean of the two middle ones for an even count,
// NaN left out); 0 for none.
inline double median(QList<double> v)
{
    v.removeIf([](double x) { return std::isnan(x); });
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// The value at fraction p (0 to 1) of a sorted list, between neighbours as it falls.
inline double quantile(const QList<double> &sorted, double p)
{
    if (sorted.isEmpty())
        return 0;
    const double at = p * double(sorted.size() - 1);
    const qsizetype below = qsizetype(std::floor(at));
    const qsizetype above = std::min(below + 1, sorted.size() - 1);
    return sorted.at(below) + (at - double(below)) * (sorted.at(above) - sorted.at(below));
}

// Round r of a comparison: each case once (its argument the round's number), starting with case
// r modulo their count, so that over the rounds each case follows each other one as often and a
// drift of the machine's load falls on all alike.
inline void runRound(int r, const QList<std::function<void(int)>> &cases)
{
    const qsizetype n = cases.size();
    for (qsizetype i = 0; i < n; ++i)
        cases.at((r + i) % n)(r);
}

inline void interleave(int rounds, const QList<std::function<void(int)>> &cases)
{
    for (int r = 0; r < rounds; ++r)
        runRound(r, cases);
}

// The ratios of a measure to its floor, one per round in which both were measured.
class PairedRatio {
public:
    PairedRatio() = default;
    // The ratios of two cases' figures round by round.
    PairedRatio(const PerRound &measure, const PerRound &floor)
    {
        for (qsizetype r = 0; r < std::min(measure.size(), floor.size()); ++r)
            add(measure.at(r), floor.at(r));
    }

    // A round's pair; one whose run failed (a negative or missing figure) is left out.
    void add(double measure, double floor)
    {
        if (measure >= 0 && floor > 0 && std::isfinite(measure) && std::isfinite(floor))
            m_ratios << measure / floor;
    }

    int count() const { return int(m_ratios.size()); }
    double median() const { return bench::median(m_ratios); }

    // The median and its spread: "1.23 (5 pairs, 1.10 to 1.40, middle half 1.15 to 1.30)";
    // the middle half from five pairs on, where there are enough to tell it.
    QString text() const
    {
        if (m_ratios.isEmpty())
            return QStringLiteral("- (no pair measured)");
        QList<double> v = m_ratios;
        std::sort(v.begin(), v.end());
        QString s = QStringLiteral("%1 (%2 pair%3").arg(median(), 0, 'f', 2).arg(v.size()).arg(v.size() == 1 ? QLatin1String("") : QLatin1String("s"));
        if (v.size() > 1)
            s += QStringLiteral(", %1 to %2").arg(v.first(), 0, 'f', 2).arg(v.last(), 0, 'f', 2);
        if (v.size() >= 5)
            s += QStringLiteral(", middle half %1 to %2").arg(quantile(v, 0.25), 0, 'f', 2).arg(quantile(v, 0.75), 0, 'f', 2);
        return s + QLatin1Char(')');
    }

    // The goal judged on the median: "goal <= 1.3: met".
    QString verdict(double goal) const
    {
        const char *judged = m_ratios.isEmpty() ? "not measured" : median() <= goal ? "met" : "MISSED";
        return QStringLiteral("goal <= %1: %2").arg(goal).arg(QLatin1String(judged));
    }

private:
    QList<double> m_ratios;
};

} // namespace kqz::bench
