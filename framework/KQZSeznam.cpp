/*
 * TKQZSeznam belongs to a window and prints or previews a list through one TRPT000SXXX report,
 * created on first use and reused. `prepare` copies the current fields into it before each preview
 * or print. InstallKQZSeznam registers a list-print handler. It reuses the window's TKQZSeznam or
 * creates one, fills it from the job, and previews or prints it.
 */
#include "KQZSeznam.h"

#include "F000Sxxx.h"
#include "R000Sxxx.h"
#include "records.h"

#include <QWidget>

namespace kqz {

TKQZSeznam::TKQZSeznam(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral("KQZSeznam1")); }

TKQZSeznam::~TKQZSeznam() = default;

TRPT000SXXX &TKQZSeznam::prepare()
{
    // The report is created once and kept, while its fields are copied again on every call, so
    // changes since the last run take effect.
    if (!m_report)
        m_report = std::make_unique<TRPT000SXXX>();
    m_report->Lokacija = Lokacija;
    m_report->Naslov = Naslov;
    m_report->Podnaslov = m_podNaslov;
    m_report->DSData = DSData;
    m_report->Stolpci = Stolpci;
    // Without a title the job is named "RPT000SXXX".
    m_report->jobName = Naslov.isEmpty() ? QStringLiteral("RPT000SXXX") : Naslov;
    return *m_report;
}

void TKQZSeznam::PreviewList()
{
    TRPT000SXXX &report = prepare();
    // The owner is the report's parent widget; an owner that is not a widget gives null.
    report.preview(qobject_cast<QWidget *>(parent()), QStringLiteral("Predogled tiskanja"));
}

void TKQZSeznam::PrintList()
{
    TRPT000SXXX &report = prepare();
    report.print(qobject_cast<QWidget *>(parent()));
}

void InstallKQZSeznam()
{
    InstallListPrinting({[](const ListPrintJob &job) {
                             // Only a direct child of the window is looked for, so one instance
                             // per window serves every job.
                             auto *seznam = job.window->findChild<TKQZSeznam *>(QString(), Qt::FindDirectChildrenOnly);
                             if (!seznam)
                                 seznam = new TKQZSeznam(job.window);
                             seznam->DSData = job.data;
                             seznam->Naslov = job.title;
                             seznam->Lokacija = IzdajateljSeznamov();
                             seznam->SetPodNaslov(job.subtitle);
                             // The columns are rebuilt from the job's fields, in the job's order.
                             seznam->Stolpci.clear();
                             for (const Field *f : job.columns)
                                 seznam->Stolpci << f->FieldName;
                             if (job.preview)
                                 seznam->PreviewList();
                             else
                                 seznam->PrintList();
                         },
                         {}});
}

} // namespace kqz
