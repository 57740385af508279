/*
 * A modal tool dialog that tells the user what one delivery file holds, lets them pick where it is
 * written, and later packs a written file into an archive and opens the portal's login page. The
 * caller sets TipDatoteke (a code from kKinds) and Vrednost (the registry value name), then calls
 * IzberiDatoteko. That call shows the kind's memo, fills the location from the registry or a
 * default, and runs the dialog. On acceptance it keeps the chosen path in Datoteka and stores its
 * directory back under the same value. kKinds links each code to its file name, browse preset,
 * memo page and caption.
 */
#include "F022ULMO.h"

#include "F022Dir.h"
#include "dialogs.h"
#include "errors.h"
#include "guard.h"
#include "help.h"
#include "registry.h"
#include "removable.h"
#include "ziparchive.h"

#include <QAction>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace kqz {

// The single instance stays null until OknoULMO first builds it.
TFRM022ULMO *FRM022ULMO = nullptr;

namespace {
// Being a QPointer, this turns null if the owner is destroyed, and the dialog is then created
// without a parent.
QPointer<QWidget> g_owner;
} // namespace

// Only takes effect if it is called before the first OknoULMO, because an existing dialog is never
// reparented.
void PripraviULMO(QWidget *owner) { g_owner = owner; }

// Creates the dialog lazily on first use. A std::exception from the constructor is rethrown as
// Error with its cause text. FRM022ULMO then stays null, so the next call tries again.
TFRM022ULMO &OknoULMO()
{
    if (!FRM022ULMO) {
        try {
            FRM022ULMO = new TFRM022ULMO(g_owner);
        } catch (const std::exception &e) {
            throw Error(QStringLiteral("Pri pripravi okna za pripravo datotek je prišlo do napake."), QStringLiteral("Exception"), causeText(e));
        }
    }
    return *FRM022ULMO;
}

const QString TFRM022ULMO::PortalHome = QStringLiteral("https://osmira.kqz.example/");
const QString TFRM022ULMO::PortalLogin = QStringLiteral("https://osmira.kqz.example/PersonalPortal/Pages/Login/Login.aspx");

