#pragma once
// Data-aware controls on the record layer: each is bound to a field of a dataset, shows its
// value, puts a browsing dataset into edit when the user changes it (typing, pasting, dropping,
// choosing; not a key that changes nothing), and hands what it holds to the field when it loses
// focus and when the dataset posts. A control whose field cannot be changed (a read-only field
// or control, a query) takes no input, so it never shows what is not stored.

#include "dbchoice.h"
#include "dbdateedit.h"
#include "dbedit.h"
#include "dbgrid.h"
#include "dblookupcombo.h"
#include "fieldlink.h"
