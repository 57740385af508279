#include "U022Dostava.h"

#include "D022Pdoh.h"
#include "uDMUmik.h"

namespace kqz {

void UstvariPisce(QObject *owner)
{
    if (!DM022PDoh)
        DM022PDoh = new TDM022PDoh(owner);
    if (!DMUmik)
        DMUmik = new TDMUmik(owner);
}

TDM022Pisec *Pisec(const QString &file)
{
    const QList<TDM022Pisec *> writers{DM022PDoh};
    for (TDM022Pisec *w : writers)
        if (w && w->Opis().Datoteka == file)
            return w;
    return nullptr;
}

} // namespace kqz
