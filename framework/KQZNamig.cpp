#include "KQZNamig.h"

#include "dialogs.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>

namespace kqz {

TKQZNamig::TKQZNamig(QWidget *parent) : QPushButton(parent)
{
    setFixedSize(24, 24);
    setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TKQZNamig::Click);
}

void TKQZNamig::Click()
{
    enum class Outcome { Found, Missing, Failed };
    Outcome outcome = Outcome::Failed;
    QString text;
    {
        const QSqlDatabase db = QSqlDatabase::database(DataBase, false);
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // The key is bound (as a number when it is one, as the key column holds numbers).
            bool isNumber = false;
            const qlonglong key = Vrstica.toLongLong(&isNumber);
            if (q.prepare(QStringLiteral("SELECT TEXT\nFROM ") + Tabela + QStringLiteral("\nWHERE IDENT=?"))) {
                q.addBindValue(isNumber ? QVariant(key) : QVariant(Vrstica));
                if (q.exec()) {
                    if (q.next()) {
                        text = q.value(0).toString();
                        outcome = Outcome::Found;
                    } else {
                        outcome = Outcome::Missing;
                    }
                }
            }
        }
    }
    switch (outcome) {
    case Outcome::Found:
        showMessage(MessageKind::Information, text);
        break;
    case Outcome::Missing:
        showMessage(MessageKind::Warning, QStringLiteral("Ne najdem sporočila v tabeli ") + Tabela);
        break;
    case Outcome::Failed:
        showMessage(MessageKind::Warning, QStringLiteral("Nekaj je narobe s komponento namig"));
        break;
    }
}

} // namespace kqz
