#pragma once
// The list window of a code table that forms a tree: each row names its parent row, and the
// user walks down into a row's children and back up. The path of the levels walked shows above
// the tool bar; only rows marked "T" in the selectable column can be chosen with "V redu".
// Everything else behaves as in the list window base.

#include "F000Sxxx.h"

#include <QVariant>

class QMenu;
class QToolButton;

namespace kqz {

class EF000Hxxx : public Error {
public:
    explicit EF000Hxxx(QString message) : Error(std::move(message), QStringLiteral("EF000Hxxx")) {}
};

class TFRM000Hxxx : public TFRM000Sxxx {
    Q_OBJECT
public:
    explicit TFRM000Hxxx(QWidget *parent = nullptr);

    QString ParentField;      // the column holding the parent row's key
    QString NameField;        // the column whose value names a level in the path
    QString SelectableField;  // the column that marks selectable rows with "T"
    QString CodeField;        // optional second key, copied into CurrentCode
    QVariant CurrentCode;
    double CurrentParent = 0;
    bool AddDeleteAtRoot = false;
    // Help by context number. The help pages carry no numbers, so "Teme pomoči" opens the
    // contents unless the window names a topic.
    int HelpContext = 0;
    // May adjust the key before it is stored as the selected one.
    std::function<void(double &ident)> OnIzbraniIdent;

    // A query only; raises EF000Hxxx otherwise.
    void SetDSData(DataSet *query) override;
    // A detail window only; raises EF000Hxxx otherwise.
    void SetPodrobnosti(QWidget *detail) override;
    void SetKoren(double root);
    void SetKorenNaziv(const QString &name);
    void SetKorenID_SIFRDEF(const QVariant &code);
    void SetTrenutniNadrejeni(double parent);
    void SetDodajZbrisiID_SIFRDEF(bool atRoot);
    void SetIzbraniIdent(double ident);

    void NivoNizje();
    void NivoVisje();
    // The names of the levels walked, joined with "/".
    QString Pot() const;
    // The parent keys stacked, the root first.
    QList<double> KeyStack() const { return m_keys; }

    void NastavitveIzRegs() override;
    void NastavitveVRegs() override;
    void DBGTabelaDblClick() override;

    QWidget *PGumbaPot = nullptr;
    QLabel *LPot = nullptr;
    QToolButton *SBNivoVisje = nullptr;
    QToolButton *SBNivoNizje = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *ANivoVisje = nullptr;
    QAction *ANivoNizje = nullptr;

protected:
    QStringList ExtraConditions() const override;
    void UpdateActions() override;
    void CurrentKeyToSelected() override;

private:
    bool currentSelectable() const;
    void takeCode();
    void showPath();
    void applyAddDelete();

    QList<double> m_keys;
    QStringList m_names;
    QList<QVariant> m_codes;   // the code of each level's parent, the root's first
    double m_levelKey = 0;
};

} // namespace kqz
