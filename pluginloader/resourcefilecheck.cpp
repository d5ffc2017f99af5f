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
constexpr quint16 DirectoryFlag = 0x02;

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
    qint64 nodeAt(qint64 node) const { return m_tree + node * m_nodeSize; }

    QString folderDamage(qint64 node, QVector<qint64> &folders, std::vector<bool> &visited) const;
    QString fileDamage(qint64 node) const;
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
    return QString();
}

} // namespace

QString resourceFileDamage(const uchar *data, qint64 size)
{
    if (!data || size < 0)
        return QStringLiteral("no resource file header");
    return ResourceFileWalk(data, size).damage();
}

QString resourceFileDamage(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const qint64 size = file.size();
    // Mapped where the file system allows it: only the tree, the names and the data
    // lengths are read, not the data itself.
    if (const uchar *mapped = size > 0 ? file.map(0, size) : nullptr)
        return resourceFileDamage(mapped, size);
    const QByteArray bytes = file.readAll();
    return resourceFileDamage(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}
