/*
 * Builds the import dialog and runs one import of a VIR.DAT or VIRVDC.DAT file for the payer it
 * was given. NastaviVrsto picks the registry value from the kind and proposes the last file of
 * that kind, or the delivery's default path. ELokacijaChange refills both explanation texts so
 * they name the report files of the current path. showEvent shows the text that matches the kind.
 * "Uvozi" runs IzvediUvoz under a wait cursor, shows its summary and closes the dialog, whatever
 * the outcome.
 */
#include "F022Uvoz.h"

#include "F022ULMO.h"
#include "UPoseba.h"
#include "UUvozVirDat.h"
#include "UUvozVirVdc.h"
#include "Uhelp.h"
#include "dialogs.h"
#include "errors.h"
#include "guard.h"
#include "help.h"
#include "registry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kqz {

namespace {

// Placeholder for the input file's name. Each template holds it as a whole line followed by one of
// the three suffixes, which is the exact text ELokacijaChange searches for and replaces.
const QString kIme = QStringLiteral("<ime vhodne datoteke>");
const QString kUvozeni = QStringLiteral("_uvozeni.dat");
const QString kOpozorila = QStringLiteral("_opozorila_uvoza.dat");
const QString kNapake = QStringLiteral("_napake_uvoza.dat");

// The opening lines both templates share, built once. Each template copies them and appends its
// own rules after the "POZOR!" heading.
const QStringList &zacetek()
{
    static const QStringList lines{
        QStringLiteral("V podatkovno bazo aplikacije lahko uvozite podate za posamezen vir iz datoteke,"),
        QStringLiteral("pripravljene za pošiljanje na ULMO."),
        QString(),
        QStringLiteral("S klikom na gumb Prebrskaj lahko izberete ustrezno datoteko. Program si zapomni"),
        QStringLiteral("zadnjo izbrano."),
        QString(),
        QStringLiteral("Če želite nadaljevati uvoz, kliknite na gumb Uvozi, sicer pa na gumb Prekliči."),
        QString(),
        QStringLiteral("Če v bazi ni matičnih podatkov o zavezancu, jih program samodejno vpiše (DŠ, ime in"),
        QStringLiteral("priimek). V polje Naslov se vpiše znak \"-\", ker v vhodni datoteki ni podatka o naslovu."),
        QString(),
        QStringLiteral("POZOR!"),
    };
    return lines;
}

// VIR.DAT text. It names all three report files, so all three replacements in ELokacijaChange find
// a match.
QString besediloMemo1()
{
    QStringList l = zacetek();
    l << QStringLiteral("Če v bazi programa obstaja zapis za istega zavezanca, rezidenta in isto vrsto dohodka,")
      << QStringLiteral("program SEŠTEJE obstoječe in uvožene vrednosti po posameznih poljih.") << QString()
      << QStringLiteral("Po končani obdelavi vas program obvesti o poteku prenosa.") << QString()
      << QStringLiteral("Uspešno uvoženi zapisi bodo posebej shranjeni v datoteki") << kIme + kUvozeni << QString()
      << QStringLiteral("Zapise z nekritično napako bo program uvozil, opozorila pa posebej shranil v datoteko z")
      << QStringLiteral("imenom:") << kIme + kOpozorila << QString()
      << QStringLiteral("Zapise z napako pa bo program posebej shranil v datoteko z imenom:") << kIme + kNapake;
    return l.join(QLatin1Char('\n'));
}

// VIRVDC.DAT text. It has no warnings-file line, so the kOpozorila replacement finds nothing here;
// IzvediUvoz likewise reports warnings only for kinds other than 7.
QString besediloMemo2()
{
    QStringList l = zacetek();
    l << QStringLiteral("Če v bazi programa obstaja zapis za istega zavezanca in istega vzdrževanega člana,")
      << QStringLiteral("program preveri prekrivanje obdobij.")
      << QStringLiteral("Če se novo obdobje vzdrževanja ne prekriva z morebitnimi obstoječimi, potem program")
      << QStringLiteral("uvozi zapis, sicer pa ne.")
      << QStringLiteral("Po končani obdelavi vas program obvesti o poteku prenosa.") << QString()
      << QStringLiteral("Uspešno uvoženi zapisi bodo posebej shranjeni v datoteki") << kIme + kUvozeni << QString()
      << QStringLiteral("Zapise z napako pa bo program posebej shranil v datoteko z imenom:") << kIme + kNapake;
    return l.join(QLatin1Char('\n'));
}

// No wrapping, so each template line shows as one line. Read-only, because the text is rewritten
// on every path change.
QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    QFont f = m->font();
    f.setBold(true);
    m->setFont(f);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

} // namespace

const QString TFRM022Uvoz::UvozKey = QStringLiteral("\\Software\\KQZ\\Morvik2013\\Direktoriji\\Uvoz");

