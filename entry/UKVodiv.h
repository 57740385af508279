#pragma once
// The record checks of VIRODIV.DAT: findings into the error list; nothing raises, nothing changes.

class QString;

namespace kqz {

class TFRM022DVir;

namespace UKVodiv {
void KontrolaZapisa(TFRM022DVir &form);

// The checks of a kind built as VIRODIV, each standing alone, with the kind's texts: `Znesek`
// below 0, `Dohodnina` below 0, and each of `Dohodnina` and `DohodninaEU` above `Znesek` (the
// second amount has no sign check of its own).
void PreveriZneske(TFRM022DVir &form, const QString &negativnaDohodnina, const QString &dohodninaNadDohodkom,
                   const QString &dohodninaEUNadDohodkom);
} // namespace UKVodiv

} // namespace kqz
