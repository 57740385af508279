#include "Morvik2013.h"

#include "BeriReg.h"
#include "D022Osnova.h"
#include "F022Dir.h"
#include "F022Napake.h"
#include "F022ULMO.h"
#include "F022Uvoz.h"
#include "dialogs.h"
#include "F022Uvod.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "F022XVzt.h"
#include "FormSupport.h"
#include "Globals.h"
#include "KQZSeznam.h"
#include "KQZStr.h"
#include "OAppl.h"
#include "R022SAsc.h"
#include "U022Dostava.h"
#include "U022Pisec.h"
#include "U022Evidence.h"
#include "U022Izpisi.h"
#include "U022Vir.h"
#include "U022Viri.h"
#include "F022KVir.h"
#include "dbwidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include "U022Vrste.h"
#include "UIzgubljenaMapa.h"
#include "UfrmUmik.h"
#include "uDMUmik.h"
#include "fonts.h"
#include "guard.h"
#include "paths.h"
#include "registry.h"
#include "termination.h"

#include <QFileInfo>
#include <QScreen>
#include <QTimer>

namespace kqz {

void InitialiseModules()
{
    SelectNotation(0);
    // The settings file is written only once the data directory is settled: a user who ends
    // the program at the question about it finds the file as it was.
    Registry::instance().holdWrites();
    OberiReg();
    setHelpFile(BeriReg->Help + QStringLiteral("/morvik.chm"));
    InstallKQZSeznam();
    if (!Appl) {
        Appl = new TAppl(qApp);
        Appl->install();
    }
}

void DodajEvidence()
{
    for (const QString &name : ImenaEvidenc()) {
        RegisterRow row;
        row.name = name;
        row.windows = [](RegisterRow &r) {
            const EvidencaOken windows = OknaEvidence(r.name);
            r.list = windows.list;
            r.entry = windows.entry;
        };
        // windows that are already there go into the row at once
        if (OknaEvidenceZgrajena(name)) {
            row.windows(row);
            row.windows = nullptr;
        }
        KindTable::instance().addRegister(std::move(row));
    }
}

void DodajVire()
{
    NastaviDelovnoLeto([] { return FRM022XLeto ? FRM022XLeto->Leto : QString(); });
    for (const QString &file : DatotekeVirov()) {
        KindRow row;
        row.file = file;
        row.windows = [](KindRow &r) { DodajOkna(r, OknaVira(r.file)); };
        // windows that are already there go into the row at once
        if (OknaViraZgrajena(file)) {
            row.windows(row);
            row.windows = nullptr;
        }
        DodajPisca(row);
        KindTable::instance().addKind(std::move(row));
    }
}

void DodajOkna(KindRow &row, const VirOken &v)
{
    TFRM022KVir *k = v.criterion;
    row.list = v.list;
    row.entry = v.entry;
    row.criterion = k;
    row.PocistiKriterij = [k] { k->PocistiKriterij(); };
    row.SetPrikaziZavezanca = [k](bool shown) { k->SetPrikaziZavezanca(shown); };
    row.SestaviKriterij = [k] { k->SestaviKriterij(); };
    row.SetPrikaziVrstoKapitala = v.SetPrikaziVrstoKapitala;
    row.SetPrikaziOznakoPN = v.SetPrikaziOznakoPN;
    row.PrikaziSkupnost = v.PrikaziSkupnost;
    row.controls.taxOffice = QList<QWidget *>{k->lblDavIzp, k->DBLDavIzp, k->BBDavIzp};
    if (k->DBLVir)
        row.controls.incomeCode = QList<QWidget *>{k->lblVir, k->DBLVir, k->BBVir};
    row.controls.payer = k->DBLIzp;
    row.controls.payerAll = k->BBIzp;
    row.controls.taxpayer = k->DBLDavZav;
    row.controls.summary = k->cbSumarni;
}

void DodajIzpise()
{
    for (const IzpisObrazec &r : Izpisi())
        KindTable::instance().addReport({r.name, r.query, r.preview});
}

void DodajDostavo()
{
    DeliveryWindows &d = KindTable::instance().delivery;
    d.prepare = [](const QString &topic, int code) {
        TFRM022ULMO &ulmo = OknoULMO();
        ulmo.Pomoc = topic;
        ulmo.TipDatoteke = code;
    };
    d.IzberiDatoteko = [] { return OknoULMO().IzberiDatoteko(); };
    d.chosenFile = [] { return OknoULMO().Datoteka; };
    d.IzpisiDatoteko = [](const QString &file) { RPT022SAsc->IzpisiDatoteko(file, 0); };
    d.ZapakirajInOdpri = [](const QString &file, const QString &zip) { OknoULMO().ZapakirajInOdpri(file, zip); };
    KindTable::instance().withdrawal = [](bool povezava) {
        if (!frmUmik) {
            // built when first used
            try {
                frmUmik = new TfrmUmik(*DMUmik, FRM022XMni);
            } catch (const std::exception &e) {
                throw Error(QStringLiteral("Pri pripravi okna za umik podatkov je prišlo do napake."), QStringLiteral("Exception"), causeText(e));
            }
        }
        frmUmik->Pokazi(povezava);
    };
}

void DodajUvoz()
{
    KindTable::instance().importWindow = [](QWidget *owner, int payer, int kind) {
        TFRM022Uvoz window(owner, payer, kind);
        DialogService::current().exec(&window);
    };
}

void DodajPisca(KindRow &row)
{
    TDM022Pisec *writer = Pisec(row.file);
    if (!writer)
        return;
    row.query = &writer->QVdh;
    // The main window has no use for the number of lines written, only for whether there is one.
    row.writer = [writer](DataSet &query, const QString &file, const WriterInput &input) {
        writer->PripraviDatoteko(query, file, input.payer);
        return writer->VrsticVDatoteki() > 0;
    };
}

int runMorvik2013(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    // A logout or shut-down ends the program as "Izhod" does.
    installTerminationRequestHandler(EndAsExitCommand);
    installFontSubstitutions();
    InitialiseModules();
    QCoreApplication::setApplicationName(QStringLiteral("Morvik2013"));
    QGuiApplication::setApplicationDisplayName(QString());

    // The database before any window: a failure here ends the program with its message.
    try {
        UstvariPodatke();
    } catch (const Error &e) {
        ShowException(e.message(), e.details());
        return 1;
    } catch (const SilentAbort &) {
        // the user ended the program rather than open a data directory
        return 1;
    }

    // A window that cannot be built is reported and left out; without the main window the
    // program cannot go on.
    UstvariOkna();
    if (!FRM022XMni)
        return 1;
    FRM022XMni->showMaximized();
    // The check of the whole file that start-up let wait, once the window has been painted: a
    // step posted while the window is exposed runs after its paint. A window that is never
    // exposed has it a little later.
    AfterFirstPaint(FRM022XMni, [] { guarded(FRM022XMni, CheckDatabaseWhenIdle); }, 3000);
    const int result = EndRequested() ? 0 : app.exec();
    UniciVse();
    return result;
}

void UstvariPodatke()
{
    // Never a new, empty database in place of one the settings lost, nor another one in place
    // of the one the user worked in last.
    const QString directory = PreveriPodatkovnoMapo(*BeriReg, ProgramKey);
    StartDatabase(directory);
    QString why;
    if (!ZapisiZadnjoMapo(directory, &why)) {
        // Said once, at this start. A settings file that cannot be written was said already, and
        // a record beside it fails for the same reason.
        const bool saidWithSettings = !BeriReg->Shranjevanje.isEmpty() &&
                                      QFileInfo(ZadnjaMapaFile()).absolutePath() == QFileInfo(Registry::instance().filePath()).absolutePath();
        if (!saidWithSettings)
            showMessage(MessageKind::Warning, NeZapomniMapeText(directory, why));
    }
    try {
        UstvariPodatkeEvidenc(qApp);
        UstvariPodatkeVirov(qApp);
        UstvariPisce(qApp);
    } catch (const DatabaseError &) {
        // Damage met before the check of the whole file ran: said as the check says it.
        if (DM022Osnova)
            if (const std::optional<Error> damage = DM022Osnova->CheckPending())
                throw *damage;
        throw;
    }
}

namespace {
// One step of building the windows: a failure is reported in Slovene with the engine's text
// under the details, and the start-up goes on without what the step would have built.
bool korakOken(const QString &okna, const std::function<void()> &step)
{
    QString details;
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        details = causeText(e);
    }
    ShowException(QStringLiteral("Pri pripravi %1 je prišlo do napake. Program nadaljuje brez njih.").arg(okna), details);
    return false;
}
} // namespace

