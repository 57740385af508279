/*
 * Declares the initial Blowfish subkeys and four substitution boxes that key setup copies.
 */
#pragma once
#include <QtGlobal>

namespace kqz {
extern const quint32 kBlowFishInitP[18];
extern const quint32 kBlowFishInitS[4][256];
}
