#include "ErrorList.h"

#include <utility>

namespace kqz {

namespace {
const QString kError = QStringLiteral("NAPAKA: ");
const QString kWarning = QStringLiteral("OPOZORILO: ");
} // namespace

void ErrorList::Pocisti()
{
    m_lines.clear();
    m_names.clear();
    m_checks.clear();
    ++m_generation;
    ImaNapake = false;
    ImaOpozorila = false;
}

void ErrorList::dodaj(const QString &line)
{
    m_lines << line;
    m_names << m_running;
}

void ErrorList::DodajNapako(const QString &text)
{
    if (text.isEmpty())
        return;
    dodaj(kError + text);
    ImaNapake = true;
}

void ErrorList::DodajOpozorilo(const QString &text)
{
    if (text.isEmpty())
        return;
    dodaj(kWarning + text);
    ImaOpozorila = true;
}

void ErrorList::DodajVrstico(const QString &text)
{
    if (!text.isEmpty())
        dodaj(text);
}

void ErrorList::odstrani(const QString &name)
{
    bool error = false, warning = false;
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        if (m_names.at(i) != name)
            continue;
        error = error || m_lines.at(i).startsWith(kError);
        warning = warning || m_lines.at(i).startsWith(kWarning);
        m_lines.removeAt(i);
        m_names.removeAt(i);
    }
    if (!error && !warning)
        return;
    // A view of the list shows it anew.
    ++m_generation;
    // A mark goes with the last line that set it.
    const auto any = [this](const QString &prefix) {
        for (const QString &l : std::as_const(m_lines))
            if (l.startsWith(prefix))
                return true;
        return false;
    };
    if (error && !any(kError))
        ImaNapake = false;
    if (warning && !any(kWarning))
        ImaOpozorila = false;
}

void ErrorList::pozeni(const QString &name, const std::function<void()> &check)
{
    odstrani(name);
    // The check is over however it ends: what comes after it is no longer its own.
    struct Restore {
        QString &running;
        QString outer;
        ~Restore() { running = std::move(outer); }
    } restore{m_running, std::exchange(m_running, name)};
    check();
}

void ErrorList::Preveri(const QString &name, const std::function<void()> &check)
{
    pozeni(name, check);
    for (auto &c : m_checks)
        if (c.first == name) {
            c.second = check;
            return;
        }
    m_checks.append({name, check});
}

void ErrorList::PonoviPreverbe()
{
    // Once, for the save: what they find now is the save's, shown by it or not there at all.
    const auto checks = std::exchange(m_checks, {});
    for (const auto &[name, check] : checks)
        pozeni(name, check);
}

} // namespace kqz
