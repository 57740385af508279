#pragma once
// The settings store and the .reg format it is kept in.

#include "regformat.h"
#include "settingsstore.h"
