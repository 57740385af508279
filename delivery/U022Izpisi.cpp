#include "U022Izpisi.h"

#include "R022Povzetki.h"
#include "R022SPdz1.h"
#include "R022SPon.h"
#include "Globals.h"

namespace kqz {

TRPT022SPon *RPT022SPon = nullptr;
TRPT022SPdz1 *RPT022SPdz1 = nullptr;

namespace {

// The summaries of the table, in its order; like the globals, they live until UniciIzpise. The
// list itself is never destroyed, so that it still holds them when UniciIzpise runs late in the
// program's end, as a global pointer would.
QList<TRPT022Povzetek *> &tabela()
{
    static auto *created = new QList<TRPT022Povzetek *>;
    return *created;
}

// Every created summary: the table's, then VIRPON.DAT's.
QList<TRPT022Povzetek *> povzetki()
{
    QList<TRPT022Povzetek *> all = tabela();
    if (RPT022SPon)
        all << RPT022SPon;
    return all;
}

} // namespace

void UstvariIzpise()
{
    UniciIzpise();
    for (const SummarySheet &sheet : SummarySheets())
        tabela() << new TRPT022Povzetek(sheet);
    RPT022SPon = new TRPT022SPon;
    RPT022SPdz1 = new TRPT022SPdz1;
}

void UniciIzpise()
{
    freeGlobal(RPT022SPdz1);
    freeGlobal(RPT022SPon);
    while (!tabela().isEmpty())
        delete tabela().takeLast();
}

TRPT022Povzetek *Povzetek(const QString &name)
{
    for (TRPT022Povzetek *r : povzetki())
        if (r->sheet().name == name)
            return r;
    return nullptr;
}

QList<IzpisObrazec> Izpisi()
{
    QList<IzpisObrazec> out;
    for (TRPT022Povzetek *r : povzetki())
        out << IzpisObrazec{r->sheet().name, &r->query(), [r] { r->Preview(); }};
    if (RPT022SPdz1)
        out << IzpisObrazec{QStringLiteral("TRPT022SPdz1"), &RPT022SPdz1->QPdz, [] { RPT022SPdz1->Preview(); }};
    return out;
}

} // namespace kqz
