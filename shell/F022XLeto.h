#pragma once
// The year dialog: holds the working year that every list, entry window, criterion, writer,
// import and withdrawal reads, and lets the user change it.

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace kqz {

class TFRM022XLeto : public QDialog {
    Q_OBJECT
public:
    explicit TFRM022XLeto(QWidget *parent = nullptr);

    // The working year as text, always four digits ("2013").
    QString Leto;

    QLabel *LLeto = nullptr;
    QComboBox *CBLeto = nullptr;
    QPushButton *BBVRedu = nullptr;
    QPushButton *BBPreklici = nullptr;
    QAction *APomoc = nullptr;

    void BBVReduClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TFRM022XLeto *FRM022XLeto;

// The settings key of the working year and the introduction switch.
extern const QString NastavitveKey; // "\Software\KQZ\MORVIK2013\Nastavitve"

// A year is taken only as four digits; anything else would reach the SQL of every criterion.
bool IsFourDigitYear(const QString &text);

} // namespace kqz
