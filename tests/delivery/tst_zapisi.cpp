// The writer engine without a window: the lines go to any device and the findings to a plain
// error list, so a file can be written into memory and compared, its checks read, and its
// preview filled; the file wrapper writes the same bytes and shows the same list.

#include "F022Napake.h"
#include "R022SAsc.h"
#include "U022Dostava.h"
#include "U022Pisec.h"
#include "Uzlijsql.h"
#include "database.h"
#include "registerfixture.h"
#include "writerrun.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

using namespace kqz;
using kqz::test::RegisterFixture;

namespace {

struct Fixture : RegisterFixture {
    Fixture() { UstvariPisce(&owner); }
    double payer(const QString &davSt, const QString &name = QStringLiteral("PODJETJE"))
    {
        return addPerson(QStringLiteral("P"), name, QString(), davSt);
    }
    double taxpayer(const QString &name, const QString &surname, const QString &davSt)
    {
        return addPerson(QStringLiteral("Z"), name, surname, davSt);
    }
    void obr(double izp, double zav, double znesek)
    {
        addRow(QStringLiteral("VirObr"), {{QStringLiteral("LL"), QStringLiteral("2013")},
                                          {QStringLiteral("ID_POsebe"), izp},
                                          {QStringLiteral("ID_Zavezanec"), zav},
                                          {QStringLiteral("ID_VrstaObr"), 1},
                                          {QStringLiteral("Znesek"), znesek}});
    }
    // VIROBR.DAT with a row whose taxpayer is registered as a payer (its test fails) and one
    // with a negative amount (a warning).
    void rows()
    {
        const double izp = payer(QStringLiteral("12345679"));
        obr(izp, payer(QStringLiteral("30000001"), QStringLiteral("ANA")), 1);
        obr(izp, taxpayer(QStringLiteral("BOR"), QStringLiteral("BERK"), QStringLiteral("30000002")), -2);
    }
    // Runs the writer into the device with the query opened as the delivery command opens it.
    int zapisi(QIODevice &device, ErrorList &list)
    {
        TDM022Pisec &w = *Pisec(QStringLiteral("VIROBR.DAT"));
        w.QVdh.open();
        const int n = w.Zapisi(w.QVdh, device, list);
        w.QVdh.close();
        return n;
    }
    // The same into memory: the bytes written, the number of lines in `n`.
    QByteArray inMemory(ErrorList &list, int &n)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        n = zapisi(buffer, list);
        return buffer.data();
    }
    QObject owner;
    QTemporaryDir out;
};

const QStringList kFound{
    QStringLiteral("NAPAKA: Med podatki VIROBR.DAT - podatki o obrestih na denarne depozite pri bankah in hranilnicah za "
                   "nerezidenta z davčno številko 30000001 ni vnešenih dohodkov!"),
    QStringLiteral("OPOZORILO: Negativne vrednosti v podatkih! Zapis: 30000002, Dohodek=-200"),
    QStringLiteral("NAPAKA: Popravite negativne vrednosti in ponovite pripravo!"),
};

// A device that takes the first bytes and refuses the rest.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : m_room(room) {}
    QByteArray taken;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (taken.size() + len > m_room) {
            setErrorString(QStringLiteral("Na nosilcu ni prostora"));
            return -1;
        }
        taken.append(data, len);
        return len;
    }

private:
    qint64 m_room;
};

} // namespace

class TestZapisi : public QObject {
    Q_OBJECT

private slots:
    // No error list's window exists: the file goes into memory and the findings into a plain
    // list, the pre-write test's and the engine's alike, the closing error last.
    void writesIntoMemoryWithoutTheWindow()
    {
        Fixture f;
        f.rows();
        TFRM022Napake *window = FRM022Napake;
        FRM022Napake = nullptr;
        ErrorList list;
        list.DodajVrstico(QStringLiteral("from before"));
        int n = 0;
        const QByteArray bytes = f.inMemory(list, n);
        FRM022Napake = window;
        QCOMPARE(n, 2);
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith("13123456790000001" "30000002"));
        QVERIFY(lines.at(1).startsWith("13123456790000002" + QByteArray(48, ' ') + "5300"));
        QCOMPARE(list.Vrstice(), kFound);
        QVERIFY(list.hasErrors() && list.hasWarnings());
        QCOMPARE(f.env.dialogs.unexpected, 0);
    }

    // The file wrapper writes the bytes the device got and shows the same findings in the window.
    void theFileHoldsWhatTheDeviceGot()
    {
        Fixture f;
        f.rows();
        ErrorList list;
        int n = 0;
        const QByteArray bytes = f.inMemory(list, n);
        QCOMPARE(n, 2);

        f.expectErrorList();
        const QString file = f.out.filePath(QStringLiteral("VIROBR.DAT"));
        QCOMPARE(test::writeWithCriterion(*Pisec(QStringLiteral("VIROBR.DAT")), {}, file), 2);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
        QCOMPARE(f.lists, QStringList{kFound.join(QLatin1Char('\n'))});
        QVERIFY(!FRM022Napake->ImaNapake && !FRM022Napake->ImaOpozorila);
    }

    // A device that refuses a write ends the run: -1, the device's reason, and the findings so
    // far with the closing rule applied.
    void aRefusedWriteEndsTheRun()
    {
        Fixture f;
        f.rows();
        FullDevice device(10);
        QVERIFY(device.open(QIODevice::WriteOnly));
        ErrorList list;
        QCOMPARE(f.zapisi(device, list), -1);
        TDM022Pisec &w = *Pisec(QStringLiteral("VIROBR.DAT"));
        QCOMPARE(w.errorString(), QStringLiteral("Na nosilcu ni prostora"));
        QCOMPARE(list.Vrstice(), kFound);
        QCOMPARE(device.taken, QByteArray());

        // a later run that the device takes says nothing of the earlier one
        int n = 0;
        f.inMemory(list, n);
        QCOMPARE(n, 2);
        QCOMPARE(w.errorString(), QString());
    }

    // The preview takes its lines from memory as well as from a file.
    void thePreviewNeedsNoFile()
    {
        Fixture f;
        f.rows();
        ErrorList list;
        int n = 0;
        QByteArray bytes = f.inMemory(list, n);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        TRPT022SAsc preview;
        preview.Napolni(buffer, QStringLiteral("VIROBR.DAT"));
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(preview.QRMemo, (QStringList{QString::fromLatin1(lines.at(0).chopped(1)), QString::fromLatin1(lines.at(1).chopped(1))}));
        QCOMPARE(preview.VisinaPisave, 11);

        QByteArray many;
        for (int i = 1; i <= 25; ++i)
            many += "vrstica " + QByteArray::number(i) + "\r\n";
        QBuffer longer(&many);
        QVERIFY(longer.open(QIODevice::ReadOnly));
        preview.Napolni(longer, QStringLiteral("dolga"), 8);
        QCOMPARE(preview.QRMemo.size(), 21);
        QCOMPARE(preview.QRMemo.at(9), QStringLiteral("vrstica 10"));
        QCOMPARE(preview.QRMemo.at(10), QStringLiteral("/// zadnjih 10"));
        QCOMPARE(preview.QRMemo.at(11), QStringLiteral("vrstica 16"));
        QCOMPARE(preview.QRMemo.last(), QStringLiteral("vrstica 25"));
        QCOMPARE(preview.VisinaPisave, 8);
    }
};

KQZ_TEST_MAIN(TestZapisi)
#include "tst_zapisi.moc"
