#pragma once
// The family's list window: the kind's rows under its criterion in one of the sort orders that
// the list's labels declare (printed and previewed by the base with the criterion's description
// as subtitle), deleted by key, and opened in the entry window.

#include "F000Sxxx.h"
#include "U022Vir.h"

namespace kqz {

class TDM022Vir;
class TFRM022DVir;

class TFRM022SVir : public TFRM000Sxxx {
    Q_OBJECT
public:
    TFRM022SVir(TDM022Vir &dm, QWidget *parent = nullptr);

    void AZbrisiExecute() override;
    void AOdpriExecute() override;
    void DBGTabelaDblClick() override;
    // Binds the list to its query the first time it is needed (its first showing): the
    // fields and the sort orders come from the query's columns.
    void VeziPodatke();

protected:
    void FormShow() override;

private:
    void forceGrid();

    TDM022Vir &m_dm;
    const KindSheet &m_sheet;
};

} // namespace kqz
