#pragma once
// The report forms of the income kinds as the program creates them: once at start-up, each into
// its global reference, living until the program ends. The print commands find each by its
// class name with its query and its preview.

#include <QList>
#include <QString>
#include <functional>

namespace kqz {

class DataSet;
class TRPT022SKar;
class TRPT022SKarS;
class TRPT022SPovO;
class TRPT022SPovS;
class TRPT022SVoprO;
class TRPT022SVodivO;
class TRPT022SVobrO;
class TRPT022SPon;
class TRPT022SPdz1;

extern TRPT022SKar *RPT022SKar;
extern TRPT022SKarS *RPT022SKarS;
extern TRPT022SPovO *RPT022SPovO;
extern TRPT022SPovS *RPT022SPovS;
extern TRPT022SVoprO *RPT022SVoprO;
extern TRPT022SVodivO *RPT022SVodivO;
extern TRPT022SVobrO *RPT022SVobrO;
extern TRPT022SPon *RPT022SPon;
extern TRPT022SPdz1 *RPT022SPdz1;

void UstvariIzpise();
void UniciIzpise();

// A created form: its class name ("TRPT022SKar"), its query and its preview.
struct IzpisObrazec {
    QString name;
    DataSet *query = nullptr;
    std::function<void()> preview;
};
// The created forms; empty before UstvariIzpise.
QList<IzpisObrazec> Izpisi();

} // namespace kqz
