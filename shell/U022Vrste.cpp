/*
 * Keeps the table of delivery files and the kind table, which ties each file, register and report
 * to the windows and hooks its commands call. KindNeeds works out the names of the hooks and
 * controls a file requires from its KindFile flags and from the menu entries that target it. has
 * tests one name against a row, and KindMissing collects the names that fail. addKind and
 * addRegister check a row at once when its windows exist; otherwise kindWithWindows and
 * registerWithWindows build and check them on first use. One function-local static table is shared
 * by every caller.
 */
#include "U022Vrste.h"

#include "F022ULMO.h"
#include "U022Meni.h"
#include "errors.h"

#include <QWidget>

namespace kqz {

// The initialisation is positional, and omitted trailing flags keep their false defaults, so
// {"VIR5900.DAT", true} sets only capitalType. The list is built on the first call, and the
// pointers that KindFileOf returns point into it.
const QList<KindFile> &KindFiles()
{
    // clang-format off
    static const QList<KindFile> files = {
        //  file             capital pension community offline incomeCode empty  zipOnly year
        {"VIR.DAT",          false,  false,  false,    false,  false,     false, false,  true},
        {"VIRPOVP.DAT"},
        {"VIROPR.DAT",       false,  false,  false,    true},
        {"VIR5200.DAT",      true,   false,  false,    false,  false,     false, false,  true},
        {"VIRPN2.DAT",       false,  true},
        {"VIRAPS.DAT",       false,  false,  false,    true,   false,     false, true},
        {"VIRVDC.DAT",       false,  false,  false,    false,  true},
        {"VIROBR.DAT"},
        {"VIRODIV.DAT"},
        {"VIR5900.DAT",      true},
        {"VIRINVA.DAT"},
        {"VIRIFI.DAT",       true},
        {"VIRPON.DAT",       false,  false,  false,    false,  false,     true},
        {"VIR6600.DAT"},
        {"VIROPRKM.DAT"},
        {"VIRSUB.DAT"},
        {"VIRSKUPKM.DAT",    false,  false,  true},
    };
    // clang-format on
    return files;
}

const KindFile *KindFileOf(const QString &file)
{
    // The comparison is exact and case-sensitive, so "vir.dat" finds no entry.
    for (const KindFile &k : KindFiles())
        if (file == QLatin1String(k.file))
            return &k;
    return nullptr;
}

int KindCode(const QString &file)
{
    // The file must be in the kind table before the delivery dialog's lookup is tried, so a file
    // that the dialog knows but the table lacks still gives -1.
    if (!KindFileOf(file))
        return -1;
    const DeliveryKind *d = DeliveryKindOf(file);
    return d ? d->code : -1;
}

QStringList KindNeeds(const QString &file)
{
    const KindFile *k = KindFileOf(file);
    if (!k)
        return {};
    // Every file starts with these five common needs. need appends a name only if it is absent, so
    // flags and menu entries can name the same control without duplicates. For VIRVDC.DAT,
    // hidesIncomeCode adds controls.incomeCode and the lack of community adds controls.taxOffice.
    // An import entry targeting it would then add controls.payer and controls.payerAll, because
    // the other two are already listed.
    QStringList needs{QStringLiteral("list"), QStringLiteral("entry"), QStringLiteral("criterion"), QStringLiteral("PocistiKriterij"),
                      QStringLiteral("SetPrikaziZavezanca")};
    auto need = [&](const char *what) {
        if (!needs.contains(QLatin1String(what)))
            needs << QLatin1String(what);
    };
    // the delivery
    if (k->capitalType)
        need("SetPrikaziVrstoKapitala");
    if (k->pensionPlan)
        need("SetPrikaziOznakoPN");
    if (k->community)
        need("PrikaziSkupnost");
    else
        need("controls.taxOffice");
    if (k->hidesIncomeCode)
        need("controls.incomeCode");
    if (k->writesWhenEmpty)
        need("controls.payer");
    // the year dialog
    if (k->yearRebuild)
        need("SestaviKriterij");
    // the prints and imports of the menu
    for (const MenuEntry &e : MainMenuTable()) {
        // Only entries whose target equals this file count; entries without a target, such as
        // separators, are skipped.
        if (!e.target || file != QLatin1String(e.target))
            continue;
        if (e.command == Command::Print) {
            if (e.print.hideTaxOffice)
                need("controls.taxOffice");
            if (e.print.summaryReport)
                need("controls.taxpayer");
            if (e.print.hideSumarni)
                need("controls.summary");
        } else if (e.command == Command::Import) {
            need("controls.payer");
            need("controls.payerAll");
            need("controls.taxOffice");
            need("controls.incomeCode");
        }
    }
    return needs;
}

namespace {
bool allThere(const QList<QWidget *> &group)
{
    // An empty group counts as missing, as does a group that holds any null pointer.
    return !group.isEmpty() && !group.contains(nullptr);
}

bool has(const KindRow &row, const QString &what)
{
    const CriterionControls &c = row.controls;
    // Windows and hooks are looked up in a static map built on the first call, and the control
    // groups are tested after it. A name that neither knows gives false, so a misspelt need shows
    // up as missing.
    static const QHash<QString, std::function<bool(const KindRow &)>> present = {
        {QStringLiteral("list"), [](const KindRow &r) { return r.list != nullptr; }},
        {QStringLiteral("entry"), [](const KindRow &r) { return r.entry != nullptr; }},
        {QStringLiteral("criterion"), [](const KindRow &r) { return r.criterion != nullptr; }},
        {QStringLiteral("query"), [](const KindRow &r) { return r.query != nullptr; }},
        {QStringLiteral("writer"), [](const KindRow &r) { return bool(r.writer); }},
        {QStringLiteral("PocistiKriterij"), [](const KindRow &r) { return bool(r.PocistiKriterij); }},
        {QStringLiteral("SetPrikaziZavezanca"), [](const KindRow &r) { return bool(r.SetPrikaziZavezanca); }},
        {QStringLiteral("SetPrikaziVrstoKapitala"), [](const KindRow &r) { return bool(r.SetPrikaziVrstoKapitala); }},
        {QStringLiteral("SetPrikaziOznakoPN"), [](const KindRow &r) { return bool(r.SetPrikaziOznakoPN); }},
        {QStringLiteral("SestaviKriterij"), [](const KindRow &r) { return bool(r.SestaviKriterij); }},
        {QStringLiteral("PrikaziSkupnost"), [](const KindRow &r) { return bool(r.PrikaziSkupnost); }},
    };
    if (const auto it = present.constFind(what); it != present.constEnd())
        return (*it)(row);
    if (what == QLatin1String("controls.taxOffice"))
        return allThere(c.taxOffice);
    if (what == QLatin1String("controls.incomeCode"))
        return allThere(c.incomeCode);
    if (what == QLatin1String("controls.payer"))
        return c.payer != nullptr;
    if (what == QLatin1String("controls.payerAll"))
        return c.payerAll != nullptr;
    if (what == QLatin1String("controls.taxpayer"))
        return c.taxpayer != nullptr;
    if (what == QLatin1String("controls.summary"))
        return c.summary != nullptr;
    return false;
}

template <typename Row>
const Row *findRow(const QHash<QString, Row> &rows, const QString &key)
{
    const auto it = rows.constFind(key);
    // Returns a pointer into the hash itself, which may not survive a later insert or clear.
    return it == rows.constEnd() ? nullptr : &*it;
}
} // namespace

QStringList KindMissing(const KindRow &row)
{
    // Keeps the order of KindNeeds, so checkWhole's Error lists the missing names in that order.
    QStringList missing;
    for (const QString &what : KindNeeds(row.file))
        if (!has(row, what))
            missing << what;
    return missing;
}

namespace {
void checkWhole(const KindRow &row)
{
    const QStringList missing = KindMissing(row);
    if (!missing.isEmpty())
        throw Error(QStringLiteral("The kind %1 lacks what its commands call: %2").arg(row.file, missing.join(QStringLiteral(", "))));
}
} // namespace

KindTable &KindTable::instance()
{
    static KindTable table;
    return table;
}

void KindTable::addKind(KindRow row)
{
    // The code always comes from the file and overrides any code the caller set.
    row.code = KindCode(row.file);
    if (row.code < 0)
        throw Error(QStringLiteral("Not a delivery file: %1").arg(row.file));
    // A row built on first use is not checked here; kindWithWindows checks it once its windows
    // exist. Inserting under an existing file replaces that row.
    if (row.hasWindows())
        checkWhole(row);
    m_kinds.insert(row.file, std::move(row));
}

const KindRow *KindTable::kind(const QString &file) const { return findRow(m_kinds, file); }

namespace {
// Completes a row whose windows are built on first use: a failure leaves the row as it was and
// raises in Slovene, with the engine's text under the details.
template <typename Row>
void buildRowWindows(Row &row, const QString &what, const std::function<void(const Row &)> &check)
{
    // A row that already has its windows returns at once.
    if (row.hasWindows())
        return;
    const QString failed = QStringLiteral("Pri pripravi oken za %1 je prišlo do napake.").arg(what);
    // The row is built on a copy whose windows callback is cleared, so hasWindows is true on it.
    // The stored row is overwritten only after both the build and the check succeed, so a throw
    // from either leaves it unchanged and it is tried again at the next use.
    Row whole = row;
    whole.windows = nullptr;
    try {
        row.windows(whole);
    } catch (const std::exception &e) {
        // Only a std::exception from the build is wrapped in the Slovene message; an Error thrown
        // by check passes through unchanged.
        throw Error(failed, QStringLiteral("Exception"), causeText(e));
    }
    check(whole);
    row = std::move(whole);
}

void checkRegister(const RegisterRow &row)
{
    if (!row.list || !row.entry)
        throw Error(QStringLiteral("The register %1 lacks its windows").arg(row.name));
}
} // namespace

const KindRow *KindTable::kindWithWindows(const QString &file)
{
    // The non-const find lets the stored row be completed in place.
    const auto it = m_kinds.find(file);
    if (it == m_kinds.end())
        return nullptr;
    buildRowWindows<KindRow>(*it, file, checkWhole);
    return &*it;
}

const RegisterRow *KindTable::registerWithWindows(const QString &name)
{
    const auto it = m_registers.find(name);
    if (it == m_registers.end())
        return nullptr;
    buildRowWindows<RegisterRow>(*it, name, checkRegister);
    return &*it;
}

void KindTable::addRegister(RegisterRow row)
{
    // A register is checked now only when its windows exist, and it needs both the list and the
    // entry window.
    if (row.hasWindows())
        checkRegister(row);
    m_registers.insert(row.name, std::move(row));
}

const RegisterRow *KindTable::registerRow(const QString &name) const { return findRow(m_registers, name); }

void KindTable::addReport(ReportRow row)
{
    // Reports have no form built on first use, so they are checked here every time.
    if (!row.query || !row.preview)
        throw Error(QStringLiteral("The report %1 lacks its query or preview").arg(row.name));
    m_reports.insert(row.name, std::move(row));
}

const ReportRow *KindTable::report(const QString &name) const { return findRow(m_reports, name); }

void KindTable::clear()
{
    m_kinds.clear();
    m_registers.clear();
    m_reports.clear();
    // Also empties the delivery windows and the import and withdrawal callbacks, so ready() and
    // any test of those callbacks give false afterwards.
    delivery = DeliveryWindows();
    importWindow = nullptr;
    withdrawal = nullptr;
}

} // namespace kqz
