#include "R022SAsc.h"
#include "durablefile.h"

#include "codepage.h"
#include "errors.h"

#include <QFile>
#include <QFontMetricsF>

#include <deque>

namespace kqz {

TRPT022SAsc *RPT022SAsc = nullptr;

TRPT022SAsc::TRPT022SAsc()
{
    jobName = QStringLiteral("RPT022SAsc");
    orientation = QPageLayout::Landscape;
    // One band holds the memo, printed even when the file is empty.
    ReportBand &band = title();
    band.name = QStringLiteral("DetailBand1");
    band.beforePrint = [this](ReportBand &b) {
        const QFont font = reportPixelFont(QStringLiteral("Courier"), VisinaPisave);
        const double line = QFontMetricsF(font).lineSpacing();
        b.items.clear();
        ReportItem memo = ReportItem::memo(QStringLiteral("QRMemo"), QRectF(0, 0, pageWidth(), line * std::max<qsizetype>(1, QRMemo.size())),
                                           QRMemo, line);
        memo.font = font;
        b.add(std::move(memo));
        b.height = line * std::max<qsizetype>(1, QRMemo.size());
        return true;
    };
}

void TRPT022SAsc::Napolni(const QString &file, int fontHeight)
{
    VisinaPisave = fontHeight == 0 ? 11 : fontHeight;
    QRMemo.clear();
    // A FIFO or a device at the name is refused, never waited on: the preview reads the file
    // that was opened and found to be a file.
    QFile in;
    QString why;
    if (!openRegularFileForReading(in, file, &why))
        throw Error(QStringLiteral("Datoteke %1 ni mogoče prebrati: %2").arg(file, why));
    Napolni(in, file, fontHeight);
}

void TRPT022SAsc::Napolni(QIODevice &in, const QString &name, int fontHeight)
{
    VisinaPisave = fontHeight == 0 ? 11 : fontHeight;
    QRMemo.clear();
    // A file says why it could not be read in Slovene.
    const auto *file = qobject_cast<const QFileDevice *>(&in);
    auto why = [&] { return file ? fileErrorText(*file) : in.errorString(); };
    std::deque<QString> last;
    while (!in.atEnd()) {
        QByteArray bytes = in.readLine();
        if (bytes.isEmpty() && (file ? file->error() != QFileDevice::NoError : !in.atEnd()))
            throw Error(QStringLiteral("Datoteke %1 ni mogoče prebrati: %2").arg(name, why()));
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = fromCp1250(bytes);
        if (QRMemo.size() < Prvih) {
            QRMemo << line;
        } else {
            last.push_back(line);
            if (last.size() > size_t(Zadnjih))
                last.pop_front();
        }
    }
    if (last.size() == size_t(Zadnjih))
        QRMemo << QStringLiteral("/// zadnjih ") + QString::number(Zadnjih);
    for (const QString &line : last)
        QRMemo << line;
}

void TRPT022SAsc::IzpisiDatoteko(const QString &file, int fontHeight)
{
    Napolni(file, fontHeight);
    preview(nullptr, QStringLiteral("Predogled datoteke ") + file);
}

} // namespace kqz
