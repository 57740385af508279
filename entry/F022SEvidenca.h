#pragma once
// The list windows of the registers: the base's list with their settings; refresh on demand is
// never used for them.

#include "F000Sxxx.h"

namespace kqz {

class TFRM022SEvidenca : public TFRM000Sxxx {
    Q_OBJECT
public:
    TFRM022SEvidenca(DataSet *query, const QString &keyField, const QString &caption, const QString &recordMenu, const QString &helpTopic,
                     const QString &printTitle, QWidget *parent);

protected:
    void FormShow() override;
};

} // namespace kqz
