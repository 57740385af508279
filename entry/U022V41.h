#pragma once
// The capital-gains kinds (VIR5200, VIR5900, VIRIFI): one row is one holding that a taxpayer
// acquired and disposed of, with the dates, quantities and values of both sides. They stand on
// the income-kind family (its persons, code combo, grid, save sequence, list and criterion) and
// add what the family's sheet cannot say: the two panels, the date pickers, the capital type's
// rules and the criterion lines that name the kind's tables directly.

#include "U022Vir.h"

#include <QDateTime>

namespace kqz {

// The current moment as the entry windows read it (the pickers' latest acquisition date); tests
// point it at a clock of their own.
QDateTime TrenutniCas();
void NastaviUro(std::function<QDateTime()> clock);

struct CapitalSheet : KindSheet {
    QString kind;                                       // "VIR5200"
    // The row's own columns beyond the family's.
    QString securityField = QStringLiteral("Vrsta");    // the security's code
    QString securityCaption;                            // the label above its box
    QString securityHint;
    int securityMaxLength = 12;
    QString issuerField = QStringLiteral("Izdajatelj"); // empty: none
    QString issuerCaption;
    QString acquisitionValueField = QStringLiteral("Cena_nab"); // empty: none
    QString disposalValueField = QStringLiteral("Cena_prod");
    QString disposalPanel = QStringLiteral("Odsvojitev");
    QString disposalDateCaption = QStringLiteral("Datum odsvojitve");
    QString acquisitionValueCaption = QStringLiteral("Nabavna vrednost");
    QString disposalValueCaption = QStringLiteral("Vrednost ob odsvojitvi");
    bool costs = true;                                  // Stroski_nab, Stroski_prod (never shown)
    QString residenceField = QStringLiteral("PretDod"); // "R" on a new row
    bool residenceOffered = true;                       // the residency group on the form
    bool transactionType = true;                        // VrsPos, "0" on a new row
    bool grid = true;                                   // the grid of the pair's rows
    // The labels and formats of the columns, as the table shows them before the type's rules.
    QList<QPair<QString, QString>> labels;
    QString quantityDisplay, quantityEdit, valueDisplay, valueEdit;
    int quantityMaxLength = 13;
    int valueMaxLength = 13;
    // The criterion's lines name the table in two spellings and the payer's persons row.
    QString criterionYearTable;                         // "vir41": "WHERE vir41.LL='2013'"
    QString criterionCodeTable;                         // "Vir41": "WHERE Vir41.ID_VrVira=1"
    QString criterionPayerTable;                        // "POSEBE": "WHERE POSEBE.ID_Davcna=3"
    QString entryObjectName, listObjectName, criterionObjectName;
};

const CapitalSheet &ListV41();
const CapitalSheet &ListV5900();
const CapitalSheet &ListVIFI();

} // namespace kqz