namespace {

// Each value name under this key holds one directory, ending in its separator as ShraniIzvozniDir
// writes it.
const QString kIzvozKey = QStringLiteral("\\Software\\KQZ\\Morvik2013\\Direktoriji\\Izvoz");

// clang-format off
const DeliveryKind kKinds[] = {
    {0,  "VIR.DAT",       "Vir.dat",       "MVir",       "FRM022ULMO - Dostava VIR.DAT - podatkov o izplačanih dohodkih "},
    {1,  "VIRPOVP.DAT",   "VirPOVP.dat",   "MVirPovp",   "FRM022ULMO - Dostava VIRPOVP.DAT - podatkov o izplačanih dohodkih, ki se povprečijo"},
    {2,  "VIROPR.DAT",    "VirOPR.dat",    "MVirOpr",    "FRM022ULMO - Dostava VIROPR.DAT - podatkov o dohodkih, ki so po Zdoh-2 oproščeni plačila dohodnine"},
    {3,  "VIR5200.DAT",   "Vir5200.dat",   "MVir41",     "FRM022ULMO - Dostava VIR5200.DAT - podatkov za dobiček iz kapitala "},
    {4,  "VIRPN2.DAT",    "VirPN2.dat",    "MVirPN2",    "FRM022ULMO - Dostava VIRPN2.DAT - podatkov o vplačanih premijah PDPZ..."},
    {5,  "VIRSPR.DAT",    "VirSpr.dat",    "MVirSpr",    "FRM022ULMO - Izvoz VIRSPR.DAT - podatkov o dohodkih, za katere že za leto 2005 veljajo določbe Zakona o spremembah in dopolnitvah zakona o dohodnini"},
    {6,  "VIRAPS.DAT",    "VirAps.dat",    "MVirAps",    "FRM022ULMO - Dostava VIRAPS.DAT - podatkov o dohodkih, izplačanih agrarnim in pašnim skupnostim"},
    {7,  "VIRVDC.DAT",    "VirVdc.dat",    "MVirVdc",    "FRM022ULMO - Dostava VIRVDC.DAT - podatkov o medletnem uveljavljanju olajšave za vzdrževane družinske člane"},
    {8,  "VIROBR.DAT",    "VirObr.dat",    "MVirObr",    "FRM022ULMO - Dostava VIROBR.DAT - podatkov o  obrestih, dosežene na denarne depozite pri bankah in hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji"},
    {9,  "VIRODIV.DAT",   "VirODIV.dat",   "MVirOdiv",   "FRM022ULMO - Dostava VIRODIV.DAT - podatkov o obrestih in dividendah razen obresti na denarne depozite pri bankah in hranilnicah"},
    {10, "VIR5900.DAT",   "Vir5900.dat",   "MVir5900",   "FRM022ULMO - Dostava VIR5900.DAT - podatkov za obresti, dosežene ob..."},
    {11, "VIRINVA.DAT",   "VirInva.dat",   "MVirINV",    "FRM022ULMO - Dostava VIRINVA.DAT - podatkov o invalidih s 100% telesno okvaro"},
    {12, "VIRUMIK.DAT",   "VirUmik.dat",   nullptr,      nullptr},
    {13, "VIRIFI.DAT",    "VirIFI.dat",    "MVirIFI",    "FRM022ULMO - Dostava VIRIFI.DAT - podatkov o davku od dobička od odsvojitve izvedenih finančnih instrumentov"},
    {14, "VIRPON.DAT",    "VirPON.dat",    "MVirPon",    "FRM022ULMO - Dostava VIRPON.DAT - podatkov o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize"},
    {15, "VIR6600.DAT",   "Vir6600.dat",   "MVir6600",   "FRM022ULMO - Dostava VIR6600.DAT - podatkov o dohodkih, ki se vštevajo v letno davčno osnovo, od katerih se akontacija dohodnine izračuna na podlagi napovedi zavezanca"},
    {16, "VIROPRKM.DAT",  "VirOprkm.dat",  "MVirOprkm",  "FRM022ULMO - Dostava VIROPRKM.DAT - podatkov o drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti, ki so oproščeni plačila dohodnine"},
    {17, "VIRSUB.DAT",    "VirSub.dat",    "MVirSub",    "FRM022ULMO - Dostava VIRSUB.DAT - "},
    {18, "VIRSKUPKM.DAT", "VirSkupkm.dat", "MVirSkupKM", "FRM022ULMO - Dostava VIRSKUPKM - podatkov o članih agrarnih skupnosti, skupnih pašnikov in planin, katerim so se izplačali  drugih dohodkih iz 70. člena zakona o dohodnini"},
};

// What each file holds, for its memo.
const char *const kVsebina[] = {
    "podatke o izplačanih dohodkih, ki se vštevajo v letno davčno osnovo.",
    "podatke o izplačanih dohodkih, ki se povprečijo.",
    "podatke o dohodkih, ki so po ZDoh-2 oproščeni plačila dohodnine.",
    "podatke za dobiček iz kapitala.",
    "podatke o vplačanih premijah PDPZ delodajalca za zaposlene.",
    "podatke o dohodkih, za katere že za leto 2005 veljajo določbe Zakona o spremembah in dopolnitvah zakona o dohodnini.",
    "podatke o dohodkih, izplačanih agrarnim in pašnim skupnostim.",
    "podatke o medletnem uveljavljanju olajšave za vzdrževane družinske člane.",
    "podatke o obrestih, doseženih na denarne depozite pri bankah in hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji.",
    "podatke o obrestih in dividendah razen obresti na denarne depozite pri bankah in hranilnicah.",
    "podatke o obrestih, doseženih ob odsvojitvi ali odkupu oziroma unovčitvi diskontiranega dolžniškega vrednostnega papirja.",
    "podatke o invalidih s 100% telesno okvaro.",
    "",
    "podatke o davku od dobička od odsvojitve izvedenih finančnih instrumentov.",
    "podatke o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize.",
    "podatke o dohodkih, ki se vštevajo v letno davčno osnovo, od katerih se akontacija dohodnine izračuna na podlagi napovedi zavezanca.",
    "podatke o drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti, ki so oproščeni plačila dohodnine.",
    "podatke o izplačanih drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti, ki se vštevajo v davčno osnovo.",
    "podatke o članih agrarnih skupnosti, skupnih pašnikov in planin, katerim so se izplačali drugi dohodki iz 70. člena zakona o dohodnini.",
};
// clang-format on

QString memoText(const DeliveryKind &k)
{
    const QString file = QLatin1String(k.file);
    // kVsebina is indexed by code, so its entries must stay in the order of the codes 0 to 18.
    // Code 12's empty entry is never read, because it has no memo page.
    QString text = QStringLiteral("Datoteka ") + file + QStringLiteral(" vsebuje ") + QString::fromUtf8(kVsebina[k.code]) + QLatin1Char('\n');
    // Code 5's memo stops after the sentence naming the file, with no instructions on criteria or
    // handing in.
    if (k.code == 5)
        return text + QStringLiteral("Podatki se bodo pripravili v obliki datoteke ") + file + QLatin1Char('.');
    text += QStringLiteral("Podatki se bodo pripravili v obliki datoteke ") + file + QStringLiteral(".\n");
    // Code 6 requires a limit by employer and is finished in the browser. Every other code falls
    // through to the limit by data provider and the electronic hand-in.
    if (k.code == 6)
        return text
               + QStringLiteral("Pri izbiri kriterijev se morate obvezno odločiti za omejitev po delodajalcu.\n"
                                "Datoteka se odda preko odprtega portala, delo pa zaključite v spletnem brskalniku. "
                                "Sicer obdelava pripravi disketo in izpis prve in zadnje strani podatkov, ki ga morate "
                                "priložiti disketi.");
    return text
           + QStringLiteral("Pri izbiri kriterijev se morate obvezno odločiti za omejitev po zavezancu za dajanje podatkov.\n"
                            "Program bo datoteko poskušal oddati v elektronski obliki preko osebnega portala Osmira. Za oddajo "
                            "potrebujete digitalno potrdilo, ki ga izdajajo overitelji SIGEN-CA, POSTArCA, Halcom CA in AC NLB.\n"
                            "Kako se registrirate na portalu, je opisano na spletni strani portala pod naslovom "
                            "\"Registracija\".");
}

// The directory part of a path, up to and including its last separator.
QString directoryPart(const QString &path)
{
    // Takes the later of the two separator kinds, so mixed paths work. For example, "C:\dir/x.dat"
    // cuts at 6 and gives "C:\dir/". With no separator, cut is -1 and the result is empty.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.left(cut + 1);
}

QString fileNamePart(const QString &path)
{
    // With no separator, cut + 1 is 0 and the whole path is returned.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// Where deliveries go until the user chose a directory: the first drive on Windows, the home
// directory here.
QString defaultDirectory()
{
#ifdef Q_OS_WIN
    // The value is a literal drive root; elsewhere the home path gets a trailing separator so a
    // file name can be appended directly.
    return QStringLiteral("C:\\");
#else
    return QDir::toNativeSeparators(QDir::homePath() + QLatin1Char('/'));
#endif
}

} // namespace

// A linear search over kKinds that returns nullptr for an unknown code.
const DeliveryKind *DeliveryKindOf(int code)
{
    for (const DeliveryKind &k : kKinds)
        if (k.code == code)
            return &k;
    return nullptr;
}

// The name must match k.file exactly, case included, or the result is nullptr.
const DeliveryKind *DeliveryKindOf(const QString &file)
{
    for (const DeliveryKind &k : kKinds)
        if (file == QLatin1String(k.file))
            return &k;
    return nullptr;
}

// For example, code 0 gives the default directory followed by "VIR.DAT", and an unknown code gives
// an empty string.
QString TFRM022ULMO::PrivzetaPot(int code)
{
    const DeliveryKind *k = DeliveryKindOf(code);
    return k ? defaultDirectory() + QLatin1String(k->file) : QString();
}

TFRM022ULMO::TFRM022ULMO(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FRM022ULMO"));
    setWindowTitle(QStringLiteral("FRM022ULMO - Izvoz podatkov ..."));
    setModal(true);
    resize(640, 420);

    auto *layout = new QVBoxLayout(this);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PMemo"));
    auto *stack = new QStackedLayout(panel);
    // Kinds without a memo name (code 12) get no page, so pokaziMemo and memo find nothing for
    // them.
    for (const DeliveryKind &k : kKinds) {
        if (!k.memo)
            continue;
        auto *m = new QPlainTextEdit(panel);
        m->setObjectName(QLatin1String(k.memo));
        m->setReadOnly(true);
        m->setPlainText(memoText(k));
        stack->addWidget(m);
        // Memos keeps the pages in table order, and memo, pokaziMemo and hideEvent all search it
        // by object name.
        Memos << m;
    }
    layout->addWidget(panel, 1);

    auto *link = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Več o tem na naslovu :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(PortalHome, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label2->setCursor(Qt::PointingHandCursor);
    // Label2 acts as a link only through this filter; see eventFilter.
    Label2->installEventFilter(this);
    link->addWidget(Label1);
    link->addWidget(Label2);
    link->addStretch(1);
    layout->addLayout(link);

    auto *place = new QHBoxLayout;
    LLokacija = new QLabel(QStringLiteral("Lokacija podatkov:"), this);
    LLokacija->setObjectName(QStringLiteral("LLokacija"));
    ELokacija = new QLineEdit(this);
    ELokacija->setObjectName(QStringLiteral("ELokacija"));
    // The location is read-only, so it changes only through BeriIzvozniDir or the browse dialog.
    ELokacija->setReadOnly(true);
    LLokacija->setBuddy(ELokacija);
    BPrebrskaj = new QPushButton(QStringLiteral("Prebrskaj"), this);
    BPrebrskaj->setObjectName(QStringLiteral("BPrebrskaj"));
    place->addWidget(LLokacija);
    place->addWidget(ELokacija, 1);
    place->addWidget(BPrebrskaj);
    layout->addLayout(place);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BVredu = new QPushButton(QStringLiteral("V redu"), this);
    BVredu->setObjectName(QStringLiteral("BVredu"));
    BVredu->setDefault(true);
    BPreklici = new QPushButton(QStringLiteral("Prekliči"), this);
    BPreklici->setObjectName(QStringLiteral("BPreklici"));
    buttons->addWidget(BVredu);
    buttons->addWidget(BPreklici);
    layout->addLayout(buttons);

    APOmoc = new QAction(this);
    APOmoc->setObjectName(QStringLiteral("APOmoc"));
    APOmoc->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(APOmoc);
    // Result codes: Cancel closes with 2, and OK closes with 1 only if BVreduClick's checks pass.
    // IzberiDatoteko treats only 1 as acceptance.
    connect(APOmoc, &QAction::triggered, this, [this] { guarded(this, [this] { showHelpTopic(Pomoc); }); });
    connect(BPrebrskaj, &QPushButton::clicked, this, [this] { guarded(this, [this] { BPrebrskajClick(); }); });
    connect(BVredu, &QPushButton::clicked, this, [this] { guarded(this, [this] { BVreduClick(); }); });
    connect(BPreklici, &QPushButton::clicked, this, [this] { done(2); });
}

// Returns nullptr when no page has that name.
QPlainTextEdit *TFRM022ULMO::memo(const QString &name) const
{
    for (QPlainTextEdit *m : Memos)
        if (m->objectName() == name)
            return m;
    return nullptr;
}

// The cast relies on every memo's parent being the panel whose layout is the QStackedLayout built
// in the constructor. Pages other than the named one are hidden.
void TFRM022ULMO::pokaziMemo(const QString &name)
{
    for (QPlainTextEdit *m : Memos) {
        const bool mine = m->objectName() == name;
        m->setVisible(mine);
        if (mine)
            static_cast<QStackedLayout *>(m->parentWidget()->layout())->setCurrentWidget(m);
    }
}

bool TFRM022ULMO::IzberiDatoteko()
{
    // Cleared first so that a cancelled run leaves Datoteka empty.
    Datoteka.clear();
    const DeliveryKind *k = DeliveryKindOf(TipDatoteke);
    // For an unknown kind or one without a caption (code 12), the title, memo and location keep
    // whatever the previous run left.
    if (k && k->caption) {
        setWindowTitle(QString::fromUtf8(k->caption));
        pokaziMemo(QLatin1String(k->memo));
        // Passing Vrednost back keeps it unchanged, since BeriIzvozniDir assigns its argument to
        // Vrednost.
        ELokacija->setText(BeriIzvozniDir(Vrednost, PrivzetaPot(TipDatoteke)));
    }
    if (DialogService::current().exec(this) != 1)
        return false;
    Datoteka = ELokacija->text();
    // Only the directory part is stored; the file name comes from the kind's default on the next
    // read.
    ShraniIzvozniDir(Vrednost, Datoteka);
    return true;
}

// Also sets Vrednost, so a later ShraniIzvozniDir writes under the same name. The key is created
// first so a fresh registry reads as absent rather than failing. For example, a stored "D:\Izvoz\"
// with a default of "C:\VIR.DAT" gives "D:\Izvoz\VIR.DAT".
QString TFRM022ULMO::BeriIzvozniDir(const QString &value, const QString &defaultPath)
{
    Vrednost = value;
    Registry &reg = Registry::instance();
    reg.createKey(kIzvozKey);
    const std::optional<QString> dir = reg.readString(kIzvozKey, value);
    if (!dir)
        return defaultPath;
    return *dir + fileNamePart(defaultPath);
}

void TFRM022ULMO::ShraniIzvozniDir(const QString &value, const QString &path)
{
    Registry &reg = Registry::instance();
    // A failed write leaves the directory of the last time; nothing to tell the user.
    reg.writeString(kIzvozKey, value, directoryPart(path));
}

// Does nothing for an unknown kind or when the directory dialog does not exist. On acceptance, the
// kind's file name is appended directly to the chosen directory text.
void TFRM022ULMO::BPrebrskajClick()
{
    const DeliveryKind *k = DeliveryKindOf(TipDatoteke);
    if (!k || !FRM022Dir)
        return;
    FRM022Dir->EDir->setText(defaultDirectory() + QLatin1String(k->preset));
    if (DialogService::current().exec(FRM022Dir) == 1)
        ELokacija->setText(FRM022Dir->EDir->text() + QLatin1String(k->file));
}

void TFRM022ULMO::BVreduClick()
{
    const QString path = ELokacija->text();
    // On removable media the user is asked again until the directory exists or they decline. An
    // empty directory part means the current directory.
    if (isOnRemovableMedia(path)) {
        const QString dir = directoryPart(path);
        while (!QFileInfo(dir.isEmpty() ? QStringLiteral(".") : dir).isDir()) {
            if (askUser(MessageKind::Warning, QStringLiteral("Vstavite disketo."), {Button::Ok, Button::Cancel}) != Button::Ok)
                return;
        }
    }
    // An existing file is overwritten only after an explicit Yes. Any other answer leaves the
    // dialog open.
    if (QFileInfo::exists(path)) {
        if (askUser(MessageKind::Warning, QStringLiteral("Datoteka ") + path + QStringLiteral(" že obstaja. Ali jo želite prepisati?"),
                    {Button::Yes, Button::No})
            != Button::Yes)
            return;
    }
    done(1);
}

void TFRM022ULMO::ZapakirajInOdpri(const QString &file, const QString &zip)
{
    // The size check needs a successful pack, so it runs before the failure branch. An oversized
    // archive is deleted, so no archive over NajvecjiArhiv is left behind.
    const ZipResult packed = zipSingleFile(file, zip);
    if (packed.ok && packed.size > NajvecjiArhiv) {
        showMessage(MessageKind::Warning, QStringLiteral("Datoteka ") + file + QStringLiteral(" ne sme biti večja od 1MB!"));
        QFile::remove(zip);
        return;
    }
    if (!packed.ok) {
        // Without an archive there is nothing to hand in: the portal stays closed.
        showMessage(MessageKind::Error, QStringLiteral("Pri arhiviranju datoteke ") + file + QStringLiteral(" je prišlo do napake!"));
        return;
    }
    // When a browser opens the login page, nothing more is said.
    if (openUrl(QUrl(PortalLogin)))
        return;
    // No program on this computer opens web pages: the user opens the portal himself, and must
    // know that the file and its archive are ready and where they are.
    const auto whole = [](const QString &path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); };
    showMessage(MessageKind::Warning,
                QStringLiteral("Prijavne strani portala ni bilo mogoče odpreti, ker ni programa za prikaz spletnih strani.\n"
                               "Odprite jo sami na naslovu:\n%1\n\n"
                               "Datoteka in njen arhiv za oddajo na portalu sta zapisana:\n%2\n%3")
                    .arg(PortalLogin, whole(file), whole(zip)));
}

// Centering on the primary screen happens only for a show requested by the program. A spontaneous
// show, such as a restore by the window system, keeps the user's position.
void TFRM022ULMO::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Label1->raise();
    if (!event->spontaneous()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
}

// Every page is hidden so that the next IzberiDatoteko shows only its own kind's memo. A kind
// without a caption then leaves all pages hidden.
void TFRM022ULMO::hideEvent(QHideEvent *event)
{
    for (QPlainTextEdit *m : Memos)
        m->setVisible(false);
    QDialog::hideEvent(event);
}

bool TFRM022ULMO::eventFilter(QObject *watched, QEvent *event)
{
    // A left-button release on Label2 opens the address it shows and is consumed by returning
    // true. Every other event goes on to the base class.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        guarded(this, [this] {
            if (!openUrl(QUrl(Label2->text())))
                showMessage(MessageKind::Warning,
                            QStringLiteral("Spletne strani ni bilo mogoče odpreti, ker ni programa za prikaz spletnih strani.\n"
                                           "Odprite jo sami na naslovu:\n%1")
                                .arg(Label2->text()));
        });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kqz
