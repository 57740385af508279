#pragma once
// VIRPN2.DAT premiums of the voluntary pension insurance paid by employers: one page group per
// employer and pension plan, one line per insured person with the sum of the person's premiums
// and the contributions, and the plan's totals.

#include "bandreport.h"
#include "records.h"

namespace kqz {

class TRPT022SPdz1 : public BandReport {
public:
    TRPT022SPdz1();

    DataSet QPdz{DataSet::Kind::Query};
    DataSet &query() { return QPdz; }
    void Preview();

    // The running number of the person line in its page group.
    int ZapSt() const { return m_zapSt; }

private:
    void QRGroupPNBeforePrint();
    bool QRBOsebaBeforePrint();
    void QRBOsebaAfterPrint();

    RunningTotal *m_premijaOsebe = nullptr;   // the person's premiums
    RunningTotal *m_premije = nullptr;        // the page group's premiums
    qint64 m_prispevkiCentov = 0;            // the page group's contributions, in cents
    int m_zapSt = 0;
};

} // namespace kqz
