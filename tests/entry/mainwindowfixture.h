#pragma once
// The main window as at start-up with the registers and every income kind in its kind table,
// on the registers' database. Test support only.

#include "F000Sxxx.h"
#include "F022Dir.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "U022Viri.h"
#include "U022Vrste.h"
#include "registerfixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QTableView>
#include <QTest>
#include <functional>

namespace kqz::test {

struct MainWindowFixture : RegisterFixture {
    MainWindowFixture()
    {
        FRM022XLeto = new TFRM022XLeto;
        FRM022Dir = new TFRM022Dir;
        window = new TFRM022XMni;
        FRM022XMni = window;
        UstvariPodatkeVirov(nullptr);
        UstvariOknaVirov(nullptr);
        DodajEvidence();
        DodajVire();
        window->UpdateMenu();
    }
    // The program's own end.
    ~MainWindowFixture() { UniciVse(); }
    // The menu entry bound to the handler; a name that no entry is bound to fails the test.
    QAction *action(const QString &handler)
    {
        QAction *a = window->HandlerAction(handler);
        if (!a)
            QTest::qFail(qPrintable(QStringLiteral("no menu entry is bound to the handler \"%1\"").arg(handler)), __FILE__, __LINE__);
        return a;
    }
    void command(const QString &handler)
    {
        if (QAction *a = action(handler))
            a->trigger();
    }
    // The rows that the list window shows when the review command opens it (-1: no list came);
    // `shown` sees the list first.
    int reviewed(const QString &handler, const std::function<void(TFRM000Sxxx *)> &shown = {})
    {
        int listed = -1;
        env.dialogs.onDialog([&](QDialog *d) {
            auto *list = qobject_cast<TFRM000Sxxx *>(d);
            if (!list)
                return 2;
            list->show();
            if (shown)
                shown(list);
            listed = list->DBGTabela->model()->rowCount();
            return 2;
        });
        if (QAction *a = action(handler))
            a->trigger();
        return listed;
    }

    TFRM022XMni *window;
};

} // namespace kqz::test
