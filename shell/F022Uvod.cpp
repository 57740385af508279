/*
 * Builds the welcome dialog: a heading, the list of data kinds the program takes, a note on
 * delivery, the portal address as a clickable label, a "don't show again" box and buttons for help
 * and closing. The label is no real link. The dialog filters its events, changing the cursor on
 * hover and turning a left-button release into LPortalClick, which opens only web addresses.
 * Closing with BBUvod stores the inverted box under NastavitveKey as "Prikazi uvod". A registry
 * failure is reported only when the program has not already said at start that it cannot keep
 * settings.
 */
#include "F022Uvod.h"
#include "BeriReg.h"
#include "guard.h"

#include "F022XLeto.h"
#include "U022Pomoc.h"
#include "Uhelp.h"
#include "dialogs.h"
#include "help.h"
#include "registry.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kqz {

TFRM022Uvod *FRM022Uvod = nullptr;
const QString TFRM022Uvod::PortalAddress = QStringLiteral("https://osmira.kqz.example/");

namespace {
// Each entry becomes one line of MUvod. The empty strings give blank lines, and the dashed lines
// group the file kinds. The texts are UTF-8, matching the fromUtf8 conversion in the constructor.
const char *const kIntroduction[] = {
    "Pred vami je nov program za vnos podatkov za odmero dohodnine in odmero davka od izvedenih finančnih instrumentov za leto 2013.",
    "",
    "S programom lahko vnašate:",
    "------------------------------------------------------------",
    "- podatke o vplačanih premijah PDPZ delodajalca za zaposlene (VIRPN2.DAT),",
    "------------------------------------------------------------",
    "- podatke za obresti, dosežene ob odsvojitvi ali odkupu oziroma unovčitvi diskontiranega dolžniškega vrednostnega papirja (VIR5900.DAT),",
    "- podatke o medletnem uveljavljanju olajšave za vzdrževane družinske člane (VIRVDC.DAT),",
    "- podatke o obrestih, doseženih na denarne depozite pri bankah in hranilnicah (VIROBR.DAT),",
    "- podatke o izplačanih dohodkih članom poslovodstev in nadzornih organov (VIRPON.DAT),",
    "- podatke o obrestih in dividendah razen obresti na denarne depozite (VIRODIV.DAT),",
    "- podatke o dohodkih, ki so oproščeni plačila dohodnine (VIROPR.DAT),",
    "- podatke o dohodkih, od katerih se akontacija dohodnine izračuna na podlagi napovedi zavezanca (VIR6600.DAT),",
    "- podatke o drugih dohodkih iz naslova osnovne kmetijske in osnovne gozdarske dejavnosti (VIRSUB.DAT),",
    "- podatke o članih agrarnih skupnosti, skupnih pašnikov in planin (VIRSKUPKM.DAT),",
    "------------------------------------------------------------",
    "- zahtevke za umik že oddanih podatkov dohodnine (VIRUMIK.DAT).",
    "------------------------------------------------------------",
    "",
    "Opomba: ",
    "- v vsakem oknu programa je s tipko F1 na voljo podrobna pomoč,",
    "- gumbi z namigi vam dajo dodatna navodila za delo.",
    "",
    "Želimo vam uspešno delo!",
};
} // namespace

