/*
 * Implements a block-cipher driver: the base class TCrypto takes a file, a string or a byte array
 * through padding and ECB, CBC or CFB chaining, and TBlowFish supplies the Blowfish key schedule
 * and rounds. Encipher and Decipher both go through run. run first calls prepare, which rebuilds
 * the key schedule if the key changed and loads the chain register from IVector, then hands the
 * input to runFile or runBytes. runBytes splits the input into whole blocks and a zero-padded last
 * block and passes each to the virtual EncipherData or DecipherData. TBlowFish overrides these to
 * work on big-endian words of the buffers, while the base versions go block by block through
 * m_work and EncipherBlock or DecipherBlock. The chain register m_chain is shared state, so within
 * one run each data call continues from where the previous one left it.
 */
#include "Crypto.h"

#include "BlowFishTables.h"
#include "codepage.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <cstring>

namespace kqz {

namespace {

// Zeroes the bytes in place before releasing them so the key does not linger in the freed buffer;
// writing through a volatile pointer keeps these stores from being dropped as dead, since the
// buffer is cleared right after.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        volatile char *p = bytes.data();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            p[i] = 0;
    }
    bytes.clear();
}

} // namespace

TCrypto::TCrypto() = default;

// The key bytes are wiped when the object goes away; TBlowFish zeroes its own tables in its
// destructor.
TCrypto::~TCrypto() { wipe(m_key); }

void TCrypto::setKey(const QString &key)
{
    // The old key is zeroed before it is replaced. Setting a key does no key-setup work itself;
    // the flag makes the next prepare rebuild the schedule.
    wipe(m_key);
    m_key = toCp1250(key);
    m_keyChanged = true;
}

void TCrypto::Encipher() { run(Direction::Encipher); }

void TCrypto::Decipher() { run(Direction::Decipher); }

void TCrypto::prepare()
{
    // The schedule depends on the key alone: it is made again only when the key changed.
    if (m_keyChanged) {
        // If SetupKey throws, for example on a key of the wrong length, the flag stays set and the
        // next call tries again with whatever key is then held.
        SetupKey();
        m_keyChanged = false;
    }
    if (CipherMode != ECBMode) {
        // With no vector given, one is made once from a generator seeded by the current time:
        // m_blockSize characters with codes 33 to 125, since bounded(93) yields 0 to 92. It is
        // stored in IVector, so later calls and the caller see the same vector.
        if (IVector.isEmpty()) {
            QRandomGenerator random{quint32(QDateTime::currentMSecsSinceEpoch())};
            for (int i = 0; i < m_blockSize; ++i)
                IVector.append(QChar(33 + int(random.bounded(93))));
        }
        const QByteArray iv = toCp1250(IVector);
        // The register is zeroed, then takes at most one block of the vector's bytes: the vector
        // "abc" with 8-byte blocks gives a, b, c and five zero bytes, and a longer vector is cut
        // to the block size.
        m_chain.fill(0);
        std::memcpy(m_chain.data(), iv.constData(), size_t(std::min<qsizetype>(iv.size(), m_blockSize)));
    }
}

void TCrypto::run(Direction d)
{
    prepare();
    switch (InputType) {
    case SourceFile:
        runFile(d);
        break;
    case SourceString: {
        if (d == Direction::Decipher)
            return;
        const QByteArray bytes = toCp1250(InputString);
        // InputLength is 16 bits, so a string longer than 65535 bytes is refused before anything
        // is written.
        if (bytes.size() > 0xFFFF)
            throw ECryptoError(QStringLiteral("Input too long"));
        // InputLength first holds the string's byte count; for ECB and CBC, runBytes replaces it
        // with the padded length.
        InputLength = quint16(bytes.size());
        runBytes(d, reinterpret_cast<const quint8 *>(bytes.constData()), InputLength, static_cast<quint8 *>(OutputPointer));
        break;
    }
    case SourceByteArray:
        runBytes(d, static_cast<const quint8 *>(InputPointer), InputLength, static_cast<quint8 *>(OutputPointer));
        break;
    }
}