// The widgets and both unfilled templates must exist before NastaviVrsto, which writes ELokacija
// and fills Memo1 and Memo2 from m_predloga1 and m_predloga2.
TFRM022Uvoz::TFRM022Uvoz(QWidget *owner, int payer, int kind) : QDialog(owner), m_payer(payer)
{
    setObjectName(QStringLiteral("FRM022Uvoz"));
    setWindowTitle(QStringLiteral("Uvoz podatkov"));
    setModal(true);
    resize(720, 560);

    auto *layout = new QVBoxLayout(this);
    Memo1 = memo(this, "Memo1");
    Memo2 = memo(this, "Memo2");
    layout->addWidget(Memo1, 1);
    layout->addWidget(Memo2, 1);
    // The templates are kept unfilled, so every path change starts again from the placeholders
    // rather than from an earlier file's names.
    m_predloga1 = besediloMemo1();
    m_predloga2 = besediloMemo2();
    Memo1->setPlainText(m_predloga1);
    Memo2->setPlainText(m_predloga2);

    auto *row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Lokacija podatkov:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ELokacija = new QLineEdit(this);
    ELokacija->setObjectName(QStringLiteral("ELokacija"));
    Label1->setBuddy(ELokacija);
    BPrebrskaj = new QPushButton(QStringLiteral("Prebrskaj"), this);
    BPrebrskaj->setObjectName(QStringLiteral("BPrebrskaj"));
    row->addWidget(Label1);
    row->addWidget(ELokacija, 1);
    row->addWidget(BPrebrskaj);
    layout->addLayout(row);

    PB1 = new QProgressBar(this);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setRange(0, 100);
    PB1->setValue(0);
    layout->addWidget(PB1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BVredu = new QPushButton(QStringLiteral("Uvozi"), this);
    BVredu->setObjectName(QStringLiteral("BVredu"));
    BPreklici = new QPushButton(QStringLiteral("Prekliči"), this);
    BPreklici->setObjectName(QStringLiteral("BPreklici"));
    buttons->addWidget(BVredu);
    buttons->addWidget(BPreklici);
    layout->addLayout(buttons);

    APomoc = addHelpKey(this, [] { return HelpRec.UvozPodatkov; });

    connect(ELokacija, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { ELokacijaChange(); }); });
    connect(BPrebrskaj, &QPushButton::clicked, this, [this] { guarded(this, [this] { BPrebrskajClick(); }); });
    connect(BVredu, &QPushButton::clicked, this, [this] { guarded(this, [this] { BVreduClick(); }); });
    // Cancel closes at once; nothing is saved to the registry.
    connect(BPreklici, &QPushButton::clicked, this, &QDialog::reject);

    // textChanged is already connected here. So when the proposed file differs from the empty
    // edit, ELokacijaChange runs once through the signal and once more through the direct call in
    // NastaviVrsto.
    NastaviVrsto(kind);
    // each text fills the window it is shown in: a screen reader reads it by that caption
    Memo1->setAccessibleName(QStringLiteral("Uvoz podatkov VIR.DAT"));
    Memo2->setAccessibleName(QStringLiteral("Uvoz podatkov VIRVDC.DAT"));
    m_poseba = new TPoseba(this);
    m_poseba->SetBaza(QStringLiteral("MORVIK"));
}

void TFRM022Uvoz::NastaviVrsto(int kind)
{
    m_kind = kind;
    // Any kind other than 7 is treated as VIR.DAT. The value name also gives the filter: for kind
    // 7 the pattern is "VirVdc*.DAT" and the filter is "VirVdc*.DAT (VirVdc*.DAT)".
    m_vrednost = kind == 7 ? QStringLiteral("VirVdc") : QStringLiteral("Vir");
    const QString file = BeriZadnjoDatoteko();
    // The browse dialog opens in the proposed file's folder.
    m_mapa = QFileInfo(file).path();
    const QString pattern = m_vrednost + QStringLiteral("*.DAT");
    m_filter = pattern + QStringLiteral(" (") + pattern + QLatin1Char(')');
    ELokacija->setText(file);
    // Called directly as well, because setText emits no textChanged when the text is unchanged,
    // for example empty to empty. Without it the memos would keep the raw placeholders.
    ELokacijaChange();
}

// Kind 7 falls back to the delivery default for code 7; every other kind falls back to code 0.
QString TFRM022Uvoz::BeriZadnjoDatoteko() const
{
    const std::optional<QString> v = Registry::instance().readString(UvozKey, m_vrednost);
    if (v)
        return *v;
    // Where the delivery puts the file when the user chose nothing else.
    return TFRM022ULMO::PrivzetaPot(m_kind == 7 ? 7 : 0);
}

