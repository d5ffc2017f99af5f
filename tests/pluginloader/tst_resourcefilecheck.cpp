/*
 * Checks resourceFileDamage and readResourceFile against sample .rcc files and against copies
 * damaged in one field, in one byte, or by being cut short, and compares the damage text each
 * returns. Every buffer is checked from a GuardedCopy, so a read past its end faults instead of
 * going unseen. A file that passes is also registered with QResource and walked, which shows that
 * Qt itself reads every node without leaving the buffer. The RccDamage helpers find header words,
 * nodes and entries, and the local helpers use them to rewrite a node word, a zlib size claim or a
 * whole zstd frame.
 */
#include "rccdamage.h"
#include "resourcefilecheck.h"

#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// Reads SAMPLE_RCC_DIR/<variant>.rcc whole; a file that cannot be opened gives an empty array,
// which each test rejects with QVERIFY.
QByteArray sample(const QString &variant)
{
    QFile file(QStringLiteral(SAMPLE_RCC_DIR "/") + variant + QStringLiteral(".rcc"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes between two inaccessible pages, ending right at the second: Qt's resource
// code is not instrumented by the sanitizer, but a read past either end still faults.
class GuardedCopy
{
public:
    explicit GuardedCopy(const QByteArray &bytes)
        : m_page(::sysconf(_SC_PAGESIZE))
        , m_length(((bytes.size() + m_page - 1) / m_page + 2) * m_page)
    {
        // Everything starts inaccessible; the next step opens only the pages between the two
        // guards.
        void *area = ::mmap(nullptr, m_length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED)
            qFatal("no memory for a guarded copy");
        m_area = static_cast<uchar *>(area);
        ::mprotect(m_area + m_page, m_length - 2 * m_page, PROT_READ | PROT_WRITE);
        // Puts the bytes flush against the trailing guard, so a read one byte past the end faults;
        // in the example the data starts at 16384 - 4096 - 5000 = 7288 and ends at 12287. With no
        // bytes, m_data points at the start of the trailing guard.
        m_data = m_area + m_length - m_page - bytes.size();
        std::memcpy(m_data, bytes.constData(), size_t(bytes.size()));
        m_size = bytes.size();
    }
    // Unmaps every page, guards included; copying is deleted so two objects never unmap the same
    // area.
    ~GuardedCopy() { ::munmap(m_area, m_length); }
    GuardedCopy(const GuardedCopy &) = delete;
    GuardedCopy &operator=(const GuardedCopy &) = delete;

    const uchar *data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    // Declared before m_length, whose initializer reads it.
    const qint64 m_page;
    const qint64 m_length;
    uchar *m_area = nullptr;
    uchar *m_data = nullptr;
    qint64 m_size = 0;
};

QString damageOf(const QByteArray &bytes)
{
    // The copy lives until the check returns and is unmapped right after.
    const GuardedCopy copy(bytes);
    return resourceFileDamage(copy.data(), copy.size());
}

// Registers a file that passed the check and reaches every node of it the way a tab's
// page would: each folder listed, each file's stored bytes read. Returns the paths.
QStringList walkRegistered(const GuardedCopy &copy)
{
    const QString root = QStringLiteral("/walked");
    // registerResource reads the tree from the copy's memory in place, so the copy must outlive
    // the registration; a failure returns a single marker entry that no expected list contains.
    if (!QResource::registerResource(copy.data(), root))
        return {QStringLiteral("not registered")};
    QStringList paths;
    {
        // The inner braces end the iterator before the resource is unregistered.
        QDirIterator entries(QStringLiteral(":/walked"), QDir::AllEntries | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            paths.append(path);
            const QResource resource(path);
            // data() gives the stored bytes, compressed ones as they are stored; the loop skips a
            // null pointer.
            const uchar *bytes = resource.data();
            // Volatile, so no byte read is optimised away and a read beyond the copy really
            // reaches a guard page.
            volatile quint8 sum = 0;
            for (qint64 i = 0; bytes && i < resource.size(); ++i)
                sum = sum + bytes[i];
        }
    }
    QResource::unregisterResource(copy.data(), root);
    // Sorted so the result can be compared with a fixed list.
    paths.sort();
    return paths;
}

qint64 nodeWord(const QByteArray &rcc, qint64 node, qint64 field)
{
    // The field's 32-bit big-endian word read as signed, so a stored -1 comes back as -1.
    return qFromBigEndian<qint32>(reinterpret_cast<const uchar *>(rcc.constData())
                                  + RccDamage::fieldAt(rcc, node, field));
}

void setNodeWord(QByteArray &rcc, qint64 node, qint64 field, qint32 value)
{
    // Overwrites the word at the field's offset; rcc keeps its size.
    RccDamage::setWord(rcc, RccDamage::fieldAt(rcc, node, field), value);
}

// The child of `folder` that is itself a folder (the sample has one at each level).
qint64 subfolder(const QByteArray &rcc, qint64 folder)
{
    const qint64 first = nodeWord(rcc, folder, RccDamage::FirstChildField);
    // Scans the children from first to first + count - 1 in node order and returns the first
    // folder, or -1 if there is none.
    for (qint64 child = first; child < first + nodeWord(rcc, folder, RccDamage::ChildCountField); ++child) {
        if (RccDamage::isFolder(rcc, child))
            return child;
    }
    return -1;
}

// Every offset but those of the files' own bytes, whose change nothing can notice.
QVector<int> structuralOffsets(const QByteArray &rcc)
{
    // One flag per byte of the file, set for the bytes that the files store.
    QVector<bool> content(rcc.size(), false);
    // The header word at offset 12 is where file data starts; each file's data field is relative
    // to it.
    const qint64 payloads = qFromBigEndian<qint32>(rcc.constData() + 12);
    for (qint64 node = 1; node < RccDamage::layoutOf(rcc).nodeCount; ++node) {
        if (RccDamage::isFolder(rcc, node))
            continue;
        const qint64 payload = payloads + nodeWord(rcc, node, RccDamage::DataField);
        // Each entry starts with its 32-bit big-endian length, and only the bytes after that word
        // are marked, so the length word stays structural: an entry at 100 with length 10 marks
        // 104 to 113.
        const qint64 length = qFromBigEndian<quint32>(rcc.constData() + payload);
        for (qint64 offset = payload + 4; offset < payload + 4 + length; ++offset)
            content[int(offset)] = true;
    }
    QVector<int> offsets;
    for (int offset = 0; offset < rcc.size(); ++offset) {
        if (!content.at(offset))
            offsets.append(offset);
    }
    return offsets;
}

qint64 firstFile(const QByteArray &rcc)
{
    // Node 0 is the root, so the search starts at 1 and returns the lowest-numbered node that is
    // not a folder, or -1.
    for (qint64 node = 1; node < RccDamage::layoutOf(rcc).nodeCount; ++node) {
        if (!RccDamage::isFolder(rcc, node))
            return node;
    }
    return -1;
}

QString claimDamage(qint64 node, quint64 claim)
{
    // The exact text expected when a compressed entry claims an unpacked size too large for its
    // data.
    return QStringLiteral("node %1 claims %2 bytes, more than its data can hold").arg(node).arg(claim);
}

// The first file's zlib entry with its size claim replaced.
QByteArray withZlibClaim(QByteArray rcc, quint32 claim)
{
    // The claim is the word right after the entry's length word; rcc is taken by value, so the
    // caller's sample is unchanged.
    RccDamage::setWord(rcc, RccDamage::entryAt(rcc, firstFile(rcc)) + 4, qint32(claim));
    return rcc;
}

// The most a zlib entry of this length can unpack to.
quint32 zlibBound(const QByteArray &rcc)
{
    // deflate unpacks at most 1032 bytes per stream byte, and the stream is the entry minus its
    // 4-byte claim: an entry of 104 bytes gives 1032 * 100 = 103200.
    return quint32(1032 * (RccDamage::entryLength(rcc, firstFile(rcc)) - 4));
}

QByteArray littleEndian(quint64 value, int length)
{
    QByteArray bytes;
    // Least significant byte first, truncated to length bytes: 0x0102 in 3 bytes is 02 01 00.
    for (int byte = 0; byte < length; ++byte)
        bytes.append(char(value >> (8 * byte)));
    return bytes;
}

enum ZstdBlock { Raw = 0, Rle = 1, Compressed = 2, Reserved = 3 };
enum BlockPosition { Inner, Last };

QByteArray zstdHeader(quint8 descriptor, const QByteArray &fields = QByteArray())
{
    // The four magic bytes of a zstd frame, then the frame header descriptor and the fields it
    // announces, such as a window byte and a content size.
    return QByteArray("\x28\xb5\x2f\xfd", 4) + char(descriptor) + fields;
}

QByteArray zstdBlock(ZstdBlock type, quint32 size, BlockPosition position)
{
    // A zstd block header: bit 0 marks the last block, bits 1 and 2 hold the type, the rest the
    // size. A last compressed block of 100 bytes is 100 << 3 | 2 << 1 | 1 = 805, written 25 03 00.
    return littleEndian(size << 3 | quint32(type) << 1 | (position == Last ? 1u : 0u), 3);
}

// The first file's zstd entry overwritten from its start with `frame`: the entry keeps
// its length and the tree stays as rcc wrote it.
QByteArray withZstdFrame(QByteArray rcc, const QByteArray &frame)
{
    // Adding 4 skips the entry's length word, so the frame starts where the zstd data starts;
    // entry bytes past the frame keep their old values.
    const qint64 entry = RccDamage::entryAt(rcc, firstFile(rcc)) + 4;
    Q_ASSERT(frame.size() <= RccDamage::entryLength(rcc, firstFile(rcc)));
    rcc.replace(int(entry), frame.size(), frame);
    return rcc;
}

} // namespace

class tst_ResourceFileCheck : public QObject
{
    Q_OBJECT

private slots:
    void soundFilePasses_data();
    void soundFilePasses();
    void damageIsNamed_data();
    void damageIsNamed();
    void everyCutIsCaught_data();
    void everyCutIsCaught();
    void changedByteIsCaughtOrHarmless_data();
    void changedByteIsCaughtOrHarmless();
    void sizeClaimIsBounded_data();
    void sizeClaimIsBounded();
    void highlyCompressedFilePasses_data();
    void highlyCompressedFilePasses();
    void fileOnDisk();
};

void tst_ResourceFileCheck::soundFilePasses_data()
{
    QTest::addColumn<QString>("variant");
    // The same seven variants also feed the cut and changed-byte tests.
    for (const char *variant : {"v1", "v2", "v3", "zlib-v1", "zlib-v2", "zlib", "zstd"})
        QTest::newRow(variant) << QString::fromLatin1(variant);
}

void tst_ResourceFileCheck::soundFilePasses()
{
    QFETCH(QString, variant);
    const QByteArray rcc = sample(variant);
    QVERIFY(!rcc.isEmpty());
    const GuardedCopy copy(rcc);
    QCOMPARE(resourceFileDamage(copy.data(), copy.size()), QString());
    // Every variant holds the same tree, so each sorted walk gives the same eight paths.
    QCOMPARE(walkRegistered(copy), (QStringList{
        QStringLiteral(":/walked/sample"),
        QStringLiteral(":/walked/sample/folder"),
        QStringLiteral(":/walked/sample/folder/deeper"),
        QStringLiteral(":/walked/sample/folder/deeper/leaf.txt"),
        QStringLiteral(":/walked/sample/folder/empty.txt"),
        QStringLiteral(":/walked/sample/folder/inner.txt"),
        QStringLiteral(":/walked/sample/folder/other.txt"),
        QStringLiteral(":/walked/sample/top.txt"),
    }));
}

void tst_ResourceFileCheck::damageIsNamed_data()
{
    QTest::addColumn<QByteArray>("rcc");
    QTest::addColumn<QString>("damage");

    const QByteArray v3 = sample(QStringLiteral("v3"));
    const qint64 nodeCount = RccDamage::layoutOf(v3).nodeCount;
    const qint64 file = firstFile(v3);
    const QString fileNode = QString::number(file);
    // The rows below need a file node and a folder under node 1; a failure here stops the test
    // before any row runs.
    QVERIFY(file > 0 && subfolder(v3, 1) > 0);

    QTest::newRow("empty") << QByteArray() << "no resource file header";
    QTest::newRow("not a resource file") << QByteArray("This is not a Qt resource file.\n")
                                         << "no resource file header";
    // 22 bytes end inside the v3 header.
    QTest::newRow("header cut short") << v3.left(22) << "header cut short";
    QByteArray rcc = v3;
    // Header words: format version at 4, tree at 8, file data at 12, names at 16.
    RccDamage::setWord(rcc, 4, 4);
    QTest::newRow("unknown version") << rcc << "unknown format version 4";
    rcc = v3;
    RccDamage::setWord(rcc, 8, v3.size());
    QTest::newRow("tree offset past the end") << rcc << "header offset outside the file";
    rcc = v3;
    RccDamage::setWord(rcc, 16, -1);
    QTest::newRow("negative names offset") << rcc << "header offset outside the file";

    QTest::newRow("tree overwritten") << RccDamage::treeOverwritten(v3) << "children of node 0 outside the tree";
    QTest::newRow("truncated in tree") << RccDamage::truncatedInTree(v3) << "children of node 0 outside the tree";
    QTest::newRow("data past the end") << RccDamage::dataPastEnd(v3) << "data of node " + fileNode + " outside the file";
    const QByteArray v1 = sample(QStringLiteral("v1"));
    QTest::newRow("data past the end, format 1") << RccDamage::dataPastEnd(v1)
                                                 << "data of node " + QString::number(firstFile(v1)) + " outside the file";

    rcc = v3;
    // The file's entry starts at the data offset plus its data field; setting its length word to
    // the file size makes the data reach past the end.
    const qint64 payload = qFromBigEndian<qint32>(v3.constData() + 12) + nodeWord(v3, file, RccDamage::DataField);
    RccDamage::setWord(rcc, payload, v3.size());
    QTest::newRow("data length past the end") << rcc << "data of node " + fileNode + " outside the file";
    rcc = v3;
    setNodeWord(rcc, file, RccDamage::DataField, -4);
    QTest::newRow("negative data offset") << rcc << "data of node " + fileNode + " outside the file";

    rcc = v3;
    setNodeWord(rcc, 1, RccDamage::NameField, v3.size());
    QTest::newRow("name past the end") << rcc << "name of node 1 outside the file";
    rcc = v3;
    // A name entry is a 16-bit length, a 4-byte hash, then big-endian UTF-16 characters from +6; a
    // length of 0xffff runs past the file.
    const qint64 name = RccDamage::layoutOf(v3).names + nodeWord(v3, 1, RccDamage::NameField);
    rcc[int(name)] = char(0xff);
    rcc[int(name) + 1] = char(0xff);
    QTest::newRow("name length past the end") << rcc << "name of node 1 outside the file";
    rcc = v3;
    rcc[int(name)] = 0;
    rcc[int(name) + 1] = 0;
    QTest::newRow("empty name") << rcc << "name of node 1 is not a file name";
    rcc = v3;
    // Writes ".." as the first two characters and 2 as the length's low byte, so only those two
    // count; the high byte is left as stored.
    rcc.replace(int(name) + 6, 4, QByteArray("\0.\0.", 4));
    rcc[int(name) + 1] = 2;
    QTest::newRow("name \"..\"") << rcc << "name of node 1 is not a file name";
    rcc = v3;
    // The first character becomes '/'.
    rcc.replace(int(name) + 6, 2, QByteArray("\0/", 2));
    QTest::newRow("name with a slash") << rcc << "name of node 1 is not a file name";

    rcc = v3;
    // nodeCount is one past the last node, so a first child of nodeCount lies outside the tree.
    setNodeWord(rcc, 0, RccDamage::FirstChildField, qint32(nodeCount));
    QTest::newRow("first child past the tree") << rcc << "children of node 0 outside the tree";
    rcc = v3;
    setNodeWord(rcc, 0, RccDamage::ChildCountField, -1);
    QTest::newRow("negative child count") << rcc << "children of node 0 outside the tree";
    rcc = v3;
    setNodeWord(rcc, 1, RccDamage::FirstChildField, 0);
    // A child index of 0 is the root, and the expected text reports it as outside the tree.
    QTest::newRow("child is the root") << rcc << "children of node 1 outside the tree";
    rcc = v3;
    const qint64 folder = subfolder(v3, 1);
    // Points the subfolder's children back at node 1, so a walk from the root meets node 1 a
    // second time.
    setNodeWord(rcc, folder, RccDamage::FirstChildField, 1);
    QTest::newRow("child is an ancestor") << rcc << "node 1 reached twice";
    rcc = v3;
    setNodeWord(rcc, 1, RccDamage::FirstChildField, 1);
    setNodeWord(rcc, 1, RccDamage::ChildCountField, 1);
    QTest::newRow("folder is its own child") << rcc << "node 1 reached twice";
    rcc = v3;
    // Zeroes the low byte of the root's 16-bit big-endian flags, which clears its folder flag.
    rcc[int(RccDamage::fieldAt(v3, 0, RccDamage::FlagsField)) + 1] = 0;
    QTest::newRow("root is a file") << rcc << "root is not a folder";
}

void tst_ResourceFileCheck::damageIsNamed()
{
    QFETCH(QByteArray, rcc);
    QFETCH(QString, damage);
    // The check runs on a guarded copy, so reading outside the damaged bytes faults instead of
    // passing.
    QCOMPARE(damageOf(rcc), damage);
}

void tst_ResourceFileCheck::everyCutIsCaught_data()
{
    // Same variant column and rows as soundFilePasses.
    soundFilePasses_data();
}

// The tree comes last, and every node of it is reached: no cut leaves a sound file.
void tst_ResourceFileCheck::everyCutIsCaught()
{
    QFETCH(QString, variant);
    const QByteArray rcc = sample(variant);
    QVERIFY(!rcc.isEmpty());
    // Each prefix from 0 bytes up to one byte short of the whole must be flagged; a failure prints
    // the length.
    for (int length = 0; length < rcc.size(); ++length)
        QVERIFY2(!damageOf(rcc.left(length)).isEmpty(), qPrintable(QString::number(length)));
}

void tst_ResourceFileCheck::changedByteIsCaughtOrHarmless_data()
{
    soundFilePasses_data();
}

// Whatever one changed byte does, a file that passes can be walked without a read
// outside it (the guard pages fault otherwise).
void tst_ResourceFileCheck::changedByteIsCaughtOrHarmless()
{
    QFETCH(QString, variant);
    const QByteArray rcc = sample(variant);
    QVERIFY(!rcc.isEmpty());
    int caught = 0;
    int passed = 0;
    // Changes inside the files' stored bytes are left out, since no check can notice them.
    for (const int offset : structuralOffsets(rcc)) {
        const char original = rcc.at(offset);
        // Five replacements per byte, skipping any that equal the original; two can coincide, as
        // 0xff and original ^ 0x01 do for an original of 0xfe, and then both run.
        for (const char changed : {char(0x00), char(0xff), char(0x80), char(original ^ 0x01), char(original ^ 0x40)}) {
            if (changed == original)
                continue;
            QByteArray damaged = rcc;
            damaged[offset] = changed;
            const GuardedCopy copy(damaged);
            if (!resourceFileDamage(copy.data(), copy.size()).isEmpty()) {
                ++caught;
                continue;
            }
            ++passed;
            // The paths it returns are ignored: this step fails only if the walk reads outside the
            // copy and hits a guard page.
            walkRegistered(copy);
        }
    }
    // Both kinds happen: a changed hash or time is harmless, a changed offset is not.
    QVERIFY(caught > 0);
    QVERIFY(passed > 0);
}

void tst_ResourceFileCheck::sizeClaimIsBounded_data()
{
    QTest::addColumn<QByteArray>("rcc");
    QTest::addColumn<QString>("damage");

    for (const char *variant : {"zlib-v1", "zlib-v2", "zlib"}) {
        const QByteArray rcc = sample(QString::fromLatin1(variant));
        const qint64 node = firstFile(rcc);
        // These rows need the first file to be zlib-compressed.
        QVERIFY(RccDamage::flagsOf(rcc, node) & RccDamage::ZlibFlag);
        const quint32 bound = zlibBound(rcc);
        // The bound itself passes, and one byte more is named as damage.
        QTest::addRow("%s: claim at deflate's bound", variant) << withZlibClaim(rcc, bound) << QString();
        QTest::addRow("%s: claim past deflate's bound", variant)
            << withZlibClaim(rcc, bound + 1) << claimDamage(node, bound + 1);
    }
    const QByteArray zlib = sample(QStringLiteral("zlib"));
    const qint64 zlibNode = firstFile(zlib);
    // zlibClaimsHuge writes the claim that the expected text gives.
    QTest::newRow("zlib: the claim of the damaged tab") << RccDamage::zlibClaimsHuge(zlib)
                                                       << claimDamage(zlibNode, 1768842272);
    QByteArray rcc = zlib;
    // An entry length of 3 cannot hold the 4-byte claim.
    RccDamage::setWord(rcc, RccDamage::entryAt(zlib, zlibNode), 3);
    QTest::newRow("zlib: too short for a claim") << rcc
                                                 << QStringLiteral("compressed data of node %1 cut short").arg(zlibNode);

    const QByteArray zstd = sample(QStringLiteral("zstd"));
    const qint64 node = firstFile(zstd);
    QVERIFY(RccDamage::flagsOf(zstd, node) & RccDamage::ZstdFlag);
    // The entry's length counted after its length word; each frame below is sized so that its last
    // block ends at the entry's end.
    const quint32 length = quint32(RccDamage::entryLength(zstd, node));
    const QString cutShort = QStringLiteral("compressed data of node %1 cut short").arg(node);
    const QString notZstd = QStringLiteral("compressed data of node %1 is no zstd frame").arg(node);
    // Descriptors: a single segment with a content size of 1, 2, 4 or 8 bytes; a window
    // descriptor with one of 4 bytes; a window descriptor and no content size.
    constexpr quint8 Single1 = 0x20, Single2 = 0x60, Single4 = 0xa0, Single8 = 0xe0, Windowed4 = 0x80,
                     WindowedUnknown = 0x00, Checksum = 0x04;
    const quint32 single4Rest = length - 12; // after magic, descriptor, size, block header
    const quint32 windowed4Rest = length - 13;
    // A single-segment frame with one compressed block must not claim more than this block
    // maximum, as the rows below expect.
    constexpr quint32 MaxBlock = 128 * 1024;

    QTest::newRow("zstd: single segment, claim at the block maximum")
        << withZstdFrame(zstd, zstdHeader(Single4, littleEndian(MaxBlock, 4)) + zstdBlock(Compressed, single4Rest, Last))
        << QString();
    QTest::newRow("zstd: single segment, claim past the block maximum")
        << withZstdFrame(zstd, zstdHeader(Single4, littleEndian(MaxBlock + 1, 4)) + zstdBlock(Compressed, single4Rest, Last))
        << claimDamage(node, MaxBlock + 1);
    // 4 + 1 + 8 + 3 = 16 bytes come before the block; a claim of 2^32 is far past any single
    // block.
    QTest::newRow("zstd: single segment, 8-byte claim")
        << withZstdFrame(zstd, zstdHeader(Single8, littleEndian(Q_UINT64_C(1) << 32, 8))
                                   + zstdBlock(Compressed, length - 16, Last))
        << claimDamage(node, Q_UINT64_C(1) << 32);
    // zstd adds 256 to a 2-byte content size, so a stored 0 claims 256, more than this sample's
    // raw block of length - 10 bytes holds.
    QTest::newRow("zstd: two-byte claim counts from 256")
        << withZstdFrame(zstd, zstdHeader(Single2, littleEndian(0, 2)) + zstdBlock(Raw, length - 10, Last))
        << claimDamage(node, 256);
    QTest::newRow("zstd: the claim of the damaged tab") << RccDamage::zstdClaims2Gb(zstd)
                                                       << claimDamage(node, 0x7fffffff);

    // A window of 1 KiB and an eighth, then one past a block's maximum.
    QTest::newRow("zstd: window descriptor, claim at the window")
        << withZstdFrame(zstd, zstdHeader(Windowed4, char(0x01) + littleEndian(1152, 4))
                                   + zstdBlock(Compressed, windowed4Rest, Last))
        << QString();
    // Window byte 0x01 is exponent 0 and mantissa 1, giving 1024 + 1024 / 8 = 1152, so 1153
    // exceeds the window.
    QTest::newRow("zstd: window descriptor, claim past the window")
        << withZstdFrame(zstd, zstdHeader(Windowed4, char(0x01) + littleEndian(1153, 4))
                                   + zstdBlock(Compressed, windowed4Rest, Last))
        << claimDamage(node, 1153);
    // Window byte 0x40 is exponent 8, giving 1 << 18 = 256 KiB; that is past the block maximum, so
    // the block limit decides.
    QTest::newRow("zstd: window past the block maximum, claim at the block maximum")
        << withZstdFrame(zstd, zstdHeader(Windowed4, char(0x40) + littleEndian(MaxBlock, 4))
                                   + zstdBlock(Compressed, windowed4Rest, Last))
        << QString();
    QTest::newRow("zstd: window past the block maximum, claim past the block maximum")
        << withZstdFrame(zstd, zstdHeader(Windowed4, char(0x40) + littleEndian(MaxBlock + 1, 4))
                                   + zstdBlock(Compressed, windowed4Rest, Last))
        << claimDamage(node, MaxBlock + 1);
    // Descriptor 0 has no content size and takes a window byte of 0; without a claim there is
    // nothing to bound. 4 + 1 + 1 + 3 = 9 bytes come before the block.
    QTest::newRow("zstd: no claim")
        << withZstdFrame(zstd, zstdHeader(WindowedUnknown, QByteArray(1, char(0x00)))
                                   + zstdBlock(Compressed, length - 9, Last))
        << QString();

    // A raw block unpacks to exactly its stored size, so a claim of single4Rest passes and one
    // more fails.
    QTest::newRow("zstd: raw block, claim of its size")
        << withZstdFrame(zstd, zstdHeader(Single4, littleEndian(single4Rest, 4)) + zstdBlock(Raw, single4Rest, Last))
        << QString();
    QTest::newRow("zstd: raw block, claim past its size")
        << withZstdFrame(zstd, zstdHeader(Single4, littleEndian(single4Rest + 1, 4)) + zstdBlock(Raw, single4Rest, Last))
        << claimDamage(node, single4Rest + 1);
    // One byte stored for a million, then a raw block with the rest.
    const QByteArray rle = zstdBlock(Rle, 1000000, Inner) + 'x' + zstdBlock(Raw, length - 16, Last);
    // 9 header bytes, 3 + 1 for the RLE block and 3 for the raw block make 16, so the frame
    // unpacks to 1000000 + length - 16 bytes.
    QTest::newRow("zstd: RLE block, claim of its size")
        << withZstdFrame(zstd, zstdHeader(Single4, littleEndian(1000000 + length - 16, 4)) + rle) << QString();
    QTest::newRow("zstd: RLE block, claim past its size")
        << withZstdFrame(zstd, zstdHeader(Single4, littleEndian(1000000 + length - 15, 4)) + rle)
        << claimDamage(node, 1000000 + length - 15);

    // One byte more than the entry holds.
    QTest::newRow("zstd: block past the end")
        << withZstdFrame(zstd, zstdHeader(Single4, littleEndian(100, 4)) + zstdBlock(Raw, single4Rest + 1, Last))
        << cutShort;
    // The only block is not marked last, so the frame would go on past the entry.
    QTest::newRow("zstd: no last block")
        << withZstdFrame(zstd, zstdHeader(Single4, littleEndian(100, 4)) + zstdBlock(Raw, single4Rest, Inner))
        << cutShort;
    // The checksum flag asks for 4 bytes after the last block, but the block already fills the
    // entry.
    QTest::newRow("zstd: no room for the checksum")
        << withZstdFrame(zstd, zstdHeader(Single4 | Checksum, littleEndian(100, 4)) + zstdBlock(Raw, single4Rest, Last))
        << cutShort;
    rcc = withZstdFrame(zstd, zstdHeader(Single4, littleEndian(100, 4)));
    // Only 9 frame bytes are written, and a length word of 8 ends the entry inside the content
    // size.
    RccDamage::setWord(rcc, RccDamage::entryAt(zstd, node), 8);
    QTest::newRow("zstd: header cut short") << rcc << cutShort;
    rcc = zstd;
    // 4 bytes hold the magic and no descriptor.
    RccDamage::setWord(rcc, RccDamage::entryAt(zstd, node), 4);
    QTest::newRow("zstd: no descriptor") << rcc << cutShort;

    QTest::newRow("zstd: no magic") << withZstdFrame(zstd, QByteArray(4, 'Z')) << notZstd;
    // Block type 3 is reserved; the 1-byte content size gives 4 + 1 + 1 + 3 = 9 bytes before the
    // block.
    QTest::newRow("zstd: reserved block type")
        << withZstdFrame(zstd, zstdHeader(Single1, littleEndian(100, 1)) + zstdBlock(Reserved, length - 9, Last))
        << notZstd;
}

void tst_ResourceFileCheck::sizeClaimIsBounded()
{
    QFETCH(QByteArray, rcc);
    QFETCH(QString, damage);
    QCOMPARE(damageOf(rcc), damage);
}

void tst_ResourceFileCheck::highlyCompressedFilePasses_data()
{
    QTest::addColumn<QString>("variant");
    for (const char *variant : {"large-v1", "large-v2", "large-zlib", "large-zstd"})
        QTest::newRow(variant) << QString::fromLatin1(variant);
}

// Megabytes of one byte, as rcc packs them: zlib close to deflate's bound, zstd in RLE
// blocks under a window descriptor. Qt unpacks every byte that they claim.
void tst_ResourceFileCheck::highlyCompressedFilePasses()
{
    QFETCH(QString, variant);
    const QByteArray rcc = sample(variant);
    QVERIFY(!rcc.isEmpty());
    const qint64 node = firstFile(rcc);
    if (RccDamage::flagsOf(rcc, node) & RccDamage::ZlibFlag) {
        const qint64 stream = RccDamage::entryLength(rcc, node) - 4;
        // A zlib sample must unpack to over 1000 times its stream length, close to deflate's 1032;
        // the failure message gives the stream length.
        QVERIFY2(LARGE_SAMPLE_SIZE > 1000 * stream, qPrintable(QString::number(stream)));
    } else {
        QVERIFY(RccDamage::flagsOf(rcc, node) & RccDamage::ZstdFlag);
    }

    const GuardedCopy copy(rcc);
    QCOMPARE(resourceFileDamage(copy.data(), copy.size()), QString());
    // Registered straight from the guarded copy, so unpacking reads only the copy's pages.
    QVERIFY(QResource::registerResource(copy.data(), QStringLiteral("/unpacked")));
    QByteArray unpacked;
    {
        // The braces close the file before the resource is unregistered.
        QFile file(QStringLiteral(":/unpacked/large/ones.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        unpacked = file.readAll();
    }
    QVERIFY(QResource::unregisterResource(copy.data(), QStringLiteral("/unpacked")));
    QCOMPARE(unpacked.size(), LARGE_SAMPLE_SIZE);
    QCOMPARE(unpacked.count('a'), LARGE_SAMPLE_SIZE);
}

void tst_ResourceFileCheck::fileOnDisk()
{
    QByteArray bytes;
    // A sound file gives an empty text and its bytes exactly as on disk.
    QCOMPARE(readResourceFile(QStringLiteral(SAMPLE_RCC_DIR "/v3.rcc"), bytes), QString());
    QCOMPARE(bytes, sample(QStringLiteral("v3")));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile damaged(folder.filePath(QStringLiteral("damaged.rcc")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(RccDamage::treeOverwritten(sample(QStringLiteral("v3"))));
    damaged.close();
    QCOMPARE(readResourceFile(damaged.fileName(), bytes), QStringLiteral("children of node 0 outside the tree"));

    QFile empty(folder.filePath(QStringLiteral("empty.rcc")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QCOMPARE(readResourceFile(empty.fileName(), bytes), QStringLiteral("no resource file header"));
    // A missing file gives some error text, and bytes ends empty.
    QVERIFY(!readResourceFile(folder.filePath(QStringLiteral("missing.rcc")), bytes).isEmpty());
    QVERIFY(bytes.isEmpty());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_ResourceFileCheck)
#include "tst_resourcefilecheck.moc"