TFRM022Uvod::TFRM022Uvod(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FRM022Uvod"));
    setWindowTitle(QStringLiteral("FRM022Uvod"));
    resize(640, 520);

    Label1 = new QLabel(QStringLiteral("Dobrodošli v programu za zajem podatkov dohodnine in izvedenih finančnih instrumentov za leto 2013"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    QFont heading = Label1->font();
    heading.setBold(true);
    // The heading is bold at 1.3 times the label's default size; word wrap and centring keep the
    // long title within the window's width.
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    Label1->setFont(heading);

    MUvod = new QPlainTextEdit(this);
    MUvod->setObjectName(QStringLiteral("MUvod"));
    MUvod->setReadOnly(true);
    QStringList lines;
    for (const char *line : kIntroduction)
        lines << QString::fromUtf8(line);
    // Joined with '\n' and no trailing newline, so the text ends at the closing greeting.
    MUvod->setPlainText(lines.join(QLatin1Char('\n')));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("Podatke, ki jih vnesete, lahko izpišete in pripravite za dostavo na ULMO preko osebnega portala Osmira."));
    // The height is fixed at three text lines plus a small margin, so the note keeps its size
    // while MUvod, stretched with factor 1, takes any spare height.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 3 + 12);

    LPortal = new QLabel(PortalAddress, this);
    LPortal->setObjectName(QStringLiteral("LPortal"));
    QFont link = LPortal->font();
    link.setUnderline(true);
    LPortal->setFont(link);
    LPortal->setStyleSheet(QStringLiteral("color: blue"));
    // LPortal keeps the portal address as its text, and LPortalClick reads it back from there; the
    // event filter installed next supplies the link behaviour.
    LPortal->setAttribute(Qt::WA_Hover, true);
    LPortal->installEventFilter(this);

    CBUvod = new QCheckBox(QStringLiteral("Tega okna ne kaži več"), this);
    CBUvod->setObjectName(QStringLiteral("CBUvod"));
    BBUvod = new QPushButton(QStringLiteral("V redu"), this);
    BBUvod->setObjectName(QStringLiteral("BBUvod"));
    // BBUvod is the default button, so Enter saves the box and closes. Button1 does not become
    // default when focused, so it never takes Enter over.
    BBUvod->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Pogosta vprašanja"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    connect(BBUvod, &QPushButton::clicked, this, [this] { guarded(this, [this] { BBUvodClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button1Click(); }); });

    APOmoc = AddHelpAction(this, "APOmoc", QString(), HelpRec.DeloSProgramom);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CBUvod);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(BBUvod);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(MUvod, 1);
    layout->addWidget(Memo1);
    layout->addWidget(LPortal);
    layout->addLayout(bottom);

    // Tab goes as the eye does: the texts, then the row at the bottom from left to right.
    setTabOrder(MUvod, Memo1);
    setTabOrder(Memo1, CBUvod);
    setTabOrder(CBUvod, Button1);
    setTabOrder(Button1, BBUvod);
}

void TFRM022Uvod::BBUvodClick()
{
    Registry &reg = Registry::instance();
    // Settings the program said at start it cannot keep need no second box.
    const bool told = BeriReg && !BeriReg->Shranjevanje.isEmpty();
    // createKey is tried first, and writeBool only when it succeeds; either failing gives the
    // error unless told is set. The stored value is the opposite of the box: ticking it writes
    // false.
    if ((!reg.createKey(NastavitveKey) || !reg.writeBool(NastavitveKey, QStringLiteral("Prikazi uvod"), !CBUvod->isChecked())) && !told)
        showMessage(MessageKind::Error, QStringLiteral("EF022Uvod - Prišlo je do napake pri odpiranju ključa v registru."));
    // The dialog closes with 1 even when the setting could not be saved.
    done(1);
}

void TFRM022Uvod::Button1Click() { showHelpTopic(HelpRec.PogostaVprasanja); }

void TFRM022Uvod::LPortalClick()
{
    // The address is read back from the label, so PortalAddress decides what opens. The scheme is
    // lowercased, so "HTTPS" passes too; any other scheme, or an empty label, opens nothing.
    const QUrl url(LPortal->text().trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        openUrl(url);
}

bool TFRM022Uvod::eventFilter(QObject *watched, QEvent *event)
{
    // Only LPortal's events are handled here; every other object's events, and the label's
    // unhandled ones, go on to QDialog's filter.
    if (watched == LPortal) {
        switch (event->type()) {
        // Enter and Leave swap the pointer so the label looks clickable while under it.
        case QEvent::Enter:
            LPortal->setCursor(Qt::PointingHandCursor);
            break;
        case QEvent::Leave:
            LPortal->setCursor(Qt::ArrowCursor);
            break;
        case QEvent::MouseButtonRelease:
            // Only a left-button release opens the address; a release of another button falls
            // through to the default handling.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                guarded(this, [this] { LPortalClick(); });
                // Returning true keeps the label from also handling this release.
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kqz
