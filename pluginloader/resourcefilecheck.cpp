#include "resourcefilecheck.h"

#include <QByteArray>
#include <QFile>
#include <QVector>
#include <QtEndian>

#include <vector>

namespace {

// Header: "qres", format version, then the offsets of the tree, the data and the
// names, all big-endian; format 3 adds a word of flags.
constexpr qint64 HeaderSize = 20;
constexpr qint64 HeaderSizeV3 = 24;
// A node: name offset, flags, then a folder's child count and first child, or a file's
// country, language and data offset; format 2 on adds an 8-byte modification time.
constexpr qint64 NodeSizeV1 = 14;
constexpr qint64 NodeSizeV2 = 22;
constexpr quint16 ZlibFlag = 0x01;
constexpr quint16 DirectoryFlag = 0x02;
constexpr quint16 ZstdFlag = 0x04;

// Qt allocates the size a compressed file claims before it unpacks a byte, so a claim
// that the file's bytes cannot hold must be refused here. Deflate spends at least two
// bits on a 258-byte match, so it unpacks to at most 1032 times its size.
constexpr quint64 MaxDeflateExpansion = 1032;

// A zstd frame, as far as the sizes go.
constexpr quint32 ZstdMagic = 0xfd2fb528;
constexpr quint8 ZstdSingleSegment = 0x20;
constexpr quint8 ZstdReservedBit = 0x08;
constexpr quint8 ZstdChecksum = 0x04;
constexpr qint64 ZstdDictionaryIdLengths[] = {0, 1, 2, 4};
constexpr quint64 ZstdMaxBlockContent = 128 * 1024;
enum ZstdBlockType { RawBlock, RleBlock, CompressedBlock, ReservedBlock };

QString claimDamage(qint64 node, quint64 claim)
{
    return QStringLiteral("node %1 claims %2 bytes, more than its data can hold").arg(node).arg(claim);
}

QString cutShort(qint64 node)
{
    return QStringLiteral("compressed data of node %1 cut short").arg(node);
}

QString notZstd(qint64 node)
{
    return QStringLiteral("compressed data of node %1 is no zstd frame").arg(node);
}

class ResourceFileWalk
{
public:
    ResourceFileWalk(const uchar *data, qint64 size)
        : m_data(data)
        , m_size(size)
    {
    }

