#pragma once
// The preview of a written delivery or withdrawal file: a short file whole, a long one as its
// first ten lines, a marker line and its last ten lines, in a fixed-pitch font on A4 landscape.

#include "bandreport.h"

#include <QStringList>

class QIODevice;

namespace kqz {

class TRPT022SAsc : public BandReport {
public:
    TRPT022SAsc();

    // Fills the memo from the file and shows the preview modally. A font height of 0 means 11.
    // A file that cannot be read raises Error and nothing is shown.
    void IzpisiDatoteko(const QString &file, int fontHeight = 0);
    // Fills the memo only.
    void Napolni(const QString &file, int fontHeight = 0);
    // Fills the memo from the lines of a device open for reading (a file written to memory
    // needs none on disk); a device that cannot be read raises Error naming `name`.
    void Napolni(QIODevice &in, const QString &name, int fontHeight = 0);

    // The memo's lines as the preview shows them.
    QStringList QRMemo;
    int VisinaPisave = 11;

    static constexpr int Prvih = 10;
    static constexpr int Zadnjih = 10;
};

extern TRPT022SAsc *RPT022SAsc;

} // namespace kqz
