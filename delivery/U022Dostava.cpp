/*
 * Creates the delivery writers once and finds them by file. DM022PDoh is checked first, then the
 * writers built from Vzorci, which are held as QPointer so that deleted ones read as null.
 */
#include "U022Dostava.h"

#include "D022Pdoh.h"
#include "U022Vzorci.h"
#include "uDMUmik.h"

#include <QPointer>

namespace kqz {

namespace {
// The writers of the other files, by file.
QList<QPointer<TDM022Pisec>> &pisci()
{
    static QList<QPointer<TDM022Pisec>> list;
    return list;
}
} // namespace

void UstvariPisce(QObject *owner)
{
    if (!DM022PDoh)
        DM022PDoh = new TDM022PDoh(owner);
    if (!DMUmik)
        DMUmik = new TDMUmik(owner);
    QList<QPointer<TDM022Pisec>> &list = pisci();
    // Drops writers their owner has deleted. The Pisec check below skips files that already have a
    // writer, so a repeated call never adds one twice.
    list.removeAll(nullptr);
    for (const VzorecDatoteke &v : Vzorci()) {
        if (Pisec(v.Datoteka))
            continue;
        auto *w = new TDM022Pisec(v.Opis(), owner);
        w->setObjectName(v.Modul);
        w->QVdh.SQL = v.SQL;
        list.append(w);
    }
}

TDM022Pisec *Pisec(const QString &file)
{
    if (DM022PDoh && DM022PDoh->Opis().Datoteka == file)
        return DM022PDoh;
    for (const QPointer<TDM022Pisec> &w : std::as_const(pisci()))
        if (w && w->Opis().Datoteka == file)
            return w;
    return nullptr;
}

} // namespace kqz
