#pragma once
// A small file system of its own for tests of a full disk, mounted in a mount namespace of the
// test's thread only, so nothing outside the test sees it; and a FIFO. Test support only.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#endif

namespace kqz::test {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 64)
    {
#ifdef Q_OS_LINUX
        if (!m_dir.isValid() || ::unshare(CLONE_NEWNS) != 0)
            return;
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        m_ok = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
#else
        Q_UNUSED(kilobytes);
#endif
    }
    ~SmallDisk()
    {
#ifdef Q_OS_LINUX
        if (m_ok)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
    }
    bool ok() const { return m_ok; }
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    // Fills the disk with a file and then frees `bytes` of it again.
    bool fillLeaving(qint64 bytes)
    {
        QFile f(path(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size() && f.flush()) {
        }
        f.close();
        const qint64 size = QFileInfo(f).size();
        return size > bytes && QFile::resize(f.fileName(), size - bytes);
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

inline bool makeFifo(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace kqz::test
