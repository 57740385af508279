#pragma once
// The persons registers: the payers (PF "P") and the taxpayers (PF "Z") live in one table,
// POsebe, and are entered through one data module, one entry window and one list window, driven
// by the register's sheet. The sheet says what differs between the two registers.

#include <QList>
#include <QString>
#include <QStringList>

namespace kqz {

class DBEdit;
class TFRM022DOsebe;
class TPoseba;
struct THelpRec;

// A labelled edit of the entry window, in the order of the form.
struct PersonEdit {
    const char *editName;            // "DBENaziv"
    const char *labelName;           // "LNaziv"
    QString caption;                 // "&Naziv"
    QString column;                  // "P_Oseba"
    int maxLength;
    DBEdit *TFRM022DOsebe::*box;     // the window's reference to the edit
};

// A column of the list and its display label (which may declare a sort order).
struct PersonColumn {
    QString field;
    QString label;
};

struct PersonSheet {
    QString pf;                      // "P" payers, "Z" taxpayers

    // The data module: its objectName, the list query with its labels (the key and PF are
    // hidden), the label of P_Oseba in the table, and the columns the entry window asks for
    // besides the table's own required ones.
    QString dataName;                // "DM022Izp"
    QStringList listSql;
    QList<PersonColumn> listLabels;
    QString nameLabel;               // "Naziv"
    QStringList requiredColumns;

    // The payers' tax office: the list of offices, its box on the entry window and the check of
    // the office on a save.
    bool taxOffice = false;

    // The register's tax-number check, its duplicate test and its lookup.
    bool (TPoseba::*checkTaxNumber)(const QString &) = nullptr;
    bool (TPoseba::*taxNumberTaken)(const QString &, double) = nullptr;
    double (TPoseba::*findByTaxNumber)(const QString &, bool) = nullptr;

    // The windows: their objectNames, captions, key field, "Zapis" menu and help topics.
    QString entryName;               // "FRM022DIzp"
    QString listName;                // "FRM022SIzp"
    QString entryCaption, listCaption;
    QString keyField;
    QString recordMenu;
    QString THelpRec::*entryHelp = nullptr;
    QString THelpRec::*listHelp = nullptr;
    QString printTitle;

    QList<PersonEdit> edits;
    QString hintRow;                 // the hint button's row of the hints table; empty: none
};

// The payers' register.
const PersonSheet &ListIzp();
// The taxpayers' register.
const PersonSheet &ListZav();

} // namespace kqz