int TCrypto::runBytes(Direction d, const quint8 *in, int length, quint8 *out)
{
    // Empty input or a missing buffer produces nothing; runFile relies on this for the zero-length
    // read at end of file.
    if (length <= 0 || !in || !out)
        return 0;
    int padded = length;
    int whole = length;
    // ECB and CBC work on whole blocks, so the length is rounded up: 13 bytes with 8-byte blocks
    // gives padded 16 and whole 8. CFB takes any length unchanged. InputLength is overwritten with
    // the padded length, so the caller learns how many bytes were written. 65535 bytes round up to
    // 65536, which no longer fits and is refused.
    if (CipherMode != CFBMode) {
        padded = (length + m_blockSize - 1) / m_blockSize * m_blockSize;
        if (padded > 0xFFFF)
            throw ECryptoError(QStringLiteral("Input too long"));
        InputLength = quint16(padded);
        whole = length / m_blockSize * m_blockSize;
    }
    // Whole blocks are read from the input itself; only a last short block is padded with
    // zeros, in a copy of its own. The chain register carries over between the two parts.
    auto data = [&](const quint8 *from, quint8 *to, int count) {
        if (d == Direction::Encipher)
            EncipherData(from, to, count);
        else
            DecipherData(from, to, count);
    };
    if (whole > 0)
        data(in, out, whole);
    if (padded > whole) {
        // The 16-byte copy bounds the block size this path can handle. Its zero initialisation
        // supplies the padding, so with 13 bytes the last block is five input bytes and three
        // zeros.
        std::array<quint8, 16> last{};
        std::memcpy(last.data(), in + whole, size_t(length - whole));
        data(last.data(), out + whole, padded - whole);
    }
    // The padded length is the number of bytes written to out.
    return padded;
}

