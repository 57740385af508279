/*
 * Builds the about dialog: a frameless window showing a drawn logo, the program's name and
 * version, the maker, and the machine's physical memory. The constructor lays these out beside the
 * logo and fixes the window's size once. Its paint override fills the background with a gradient
 * and draws a border in place of the missing frame. The OK button ends the dialog with result 1.
 * MemoryText turns a byte count into the whole-kilobyte text the memory label shows.
 */
#include "F022XVzt.h"

#include "F022KVerzija.h"
#include "U022Pomoc.h"
#include "Uhelp.h"
#include "numbers.h"
#include "sysinfo.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kqz {

// Null until UstvariOkna creates the window; UniciVse frees it and empties the pointer again.
TFRM022Xvzt *FRM022Xvzt = nullptr;

QString MemoryText(quint64 bytes)
{
    // The integer division drops the remainder before formatting, so 1,536 bytes show as "1 KB"
    // and anything under 1,024 bytes shows as "0 KB".
    return formatFloat(QStringLiteral("#,##0"), double(bytes / 1024)) + QStringLiteral(" KB");
}

namespace {
// The maker's mark, drawn rather than loaded so that the window needs no files.
class Logo : public QWidget {
public:
    // A fixed 72-pixel square, so the layout never stretches the drawing.
    explicit Logo(QWidget *parent) : QWidget(parent) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 51, 102), 2));
        p.setBrush(QColor(255, 206, 157));
        // The 2-pixel inset keeps the outer half of the 2-pixel pen from being clipped at the
        // widget's edge.
        p.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 12, 12);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(24);
        p.setFont(f);
        p.setPen(QColor(0, 51, 102));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("KQZ"));
    }
};
} // namespace

// Without a frame there is no title bar, so paintEvent draws the window's border itself.
TFRM022Xvzt::TFRM022Xvzt(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FRM022Xvzt"));
    setWindowTitle(QStringLiteral("Vizitka"));

    LDlgImeProjekta = new QLabel(QStringLiteral("Kontrolni podatki za dohodnino"), this);
    LDlgImeProjekta->setObjectName(QStringLiteral("LDlgImeProjekta"));
    QFont title = LDlgImeProjekta->font();
    title.setBold(true);
    // The title is 1.4 times the default point size; for example, 9 pt becomes 12.6 pt.
    title.setPointSizeF(title.pointSizeF() * 1.4);
    LDlgImeProjekta->setFont(title);

    auto *lRazlicica = new QLabel(QStringLiteral("Različica:"), this);
    LVerzija = new QLabel(ProgramVersion, this);
    LVerzija->setObjectName(QStringLiteral("LVerzija"));
    auto *lMaker = new QLabel(QStringLiteral("Izdelal: KQZ d.o.o."), this);
    auto *lRights = new QLabel(QStringLiteral("Vse pravice pridržane"), this);
    auto *lMemory = new QLabel(QStringLiteral("Pomnilnik:"), this);
    Pomnilnik = new QLabel(MemoryText(physicalMemoryBytes()), this);
    Pomnilnik->setObjectName(QStringLiteral("Pomnilnik"));

    OKButton = new QPushButton(QStringLiteral("V redu"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });

    Pomoc = AddHelpAction(this, "Pomoc", QStringLiteral("Pomoč"), HelpRec.Pomoc);

    auto *facts = new QGridLayout;
    facts->addWidget(lRazlicica, 0, 0);
    facts->addWidget(LVerzija, 0, 1);
    facts->addWidget(lMemory, 1, 0);
    facts->addWidget(Pomnilnik, 1, 1);
    // Column 1 takes all the spare width, so each value sits right beside its label.
    facts->setColumnStretch(1, 1);

    auto *text = new QVBoxLayout;
    text->addWidget(LDlgImeProjekta);
    text->addLayout(facts);
    text->addSpacing(8);
    text->addWidget(lMaker);
    text->addWidget(lRights);

    auto *top = new QHBoxLayout;
    top->addWidget(new Logo(this), 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The layout's preferred size, but never smaller than 380×200; a hint of 350×230 gives
    // 380×230.
    setFixedSize(sizeHint().expandedTo(QSize(380, 200)));
}

void TFRM022Xvzt::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(236, 242, 250));
    g.setColorAt(1, QColor(198, 214, 236));
    p.fillRect(rect(), g);
    p.setPen(QColor(0, 51, 102));
    // Shrinking the rectangle by one pixel keeps the right and bottom border lines inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QDialog::paintEvent(event);
}

} // namespace kqz