void UstvariOkna()
{
    const bool glavno = korakOken(QStringLiteral("glavnega okna"), [] {
        FRM022XMni = new TFRM022XMni();
        // Without a window manager (a bare X server) maximising is not honoured: take the screen.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            FRM022XMni->setGeometry(screen->availableGeometry());
    });
    if (!glavno) {
        delete FRM022XMni;
        FRM022XMni = nullptr;
        return;
    }
    // The other windows, each once, hidden until used.
    korakOken(QStringLiteral("okna za delovno leto"), [] { FRM022XLeto = new TFRM022XLeto(FRM022XMni); });
    korakOken(QStringLiteral("okna za čakanje"), [] { FRM022Xvzt = new TFRM022Xvzt(FRM022XMni); });
    korakOken(QStringLiteral("uvodnega okna"), [] { FRM022Uvod = new TFRM022Uvod(FRM022XMni); });
    korakOken(QStringLiteral("okna s seznamom napak"), [] { FRM022Napake = new TFRM022Napake(FRM022XMni); });
    korakOken(QStringLiteral("okna za izbiro imenika"), [] { FRM022Dir = new TFRM022Dir(FRM022XMni); });
    // The delivery dialog and the withdrawal's window are built when first used.
    PripraviULMO(FRM022XMni);
    korakOken(QStringLiteral("predogleda datotek"), [] { RPT022SAsc = new TRPT022SAsc(); });
    // The registers and the income kinds enter the menu only when all their windows exist.
    // The registers' and the income kinds' windows are built when first used.
    PripraviOknaEvidenc(FRM022XMni);
    korakOken(QStringLiteral("oken evidenc"), [] { DodajEvidence(); });
    PripraviOknaVirov(FRM022XMni);
    korakOken(QStringLiteral("oken vrst dohodkov"), [] { DodajVire(); });
    if (korakOken(QStringLiteral("izpisov"), [] { UstvariIzpise(); }))
        korakOken(QStringLiteral("izpisov"), [] { DodajIzpise(); });
    if (RPT022SAsc)
        korakOken(QStringLiteral("okna za pripravo datotek"), [] { DodajDostavo(); });
    korakOken(QStringLiteral("okna za uvoz"), [] { DodajUvoz(); });
    korakOken(QStringLiteral("glavnega menija"), [] { FRM022XMni->UpdateMenu(); });
}

void UniciVse()
{
    KindTable::instance().clear();
    UniciIzpise();
    UniciVire();
    UniciEvidence();
    freeGlobal(frmUmik);
    freeGlobal(RPT022SAsc);
    freeGlobal(FRM022ULMO);
    freeGlobal(FRM022Dir);
    freeGlobal(FRM022Napake);
    freeGlobal(FRM022Uvod);
    freeGlobal(FRM022Xvzt);
    freeGlobal(FRM022XLeto);
    freeGlobal(FRM022XMni);
}

} // namespace kqz
