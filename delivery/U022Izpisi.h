#pragma once
// The report forms of the income kinds as the program creates them: once at start-up, living
// until the program ends. The summaries that differ in their sheet alone are the rows of one
// table (R022Povzetki), found by name; the forms with code of their own are in their global
// references. The print commands find each form by its class name with its query and its
// preview.

#include <QList>
#include <QString>
#include <functional>

namespace kqz {

class DataSet;
class TRPT022Povzetek;
class TRPT022SPon;
class TRPT022SPdz1;

extern TRPT022SPon *RPT022SPon;
extern TRPT022SPdz1 *RPT022SPdz1;

void UstvariIzpise();
void UniciIzpise();

// The created summary of the class name `name` ("TRPT022SVobrO", "TRPT022SPon"); nullptr before
// UstvariIzpise and for a name no summary has.
TRPT022Povzetek *Povzetek(const QString &name);

// A created form: its class name ("TRPT022SKar"), its query and its preview.
struct IzpisObrazec {
    QString name;
    DataSet *query = nullptr;
    std::function<void()> preview;
};
// The created forms; empty before UstvariIzpise.
QList<IzpisObrazec> Izpisi();

} // namespace kqz
