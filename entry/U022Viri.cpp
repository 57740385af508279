#include "U022Viri.h"

#include "D022Kvdh.h"
#include "F022DVdh.h"
#include "F022Kvdh.h"
#include "F022SVdh.h"

namespace kqz {

TDM022Kvdh *DM022Kvdh = nullptr;
TFRM022Kvdh *FRM022Kvdh = nullptr;
TFRM022DVdh *FRM022DVdh = nullptr;
TFRM022SVdh *FRM022SVdh = nullptr;

void UstvariPodatkeVirov(QObject *owner)
{
    DM022Kvdh = new TDM022Kvdh(owner);
    DM022vdh = new TDM022vdh(owner);
}

void UstvariOknaVirov(QWidget *owner)
{
    FRM022Kvdh = new TFRM022Kvdh(*DM022Kvdh, owner);
    FRM022DVdh = new TFRM022DVdh(*DM022vdh, owner);
    FRM022DVdh->SetKriterijVrste(FRM022Kvdh);
    FRM022SVdh = new TFRM022SVdh(*DM022vdh, owner);
}

namespace {
template <typename T>
void free(T *&global)
{
    delete global;
    global = nullptr;
}
} // namespace

void UniciVire()
{
    free(FRM022SVdh);
    free(FRM022DVdh);
    free(FRM022Kvdh);
    free(DM022vdh);
    free(DM022Kvdh);
}

QList<VirOken> Viri() { return {{QStringLiteral("VIR.DAT"), FRM022SVdh, FRM022DVdh, FRM022Kvdh}}; }

} // namespace kqz
