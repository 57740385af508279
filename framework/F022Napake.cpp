/*
 * The window of the error list. The ErrorList base collects the lines and the error and warning
 * marks; prenesi copies into the memo only the lines it does not hold yet, and uses the list's
 * generation to notice a clearing done elsewhere. NastaviNacin switches between the close panel
 * and the question panel. PrikaziNapake shows the window modally through DialogService and empties
 * list and memo afterwards.
 */
#include "F022Napake.h"
#include "help.h"

#include "dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kqz {

TFRM022Napake *FRM022Napake = nullptr;

namespace {
QPushButton *modalButton(QDialog *dialog, QWidget *panel, const char *name, const QString &caption, int result)
{
    auto *b = new QPushButton(caption, panel);
    b->setObjectName(QLatin1String(name));
    // Auto-default is off so that focus moving onto a button never makes it the Enter button; only
    // the one NastaviNacin picks is the default.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
    return b;
}
} // namespace

TFRM022Napake::TFRM022Napake(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FRM022Napake"));
    addHelpKey(this);
    setWindowTitle(QStringLiteral("FRM022Napake - Pri izvajanju operacije je prišlo do naslednjih napak ..."));
    setFont(QFont(QStringLiteral("Arial CE"), 8));
    resize(583, 213);

    MNapake = new QPlainTextEdit(this);
    MNapake->setObjectName(QStringLiteral("MNapake"));
    MNapake->setReadOnly(true);
    MNapake->setAccessibleName(windowTitle());   // the text fills the window: read by its caption
    // A message longer than the window wraps at its width, words kept whole, so its end (a tax
    // number, a code) is never out of sight; copied, each message is still one line.
    MNapake->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MNapake->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MNapake->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MNapake->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    POsnova = new QWidget(this);
    POsnova->setObjectName(QStringLiteral("POsnova"));
    // "Zapri" answers 2, the same as "&Ne" and closing the window.
    BBNapake = modalButton(this, POsnova, "BBNapake", QStringLiteral("Zapri"), 2);
    auto *closeRow = new QHBoxLayout(POsnova);
    closeRow->addStretch();
    closeRow->addWidget(BBNapake);
    closeRow->addStretch();

    PVprasanje = new QWidget(this);
    PVprasanje->setObjectName(QStringLiteral("PVprasanje"));
    Label1 = new QLabel(QStringLiteral("Ali, kljub opozorilom,  želite nadaljevati z izvajanjem  operacije?"), PVprasanje);
    Label1->setObjectName(QStringLiteral("Label1"));
    BitBtn1 = modalButton(this, PVprasanje, "BitBtn1", QStringLiteral("&Da"), 1);
    BitBtn2 = modalButton(this, PVprasanje, "BitBtn2", QStringLiteral("&Ne"), 2);
    auto *questionRow = new QHBoxLayout(PVprasanje);
    questionRow->addWidget(Label1);
    questionRow->addStretch();
    questionRow->addWidget(BitBtn1);
    questionRow->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MNapake, 1);
    layout->addWidget(POsnova);
    layout->addWidget(PVprasanje);

    // Starts in close-only mode with an empty list and memo.
    NastaviNacin(0);
    Pocisti();
}

void TFRM022Napake::Pocisti()
{
    ErrorList::Pocisti();
    MNapake->clear();
    m_shown = 0;
    // Records the generation after this clearing, so prenesi can tell a later clearing from this
    // one.
    m_shownGeneration = generation();
}

void TFRM022Napake::prenesi()
{
    const QStringList &lines = Vrstice();
    // The memo is rebuilt from scratch when the list was cleared since it was filled, or when it
    // holds fewer lines than the memo: a memo of 5 lines against a refilled list of 3 gives
    // m_shown 5 > 3.
    if (m_shownGeneration != generation() || m_shown > lines.size()) {
        // The list was cleared behind the window's back (by code that reports into it alone).
        MNapake->clear();
        m_shown = 0;
        m_shownGeneration = generation();
    }
    if (m_shown == lines.size())
        return;
    // Only the new lines are added, in one call; joined with '\n' they still stand as separate
    // lines.
    MNapake->appendPlainText(lines.mid(m_shown).join(QLatin1Char('\n')));
    m_shown = lines.size();
}

QString TFRM022Napake::Besedilo()
{
    prenesi();
    return MNapake->toPlainText();
}

void TFRM022Napake::NastaviNacin(int mode)
{
    m_mode = mode;
    const bool question = mode == 1;
    PVprasanje->setVisible(question);
    POsnova->setVisible(!question);
    (question ? BitBtn1 : BBNapake)->setDefault(true);
    (question ? BBNapake : BitBtn1)->setDefault(false);
}

int TFRM022Napake::PrikaziNapake()
{
    // Nothing to show: answers 0 and leaves the lines in place.
    if (!ImaNapake && !ImaOpozorila)
        return 0;
    prenesi();
    // Brings the first message into view, whatever was scrolled before.
    MNapake->moveCursor(QTextCursor::Start);
    MNapake->verticalScrollBar()->setValue(0);
    MNapake->horizontalScrollBar()->setValue(0);
    // With errors the user can only close the list; the mode stays so after the show.
    if (ImaNapake)
        NastaviNacin(0);
    // Reset before exec so a closing that sets no result answers 0 rather than the last showing's
    // answer.
    setResult(0);
    const int result = DialogService::current().exec(this);
    // Emptied after each showing, so the next run of checks starts from an empty list.
    Pocisti();
    return result;
}

void TFRM022Napake::reject() { done(2); }

void TFRM022Napake::showEvent(QShowEvent *event)
{
    prenesi();
    QDialog::showEvent(event);
    // Centred on the primary screen only when the window has no parent and the program showed it.
    if (!parentWidget() && !event->spontaneous()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
}

} // namespace kqz
