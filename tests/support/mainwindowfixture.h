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
#include "kindfixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QTableView>
#include <QTest>

namespace kqz::test {

struct MainWindowFixture : KindFixture {
    MainWindowFixture() : KindFixture(Start::MainWindow) {}
};

} // namespace kqz::test
