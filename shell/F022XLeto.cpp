/*
 * Builds the year dialog, loads the last working year from the settings key when the dialog is
 * constructed, and on confirmation checks the typed year, stores it in Leto, rebuilds the criteria
 * of the kinds marked for it and writes the year back to the settings. Confirmation closes the
 * dialog with result 1 and cancel with result 2. Leto changes only on a valid confirmation, and
 * each showing puts Leto back into the edit field, so a cancelled edit does not carry over to the
 * next showing.
 */
#include "F022XLeto.h"
#include "guard.h"

#include "U022Pomoc.h"
#include "U022Vrste.h"
#include "Uhelp.h"
#include "dialogs.h"
#include "registry.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kqz {

TFRM022XLeto *FRM022XLeto = nullptr;
const QString NastavitveKey = QStringLiteral("\\Software\\KQZ\\MORVIK2013\\Nastavitve");

namespace {
const QString kDefaultYear = QStringLiteral("2013");
}

// Accepts exactly four characters, each an ASCII digit from '0' to '9'. For example "2013" and
// "0005" pass, while "201", "20a3" and the empty string fail.
bool IsFourDigitYear(const QString &text)
{
    // The length test comes first, so an empty or longer text is rejected before any character is
    // looked at.
    if (text.size() != 4)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

TFRM022XLeto::TFRM022XLeto(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FRM022XLeto"));
    setWindowTitle(QStringLiteral("FRM022XLeto - Izberite leto"));

    LLeto = new QLabel(QStringLiteral("&Leto"), this);
    LLeto->setObjectName(QStringLiteral("LLeto"));
    CBLeto = new QComboBox(this);
    CBLeto->setObjectName(QStringLiteral("CBLeto"));
    // The field is editable so any year can be typed; NoInsert keeps typed years out of the
    // drop-down list, and the maximum length caps the text at four characters.
    CBLeto->setEditable(true);
    CBLeto->setInsertPolicy(QComboBox::NoInsert);
    CBLeto->addItems({QStringLiteral("2005"), QStringLiteral("2006")});
    CBLeto->lineEdit()->setMaxLength(4);
    LLeto->setBuddy(CBLeto);

    BBVRedu = new QPushButton(QStringLiteral("V redu"), this);
    BBVRedu->setObjectName(QStringLiteral("BBVRedu"));
    BBVRedu->setDefault(true);
    BBPreklici = new QPushButton(QStringLiteral("Prekliči"), this);
    BBPreklici->setObjectName(QStringLiteral("BBPreklici"));
    BBPreklici->setAutoDefault(false);
    // The click runs inside guarded, so an error raised by the handler reaches the user.
    connect(BBVRedu, &QPushButton::clicked, this, [this] { guarded(this, [this] { BBVReduClick(); }); });
    // Cancel closes with result 2 and leaves Leto as it was.
    connect(BBPreklici, &QPushButton::clicked, this, [this] { done(2); });

    APomoc = AddHelpAction(this, "APomoc", QString(), HelpRec.DeloSProgramom);

    auto *row = new QHBoxLayout;
    row->addWidget(LLeto);
    row->addWidget(CBLeto, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBVRedu);
    buttons->addWidget(BBPreklici);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(buttons);
    // The dialog keeps its layout's size but is never smaller than 220 by 100.
    setFixedSize(sizeHint().expandedTo(QSize(220, 100)));

    // The year of the last session; a stored text that is not a year counts as none.
    Registry &reg = Registry::instance();
    // With no settings key, Leto stays empty, fails the four-digit test below and becomes the
    // default year.
    if (reg.keyExists(NastavitveKey))
        Leto = reg.readString(NastavitveKey, QStringLiteral("Leto")).value_or(QString());
    if (!IsFourDigitYear(Leto))
        Leto = kDefaultYear;
}

void TFRM022XLeto::showEvent(QShowEvent *event)
{
    // Each showing replaces whatever is in the field with the stored year.
    CBLeto->setEditText(Leto);
    QDialog::showEvent(event);
}

void TFRM022XLeto::BBVReduClick()
{
    const QString text = CBLeto->currentText();
    bool isNumber = false;
    const int year = text.toInt(&isNumber);
    // For example "abc" is not a number and gets the invalid-value message. "205" is a number
    // outside the range, so it falls through to the range message. "0205" passes this block as
    // four digits and is also caught by the range test.
    if (!isNumber || !IsFourDigitYear(text)) {
        // A number within the years but not written as four digits is no value of this field.
        if (!isNumber || (year >= 2000 && year < 2014)) {
            showMessage(MessageKind::Information, QStringLiteral("Neustrezna vrednost polja."));
            CBLeto->setFocus();
            return;
        }
    }
    // The accepted range is 2000 to 2013 inclusive.
    if (year < 2000 || year >= 2014) {
        showMessage(MessageKind::Information, QStringLiteral("Letnica mora biti med letoma 2000 in 2013."));
        CBLeto->setFocus();
        return;
    }
    // Leto is set before the rebuild loop, so each criterion rebuilt there reads the new year.
    Leto = text;
    // These two criteria keep their lines between commands; every other command clears its
    // kind's criterion before use. A criterion not built yet reads the year when it is.
    for (const KindFile &file : KindFiles())
        if (const KindRow *kind = KindTable::instance().kind(QLatin1String(file.file)); kind && kind->hasWindows() && file.yearRebuild)
            kind->SestaviKriterij();
    Registry &reg = Registry::instance();
    // A failed write only shows the error. The new year still holds in memory and the dialog still
    // closes with result 1.
    if (!reg.createKey(NastavitveKey) || !reg.writeString(NastavitveKey, QStringLiteral("Leto"), Leto))
        showMessage(MessageKind::Error, QStringLiteral("EF022XLeto - Prišlo je do napake pri pisanju v register."));
    done(1);
}

} // namespace kqz
