#include "U022Izpisi.h"

#include "R022SKar.h"
#include "R022SKarS.h"
#include "R022SPdz1.h"
#include "R022SPon.h"
#include "R022SPovO.h"
#include "R022SPovS.h"
#include "R022SVobrO.h"
#include "R022SVodivO.h"
#include "R022SVoprO.h"
#include "Globals.h"

namespace kqz {

TRPT022SKar *RPT022SKar = nullptr;
TRPT022SKarS *RPT022SKarS = nullptr;
TRPT022SPovO *RPT022SPovO = nullptr;
TRPT022SPovS *RPT022SPovS = nullptr;
TRPT022SVoprO *RPT022SVoprO = nullptr;
TRPT022SVodivO *RPT022SVodivO = nullptr;
TRPT022SVobrO *RPT022SVobrO = nullptr;
TRPT022SPon *RPT022SPon = nullptr;
TRPT022SPdz1 *RPT022SPdz1 = nullptr;

void UstvariIzpise()
{
    UniciIzpise();
    RPT022SKar = new TRPT022SKar;
    RPT022SKarS = new TRPT022SKarS;
    RPT022SPovO = new TRPT022SPovO;
    RPT022SPovS = new TRPT022SPovS;
    RPT022SVoprO = new TRPT022SVoprO;
    RPT022SVodivO = new TRPT022SVodivO;
    RPT022SVobrO = new TRPT022SVobrO;
    RPT022SPon = new TRPT022SPon;
    RPT022SPdz1 = new TRPT022SPdz1;
}

void UniciIzpise()
{
    freeGlobal(RPT022SPdz1);
    freeGlobal(RPT022SPon);
    freeGlobal(RPT022SVobrO);
    freeGlobal(RPT022SVodivO);
    freeGlobal(RPT022SVoprO);
    freeGlobal(RPT022SPovS);
    freeGlobal(RPT022SPovO);
    freeGlobal(RPT022SKarS);
    freeGlobal(RPT022SKar);
}

QList<IzpisObrazec> Izpisi()
{
    QList<IzpisObrazec> out;
    for (TRPT022Povzetek *r : std::initializer_list<TRPT022Povzetek *>{RPT022SKar, RPT022SKarS, RPT022SPovO, RPT022SPovS, RPT022SVoprO,
                                                                       RPT022SVodivO, RPT022SVobrO, RPT022SPon})
        if (r)
            out << IzpisObrazec{r->sheet().name, &r->query(), [r] { r->Preview(); }};
    if (RPT022SPdz1)
        out << IzpisObrazec{QStringLiteral("TRPT022SPdz1"), &RPT022SPdz1->QPdz, [] { RPT022SPdz1->Preview(); }};
    return out;
}

} // namespace kqz
