#pragma once
// A small block-cipher component: a key and an initialisation vector, input from a file, a byte
// array or a string, and three modes of operation (ECB, CBC, CFB) over an abstract block
// cipher. TBlowFish supplies Blowfish. Every call starts from the same key schedule and vector:
// nothing carries over from one call to the next.

#include "errors.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace kqz {

enum TSourceType { SourceFile, SourceByteArray, SourceString };
enum TCipherMode { ECBMode, CBCMode, CFBMode };

// A key the cipher cannot take, an input too long for the component.
class ECryptoError : public Error {
public:
    explicit ECryptoError(QString message) : Error(std::move(message), QStringLiteral("ECryptoError")) {}
};

class TCrypto {
public:
    TCrypto();
    virtual ~TCrypto();
    TCrypto(const TCrypto &) = delete;
    TCrypto &operator=(const TCrypto &) = delete;

    // Write-only: the key is held as its code page 1250 bytes and wiped when replaced or freed.
    void setKey(const QString &key);

    TSourceType InputType = SourceByteArray;
    QString InputFilePath;
    QString OutputFilePath;
    QString InputString;
    quint16 InputLength = 0;
    TCipherMode CipherMode = ECBMode;
    QString IVector;
    // Byte-array input and output. The output must hold the input padded to the block size.
    const void *InputPointer = nullptr;
    void *OutputPointer = nullptr;

    void Encipher();
    void Decipher();

    int blockSize() const { return m_blockSize; }

protected:
    virtual void EncipherBlock() = 0;
    virtual void DecipherBlock() = 0;
    virtual void SetupKey() = 0;
    // The input by the current mode: ECB and CBC take whole blocks, CFB any length.
    virtual void EncipherData(const quint8 *in, quint8 *out, int length);
    virtual void DecipherData(const quint8 *in, quint8 *out, int length);

    const QByteArray &keyBytes() const { return m_key; }
    // Whether the key changed since the schedule was last made.
    bool m_keyChanged = true;

    quint8 m_blockSize = 8;
    std::array<quint8, 16> m_work{};
    // The chain register of CBC and CFB, loaded from IVector at every call.
    std::array<quint8, 16> m_chain{};

private:
    enum class Direction { Encipher, Decipher };
    void prepare();
    void run(Direction d);
    // Pads (ECB, CBC) and runs one piece; answers the output length.
    int runBytes(Direction d, const quint8 *in, int length, quint8 *out);
    void runFile(Direction d);

    QByteArray m_key;
};

class TBlowFish : public TCrypto {
public:
    TBlowFish();
    ~TBlowFish() override;

    // The key lengths Blowfish takes here, in characters.
    static constexpr int kMinKey = 8;
    static constexpr int kMaxKey = 65;

protected:
    void EncipherBlock() override;
    void DecipherBlock() override;
    void SetupKey() override;
    // Whole buffers at once: the rounds run on the buffer's own words, block after block.
    void EncipherData(const quint8 *in, quint8 *out, int length) override;
    void DecipherData(const quint8 *in, quint8 *out, int length) override;

private:
    void encipher(quint32 &l, quint32 &r) const;
    void decipher(quint32 &l, quint32 &r) const;

    std::array<quint32, 18> m_p{};
    std::array<std::array<quint32, 256>, 4> m_s{};
};

} // namespace kqz