// Stores the edit's current text, whatever it is. A failed write only warns, and the import goes
// on.
void TFRM022Uvoz::ShraniZadnjoDatoteko()
{
    if (!Registry::instance().writeString(UvozKey, m_vrednost, ELokacija->text()))
        showMessage(MessageKind::Warning, QStringLiteral("Izbrane datoteke ni bilo mogoče shraniti v nastavitve."));
}

// Title and visible text are set on every show, from m_kind.
void TFRM022Uvoz::showEvent(QShowEvent *event)
{
    const bool vdc = m_kind == 7;
    setWindowTitle(vdc ? QStringLiteral("Uvoz podatkov VIRVDC.DAT") : QStringLiteral("Uvoz podatkov VIR.DAT"));
    Memo1->setVisible(!vdc);
    Memo2->setVisible(vdc);
    QDialog::showEvent(event);
}

// m_datoteka follows the edit on every keystroke, so IzvediUvoz imports exactly what the edit
// shows.
void TFRM022Uvoz::ELokacijaChange()
{
    m_datoteka = ELokacija->text();
    auto fill = [this](QString text) {
        for (const QString &suffix : {kUvozeni, kOpozorila, kNapake})
            text.replace(kIme + suffix, ImePorocila(m_datoteka, suffix));
        return text;
    };
    Memo1->setPlainText(fill(m_predloga1));
    Memo2->setPlainText(fill(m_predloga2));
}

// When the picker is cancelled the edit keeps its text, and that text is still written back to the
// registry.
void TFRM022Uvoz::BPrebrskajClick()
{
    const QString picked = DialogService::current().openFileName(this, QStringLiteral("Izbor datoteke s podatki za uvoz"), m_mapa, m_filter);
    if (!picked.isEmpty())
        ELokacija->setText(QDir::toNativeSeparators(picked));
    ShraniZadnjoDatoteko();
}

// The override cursor is restored by Restore's destructor, so it comes back even if IzvediUvoz
// throws something other than Error.
void TFRM022Uvoz::BVreduClick()
{
    QString summary;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        summary = IzvediUvoz();
    }
    // IzvediUvoz separates lines with CR; they become LF for the message box.
    showMessage(MessageKind::Information, QString(summary).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // The dialog always closes by reject, so the caller cannot tell success from a failed import
    // by the dialog's result.
    reject();
}

QString TFRM022Uvoz::IzvediUvoz()
{
    const QString cr(QLatin1Char('\r'));
    const QFileInfo fi(m_datoteka);
    // Only a plain file: a device or a pipe could keep the import reading, or waiting, for ever.
    if (m_datoteka.isEmpty() || !fi.isFile())
        return QStringLiteral("Ni datoteke za uvoz.") + cr + QLatin1Char('(') + m_datoteka + QLatin1Char(')');

    // Kind 7 uses the VIRVDC importer and every other kind the VIR.DAT importer, both sharing
    // m_poseba.
    std::unique_ptr<TUvoz> uvoz;
    if (m_kind == 7)
        uvoz = std::make_unique<TUvozVirVdc>(this, m_poseba);
    else
        uvoz = std::make_unique<TUvozVirDat>(this, m_poseba);
    // The importer moves this dialog's progress bar and is given the payer as well.
    uvoz->PB1 = PB1;
    uvoz->IdIzplacevalca = m_payer;
    int n = 0;
    // Only Error is caught here. The summary then gives the count Uvozeno() reached before the
    // failure, followed by the error's text.
    try {
        n = uvoz->UvoziDatoteko(m_datoteka, m_payer);
    } catch (const Error &e) {
        return QStringLiteral("V bazo je do napake uvoženo zapisov: ") + QString::number(uvoz->Uvozeno()) + QStringLiteral(" iz datoteke ")
               + m_datoteka + cr + QStringLiteral("Napaka: ") + cr + BesediloNapake(e);
    }
    QString s = QStringLiteral("V bazo uvoženo zapisov: ") + QString::number(n) + cr + QStringLiteral("iz datoteke ") + m_datoteka
                + QStringLiteral(" . ") + cr;
    if (!uvoz->NeustrezenIzplacevalec.isEmpty())
        s += cr + uvoz->NeustrezenIzplacevalec + QLatin1Char('.');
    if (uvoz->ImaNapake)
        s += cr + QStringLiteral("Preglejte napake v datoteki ") + uvoz->DatotekaNapak + QLatin1Char('!');
    // Warnings apply only to VIR.DAT imports, matching Memo1 being the only text that names a
    // warnings file.
    if (m_kind != 7 && uvoz->ImaOpozorila)
        s += cr + QStringLiteral("Preglejte opozorila v datoteki ") + uvoz->DatotekaOpozoril + QLatin1Char('!');
    // Report files of an earlier, interrupted import that could not be cut yet.
    if (!uvoz->NepopravljenaPorocila.isEmpty())
        s += cr + cr + QString(uvoz->NepopravljenaPorocila).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return s;
}

} // namespace kqz
