#include "ErrorList.h"

namespace kqz {

namespace {
const QString kError = QStringLiteral("NAPAKA: ");
const QString kWarning = QStringLiteral("OPOZORILO: ");
} // namespace

void ErrorList::Pocisti()
{
    m_lines.clear();
    ++m_generation;
    ImaNapake = false;
    ImaOpozorila = false;
}

void ErrorList::DodajNapako(const QString &text)
{
    if (text.isEmpty())
        return;
    m_lines << kError + text;
    ImaNapake = true;
}

void ErrorList::DodajOpozorilo(const QString &text)
{
    if (text.isEmpty())
        return;
    m_lines << kWarning + text;
    ImaOpozorila = true;
}

void ErrorList::DodajVrstico(const QString &text)
{
    if (!text.isEmpty())
        m_lines << text;
}

} // namespace kqz
