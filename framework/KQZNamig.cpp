#include "KQZNamig.h"
#include "FormSupport.h"
#include "guard.h"

#include "database.h"
#include "dialogs.h"

#include <QStyle>

namespace kqz {

TKQZNamig::TKQZNamig(QWidget *parent) : QPushButton(parent)
{
    setFixedSize(24, 24);
    setIcon(StandardIcon(this, QStyle::SP_MessageBoxInformation));
    setAutoDefault(false);
    // The button has no caption: screen readers and the mouse pointer still say what it does.
    setAccessibleName(QStringLiteral("Namig"));
    setToolTip(QStringLiteral("Prikaži namig"));
    connect(this, &QPushButton::clicked, this, [this] { guarded(this, [this] { Click(); }); });
}

void TKQZNamig::Click()
{
    QString text;
    bool found = false;
    try {
        // The key is bound: as a number when it is one, since the key column holds numbers.
        bool isNumber = false;
        const qlonglong key = Vrstica.toLongLong(&isNumber);
        QSqlQuery q = execSql(openConnection(DataBase), QStringLiteral("SELECT TEXT\nFROM ") + Tabela + QStringLiteral("\nWHERE IDENT=?"),
                              {isNumber ? QVariant(key) : QVariant(Vrstica)});
        found = q.next();
        if (found)
            text = q.value(0).toString();
    } catch (const std::exception &) {
        showMessage(MessageKind::Warning, QStringLiteral("Nekaj je narobe s komponento namig"));
        return;
    }
    if (found)
        showMessage(MessageKind::Information, text);
    else
        showMessage(MessageKind::Warning, QStringLiteral("Ne najdem sporočila v tabeli ") + Tabela);
}

} // namespace kqz
