#pragma once
// The delete guard of the registers: a person or a community cannot be deleted while rows of
// the income or withdrawal tables refer to it, so that a later person or community, which may
// be given the same key, never inherits rows left behind.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kqz {

class TDM022PodrejeniPosebe : public QObject {
    Q_OBJECT
public:
    explicit TDM022PodrejeniPosebe(QObject *owner = nullptr);

    enum class Evidenca { Osebe, Skupnosti };

    // A table that refers to the registers: the columns holding a person's key and those
    // holding a community's key, and the delivery file it stands for in messages.
    struct Podrejena {
        QString table;
        QStringList personColumns;
        QStringList communityColumns;
        QString file;
    };
    static const QList<Podrejena> &Tabele();

    // True when no row refers to the person (or community) with this key. With `porocaj`, one
    // error per referring table goes into the error list, which is then shown.
    bool LahkoBrisem(bool porocaj, double ident, Evidenca evidenca = Evidenca::Osebe);

    QString Baza = QStringLiteral("MORVIK");
};

extern TDM022PodrejeniPosebe *DM022PodrejeniPosebe;

} // namespace kqz