    QString damage();

private:
    bool holds(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    qint32 int32At(qint64 offset) const { return qFromBigEndian<qint32>(m_data + offset); }
    quint32 uint32At(qint64 offset) const { return qFromBigEndian<quint32>(m_data + offset); }
    quint16 uint16At(qint64 offset) const { return qFromBigEndian<quint16>(m_data + offset); }
    quint64 littleEndianAt(qint64 offset, qint64 length) const
    {
        quint64 value = 0;
        for (qint64 byte = length - 1; byte >= 0; --byte)
            value = value << 8 | m_data[offset + byte];
        return value;
    }
    qint64 nodeAt(qint64 node) const { return m_tree + node * m_nodeSize; }

    QString folderDamage(qint64 node, QVector<qint64> &folders, std::vector<bool> &visited) const;
    QString fileDamage(qint64 node) const;
    QString zlibDamage(qint64 node, qint64 start, qint64 length) const;
    QString zstdDamage(qint64 node, qint64 start, qint64 length) const;
    QString nameDamage(qint64 node) const;

    const uchar *m_data;
    qint64 m_size;
    qint64 m_tree = 0;
    qint64 m_payloads = 0;
    qint64 m_names = 0;
    qint64 m_nodeSize = 0;
    qint64 m_nodeCount = 0;
};

QString ResourceFileWalk::damage()
{
    if (!holds(0, HeaderSize) || QByteArray::fromRawData(reinterpret_cast<const char *>(m_data), 4) != "qres")
        return QStringLiteral("no resource file header");
    const qint32 version = int32At(4);
    if (version < 1 || version > 3)
        return QStringLiteral("unknown format version %1").arg(version);
    if (version >= 3 && !holds(0, HeaderSizeV3))
        return QStringLiteral("header cut short");
    m_tree = int32At(8);
    m_payloads = int32At(12);
    m_names = int32At(16);
    if (!holds(m_tree, 1) || !holds(m_payloads, 1) || !holds(m_names, 1))
        return QStringLiteral("header offset outside the file");
    m_nodeSize = version >= 2 ? NodeSizeV2 : NodeSizeV1;
    m_nodeCount = (m_size - m_tree) / m_nodeSize;
    if (m_nodeCount < 1)
        return QStringLiteral("tree cut short");
    if (!(uint16At(nodeAt(0) + 4) & DirectoryFlag))
        return QStringLiteral("root is not a folder");

    // Folder by folder from the root, whose name Qt never reads.
    std::vector<bool> visited(std::size_t(m_nodeCount), false);
    visited[0] = true;
    QVector<qint64> folders{0};
    while (!folders.isEmpty()) {
        const qint64 node = folders.takeLast();
        const QString damage = folderDamage(node, folders, visited);
        if (!damage.isEmpty())
            return damage;
    }
    return QString();
}

QString ResourceFileWalk::folderDamage(qint64 node, QVector<qint64> &folders, std::vector<bool> &visited) const
{
    const qint64 childCount = int32At(nodeAt(node) + 6);
    const qint64 firstChild = int32At(nodeAt(node) + 10);
    if (childCount == 0)
        return QString();
    if (childCount < 0 || firstChild < 1 || firstChild > m_nodeCount - childCount)
        return QStringLiteral("children of node %1 outside the tree").arg(node);
    for (qint64 child = firstChild; child < firstChild + childCount; ++child) {
        if (visited[std::size_t(child)])
            return QStringLiteral("node %1 reached twice").arg(child);
        visited[std::size_t(child)] = true;
        QString damage = nameDamage(child);
        if (damage.isEmpty()) {
            if (uint16At(nodeAt(child) + 4) & DirectoryFlag)
                folders.append(child);
            else
                damage = fileDamage(child);
        }
        if (!damage.isEmpty())
            return damage;
    }
    return QString();
}

QString ResourceFileWalk::nameDamage(qint64 node) const
{
    // Length in UTF-16 units, a hash, then the units.
    const qint64 name = m_names + int32At(nodeAt(node));
    if (name < m_names || !holds(name, 6) || !holds(name + 6, 2 * qint64(uint16At(name))))
        return QStringLiteral("name of node %1 outside the file").arg(node);
    // A name that is no single path segment ("", ".", "..", one with a "/") would make a
    // folder its own descendant to whoever walks the tree by path.
    const qint64 length = uint16At(name);
    qint64 dots = 0;
    bool slash = false;
    for (qint64 unit = 0; unit < length; ++unit) {
        const quint16 character = uint16At(name + 6 + 2 * unit);
        dots += character == '.';
        slash = slash || character == '/';
    }
    if (length == 0 || slash || (dots == length && length <= 2))
        return QStringLiteral("name of node %1 is not a file name").arg(node);
    return QString();
}

QString ResourceFileWalk::fileDamage(qint64 node) const
{
    // Length, then the bytes (compressed or not: either way they must lie in the file).
    const qint64 payload = m_payloads + int32At(nodeAt(node) + 10);
    if (payload < m_payloads || !holds(payload, 4) || !holds(payload + 4, uint32At(payload)))
        return QStringLiteral("data of node %1 outside the file").arg(node);
    const quint16 flags = uint16At(nodeAt(node) + 4);
    QString damage;
    if (flags & ZlibFlag)
        damage = zlibDamage(node, payload + 4, uint32At(payload));
    if (damage.isEmpty() && (flags & ZstdFlag))
        damage = zstdDamage(node, payload + 4, uint32At(payload));
    return damage;
}

QString ResourceFileWalk::zlibDamage(qint64 node, qint64 start, qint64 length) const
{
    // qCompress's format: the size unpacked, big-endian, then the zlib stream.
    if (length < 4)
        return cutShort(node);
    const quint64 claim = uint32At(start);
    if (claim > MaxDeflateExpansion * quint64(length - 4))
        return claimDamage(node, claim);
    return QString();
}

QString ResourceFileWalk::zstdDamage(qint64 node, qint64 start, qint64 length) const
{
    // Magic and descriptor, then as the descriptor says: a window descriptor, a
    // dictionary id, the content size. Then blocks up to the one marked last, and a
    // checksum if the descriptor says so. Qt allocates what this first frame claims;
    // whatever follows it cannot make Qt allocate more, so it is left alone.
    const qint64 end = start + length;
    if (length < 5)
        return cutShort(node);
    const quint8 descriptor = m_data[start + 4];
    if (littleEndianAt(start, 4) != ZstdMagic || (descriptor & ZstdReservedBit))
        return notZstd(node);
    const bool singleSegment = descriptor & ZstdSingleSegment;
    const qint64 windowLength = singleSegment ? 0 : 1;
    const qint64 dictionaryIdLength = ZstdDictionaryIdLengths[descriptor & 0x03];
    const int sizeFlag = descriptor >> 6;
    const qint64 contentSizeLength = sizeFlag > 0 ? qint64(1) << sizeFlag : singleSegment ? 1 : 0;
    qint64 at = start + 5;
    if (end - at < windowLength + dictionaryIdLength + contentSizeLength)
        return cutShort(node);

    quint64 windowSize = 0;
    if (!singleSegment) {
        const quint8 window = m_data[at];
        const quint64 base = quint64(1) << (10 + (window >> 3));
        windowSize = base + base / 8 * (window & 0x07);
    }
    at += windowLength + dictionaryIdLength;
    quint64 contentSize = littleEndianAt(at, contentSizeLength);
    if (contentSizeLength == 2)
        contentSize += 256;
    at += contentSizeLength;
    if (singleSegment)
        windowSize = contentSize;

    // A raw block holds its bytes, an RLE block one byte for its whole size, a
    // compressed block unpacks to a window's worth or 128 KiB, whichever is less.
    const quint64 compressedBlockBound = qMin(windowSize, ZstdMaxBlockContent);
    quint64 bound = 0;
    bool last = false;
    while (!last) {
        if (end - at < 3)
            return cutShort(node);
        const auto header = quint32(littleEndianAt(at, 3));
        at += 3;
        last = header & 0x01;
        const quint32 blockSize = header >> 3;
        qint64 stored = blockSize;
        switch (ZstdBlockType((header >> 1) & 0x03)) {
        case RawBlock:
            bound += blockSize;
            break;
        case RleBlock:
            bound += blockSize;
            stored = 1;
            break;
        case CompressedBlock:
            bound += compressedBlockBound;
            break;
        case ReservedBlock:
            return notZstd(node);
        }
        if (end - at < stored)
            return cutShort(node);
        at += stored;
    }
    if ((descriptor & ZstdChecksum) && end - at < 4)
        return cutShort(node);
    // Without a content size Qt has nothing to allocate ahead, and unpacking fails.
    if (contentSizeLength > 0 && contentSize > bound)
        return claimDamage(node, contentSize);
    return QString();
}

} // namespace

QString resourceFileDamage(const uchar *data, qint64 size)
{
    if (!data || size < 0)
        return QStringLiteral("no resource file header");
    return ResourceFileWalk(data, size).damage();
}

QString readResourceFile(const QString &fileName, QByteArray &bytes)
{
    QFile file(fileName);
    bytes.clear();
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return file.errorString();
    }
    return resourceFileDamage(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}
