#pragma once
// The SQLite engine layer under QtSql: opening a named connection on the database file of a
// directory, the text collations and case functions every connection carries, the translation
// of engine failures into the messages the programs expect, transactions, and the lock by which
// the main program claims its data directory.

#include "collations.h"
#include "connection.h"
#include "datadirectory.h"
#include "rowcursor.h"
#include "sqlhelpers.h"