void TCrypto::runFile(Direction d)
{
    QFile in(InputFilePath);
    if (!in.open(QIODevice::ReadOnly))
        throw ECryptoError(QStringLiteral("Cannot open ") + InputFilePath);
    QFile out(OutputFilePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ECryptoError(QStringLiteral("Cannot create ") + OutputFilePath);
    // The file goes through in 4096-byte pieces within one run, so the chain register carries from
    // piece to piece. 4096 is a multiple of 8 and 16, so only a short last piece is padded.
    // Deciphered output keeps that padding, since the padded length is what is written.
    quint8 piece[4096];
    quint8 result[4096 + 16];
    for (;;) {
        const qint64 n = in.read(reinterpret_cast<char *>(piece), sizeof piece);
        if (n < 0)
            throw ECryptoError(QStringLiteral("Cannot read ") + InputFilePath);
        const int produced = runBytes(d, piece, int(n), result);
        if (produced > 0 && out.write(reinterpret_cast<const char *>(result), produced) != produced)
            throw ECryptoError(QStringLiteral("Cannot write ") + OutputFilePath);
        // A read shorter than the buffer means end of file. A file whose size is a multiple of
        // 4096 ends with a zero-byte read, which writes nothing.
        if (n < qint64(sizeof piece))
            break;
    }
    if (!out.flush())
        throw ECryptoError(QStringLiteral("Cannot write ") + OutputFilePath);
}

void TCrypto::EncipherData(const quint8 *in, quint8 *out, int length)
{
    // In CBC the plaintext is XORed with the register before enciphering, and the ciphertext
    // becomes the next register. In CFB the register itself is enciphered and XORed with the
    // input; only a full ciphertext block is fed back, and a short last piece uses as many key
    // bytes as it has.
    const int bs = m_blockSize;
    for (int at = 0; at < length; at += bs) {
        const int piece = std::min(bs, length - at);
        switch (CipherMode) {
        case ECBMode:
            std::memcpy(m_work.data(), in + at, size_t(bs));
            EncipherBlock();
            std::memcpy(out + at, m_work.data(), size_t(bs));
            break;
        case CBCMode:
            for (int i = 0; i < bs; ++i)
                m_work[size_t(i)] = in[at + i] ^ m_chain[size_t(i)];
            EncipherBlock();
            std::memcpy(out + at, m_work.data(), size_t(bs));
            std::memcpy(m_chain.data(), m_work.data(), size_t(bs));
            break;
        case CFBMode:
            std::memcpy(m_work.data(), m_chain.data(), size_t(bs));
            EncipherBlock();
            for (int i = 0; i < piece; ++i)
                out[at + i] = in[at + i] ^ m_work[size_t(i)];
            if (piece == bs)
                std::memcpy(m_chain.data(), out + at, size_t(bs));
            break;
        }
    }
}

void TCrypto::DecipherData(const quint8 *in, quint8 *out, int length)
{
    const int bs = m_blockSize;
    for (int at = 0; at < length; at += bs) {
        const int piece = std::min(bs, length - at);
        switch (CipherMode) {
        case ECBMode:
            std::memcpy(m_work.data(), in + at, size_t(bs));
            DecipherBlock();
            std::memcpy(out + at, m_work.data(), size_t(bs));
            break;
        case CBCMode:
            std::memcpy(m_work.data(), in + at, size_t(bs));
            DecipherBlock();
            for (int i = 0; i < bs; ++i)
                out[at + i] = m_work[size_t(i)] ^ m_chain[size_t(i)];
            // The register takes this block's ciphertext, which the next block's output is XORed
            // with.
            std::memcpy(m_chain.data(), in + at, size_t(bs));
            break;
        // CFB runs the cipher forward in both directions: the enciphered register is the key
        // stream, so deciphering uses EncipherBlock.
        case CFBMode:
            std::memcpy(m_work.data(), m_chain.data(), size_t(bs));
            EncipherBlock();
            // The register takes the ciphertext before the output is written, so the output can
            // share the input's buffer.
            if (piece == bs)
                std::memcpy(m_chain.data(), in + at, size_t(bs));
            for (int i = 0; i < piece; ++i)
                out[at + i] = in[at + i] ^ m_work[size_t(i)];
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------

TBlowFish::TBlowFish() { m_blockSize = 8; }

TBlowFish::~TBlowFish()
{
    // The subkeys and boxes derive from the key, so they are zeroed when the object goes away.
    m_p.fill(0);
    for (auto &s : m_s)
        s.fill(0);
}

inline void TBlowFish::encipher(quint32 &l, quint32 &r) const
{
    // The round function splits x into bytes, most significant first, each indexing one box; x =
    // 0x12345678 reads m_s[0][0x12], m_s[1][0x34], m_s[2][0x56] and m_s[3][0x78], combined by add,
    // XOR and add modulo 2^32.
    auto f = [this](quint32 x) {
        return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
    };
    // The sixteen rounds run two at a time, so the halves trade roles without being moved. The
    // last two subkeys are XORed in afterwards, and the closing swap puts the halves in output
    // order.
    for (int i = 0; i < 16; i += 2) {
        l ^= m_p[size_t(i)];
        r ^= f(l);
        r ^= m_p[size_t(i) + 1];
        l ^= f(r);
    }
    l ^= m_p[16];
    r ^= m_p[17];
    std::swap(l, r);
}

inline void TBlowFish::decipher(quint32 &l, quint32 &r) const
{
    auto f = [this](quint32 x) {
        return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
    };
    // The same rounds with the subkeys taken from 17 down to 0, which undoes encipher.
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_p[size_t(i)];
        r ^= f(l);
        r ^= m_p[size_t(i) - 1];
        l ^= f(r);
    }
    l ^= m_p[1];
    r ^= m_p[0];
    std::swap(l, r);
}

void TBlowFish::EncipherBlock()
{
    // The block is read as two big-endian 32-bit halves, so its byte layout does not depend on the
    // host.
    quint32 l = qFromBigEndian<quint32>(m_work.data());
    quint32 r = qFromBigEndian<quint32>(m_work.data() + 4);
    encipher(l, r);
    qToBigEndian(l, m_work.data());
    qToBigEndian(r, m_work.data() + 4);
}

void TBlowFish::DecipherBlock()
{
    quint32 l = qFromBigEndian<quint32>(m_work.data());
    quint32 r = qFromBigEndian<quint32>(m_work.data() + 4);
    decipher(l, r);
    qToBigEndian(l, m_work.data());
    qToBigEndian(r, m_work.data() + 4);
}

namespace {

inline quint32 word(const quint8 *p) { return qFromBigEndian<quint32>(p); }
inline void putWord(quint32 v, quint8 *p) { qToBigEndian(v, p); }

} // namespace

void TBlowFish::EncipherData(const quint8 *in, quint8 *out, int length)
{
    // ECB and CBC process only whole 8-byte blocks; runBytes passes multiples of 8 there. The
    // register lives in two words during the loop and is written back to m_chain at the end, so a
    // later call in the same run continues the chain.
    const int blocks = length / 8;
    switch (CipherMode) {
    case ECBMode:
        for (int b = 0; b < blocks; ++b, in += 8, out += 8) {
            quint32 l = word(in), r = word(in + 4);
            encipher(l, r);
            putWord(l, out);
            putWord(r, out + 4);
        }
        break;
    case CBCMode: {
        quint32 cl = word(m_chain.data()), cr = word(m_chain.data() + 4);
        for (int b = 0; b < blocks; ++b, in += 8, out += 8) {
            cl ^= word(in);
            cr ^= word(in + 4);
            encipher(cl, cr);
            putWord(cl, out);
            putWord(cr, out + 4);
        }
        putWord(cl, m_chain.data());
        putWord(cr, m_chain.data() + 4);
        break;
    }
    case CFBMode: {
        quint32 cl = word(m_chain.data()), cr = word(m_chain.data() + 4);
        // cl and cr are enciphered in place and then XORed with the input, which leaves the
        // ciphertext in them as the next register.
        for (int at = 0; at < length; at += 8, in += 8, out += 8) {
            encipher(cl, cr);
            if (length - at < 8) {
                // The last, shorter piece: the register is not used again.
                quint8 key[8];
                putWord(cl, key);
                putWord(cr, key + 4);
                for (int i = 0; i < length - at; ++i)
                    out[i] = in[i] ^ key[i];
                break;
            }
            cl ^= word(in);
            cr ^= word(in + 4);
            putWord(cl, out);
            putWord(cr, out + 4);
        }
        putWord(cl, m_chain.data());
        putWord(cr, m_chain.data() + 4);
        break;
    }
    }
}

void TBlowFish::DecipherData(const quint8 *in, quint8 *out, int length)
{
    const int blocks = length / 8;
    switch (CipherMode) {
    case ECBMode:
        for (int b = 0; b < blocks; ++b, in += 8, out += 8) {
            quint32 l = word(in), r = word(in + 4);
            decipher(l, r);
            putWord(l, out);
            putWord(r, out + 4);
        }
        break;
    case CBCMode: {
        quint32 cl = word(m_chain.data()), cr = word(m_chain.data() + 4);
        for (int b = 0; b < blocks; ++b, in += 8, out += 8) {
            // Read before writing: the output may be the input.
            const quint32 nl = word(in), nr = word(in + 4);
            quint32 l = nl, r = nr;
            decipher(l, r);
            putWord(l ^ cl, out);
            putWord(r ^ cr, out + 4);
            cl = nl;
            cr = nr;
        }
        putWord(cl, m_chain.data());
        putWord(cr, m_chain.data() + 4);
        break;
    }
    case CFBMode: {
        quint32 cl = word(m_chain.data()), cr = word(m_chain.data() + 4);
        for (int at = 0; at < length; at += 8, in += 8, out += 8) {
            // As when enciphering, the register runs forward through the cipher. The ciphertext
            // words are read before the output is written, so in and out may be one buffer.
            encipher(cl, cr);
            if (length - at < 8) {
                quint8 key[8];
                putWord(cl, key);
                putWord(cr, key + 4);
                for (int i = 0; i < length - at; ++i)
                    out[i] = in[i] ^ key[i];
                break;
            }
            const quint32 nl = word(in), nr = word(in + 4);
            putWord(nl ^ cl, out);
            putWord(nr ^ cr, out + 4);
            cl = nl;
            cr = nr;
        }
        putWord(cl, m_chain.data());
        putWord(cr, m_chain.data() + 4);
        break;
    }
    }
}

void TBlowFish::SetupKey()
{
    // Refused rather than silently replaced by the unkeyed tables.
    const QByteArray &key = keyBytes();
    // The limits apply to the stored key bytes. A key outside them throws before the tables are
    // touched, so the previous schedule stays as it was.
    if (key.size() < kMinKey || key.size() > kMaxKey)
        throw ECryptoError(QStringLiteral("Key must be %1 to %2 characters long").arg(kMinKey).arg(kMaxKey));
    std::copy(std::begin(kBlowFishInitP), std::end(kBlowFishInitP), m_p.begin());
    for (size_t b = 0; b < 4; ++b)
        std::copy(std::begin(kBlowFishInitS[b]), std::end(kBlowFishInitS[b]), m_s[b].begin());
    // The key is cycled big-endian across the 18 subkeys. An 8-byte key k0..k7 XORs k0k1k2k3 into
    // P[0] and k4k5k6k7 into P[1], then starts again at k0 for P[2]; with 10 bytes, P[2] takes k8
    // k9 k0 k1.
    qsizetype j = 0;
    for (quint32 &p : m_p) {
        quint32 data = 0;
        for (int k = 0; k < 4; ++k) {
            data = (data << 8) | quint8(key[j]);
            j = (j + 1) % key.size();
        }
        p ^= data;
    }
    // A zero block is enciphered again and again, each result replacing the next two entries: 9
    // encipherments fill the 18 subkeys and 512 more fill the four boxes. Each encipherment
    // already uses the entries replaced before it, so this order is required.
    quint32 l = 0, r = 0;
    for (size_t i = 0; i < 18; i += 2) {
        encipher(l, r);
        m_p[i] = l;
        m_p[i + 1] = r;
    }
    for (auto &s : m_s) {
        for (size_t i = 0; i < 256; i += 2) {
            encipher(l, r);
            s[i] = l;
            s[i + 1] = r;
        }
    }
}

} // namespace kqz
