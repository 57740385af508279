/*
 * Payers' list window: the shared register list keyed on ID_POsebe, with the payers' caption,
 * record menu, help topic and print title.
 */
#include "F022SIzp.h"

#include "Uhelp.h"

namespace kqz {

TFRM022SIzp *FRM022SIzp = nullptr;

TFRM022SIzp::TFRM022SIzp(DataSet *query, QWidget *parent)
    : TFRM022SEvidenca(query, QStringLiteral("ID_POsebe"), QStringLiteral("FRM022SIzp - Pregled zavezancev za dajanje podatkov"),
                       QStringLiteral("Zavezanec za dajanje podatkov"), HelpRec.Izplacevalci, QStringLiteral("Seznam zavezancev za dajanje podatkov"), parent)
{
    setObjectName(QStringLiteral("FRM022SIzp"));
}

} // namespace kqz
