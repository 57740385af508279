#pragma once
// The hint button: shows one text of the hints table in an information box.

#include <QPushButton>

namespace kqz {

class TKQZNamig : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString Tabela MEMBER Tabela)
    Q_PROPERTY(QString Vrstica MEMBER Vrstica)
    Q_PROPERTY(QString LokacijaTabele MEMBER LokacijaTabele)
    Q_PROPERTY(QString DataBase MEMBER DataBase)
public:
    explicit TKQZNamig(QWidget *parent = nullptr);

    QString Tabela = QStringLiteral("Sporocila"); // the hints table
    QString Vrstica;                              // key of the hint row, as text
    QString LokacijaTabele;                       // not used
    QString DataBase = QStringLiteral("MORVIK");  // the connection: the main database

    // Reads the hint and shows it; a missing row or a failure is reported in a warning box.
    void Click();
};

} // namespace kqz
