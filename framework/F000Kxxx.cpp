/*
 * Builds the frame that criterion dialogs derive from: an empty client area above a right-aligned
 * row of two buttons that end the dialog with result 1 or 2. An F1 action opens the help topic
 * named in Pomoc. Derived dialogs fill the client area. Each time the dialog is shown, it grows to
 * fit what they added.
 */
#include "F000Kxxx.h"

#include "fieldnames.h"
#include "guard.h"
#include "help.h"

#include <QAction>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kqz {

TFRM000Kxxx::TFRM000Kxxx(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FRM000Kxxx"));
    setWindowTitle(QStringLiteral("FRM000Kxxx - Kriterij"));
    setFont(QFont(QStringLiteral("Arial CE"), 8));
    setMinimumWidth(180);

    m_client = new QWidget(this);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    BitBtn1 = new QPushButton(QStringLiteral("V redu"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // The click connection below ends the dialog with 1. The ModalResult property records the same
    // value on the widget itself.
    BitBtn1->setProperty("ModalResult", 1);
    BitBtn2 = new QPushButton(QStringLiteral("Prekliči"), Panel2);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setProperty("ModalResult", 2);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(2); });

    auto *buttons = new QHBoxLayout(Panel2);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->addStretch();
    bottom->addWidget(Panel2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_client, 1);
    layout->addWidget(Panel1);

    APomoc = new QAction(this);
    APomoc->setObjectName(QStringLiteral("APomoc"));
    APomoc->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(APomoc);
    // The action is added to the dialog itself, so F1 works wherever the focus is inside it. The
    // call goes through guarded like the list window's handlers.
    connect(APomoc, &QAction::triggered, this, [this] { guarded(this, [this] { APomocExecute(); }); });

    // This is only the design size. showEvent may enlarge it but never shrinks it.
    resize(201, 215);
}

void TFRM000Kxxx::showEvent(QShowEvent *event)
{
    // The design size is a start: the controls a derived dialog adds, and the criteria a command
    // shows or hides, always fit, and the dialog is never narrower than 180 pixels.
    const QSize least = minimumSizeHint().expandedTo(QSize(180, 0));
    // Example: a hint 150 pixels wide gives a minimum of 180, and a hint 250 wide gives 250. Both
    // width and height are raised to the minimum if the current size is smaller.
    setMinimumSize(least);
    resize(size().expandedTo(least));
    // This runs on every showing, after the derived dialog has created its controls.
    nameFieldsByLabels(this);
    QDialog::showEvent(event);
}

void TFRM000Kxxx::APomocExecute() { showHelpTopic(Pomoc); }

void TFRM000Kxxx::reject() { done(2); }

} // namespace kqz
