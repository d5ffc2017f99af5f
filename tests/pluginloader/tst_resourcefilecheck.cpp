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
        void *area = ::mmap(nullptr, m_length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED)
            qFatal("no memory for a guarded copy");
        m_area = static_cast<uchar *>(area);
        ::mprotect(m_area + m_page, m_length - 2 * m_page, PROT_READ | PROT_WRITE);
        m_data = m_area + m_length - m_page - bytes.size();
        std::memcpy(m_data, bytes.constData(), size_t(bytes.size()));
        m_size = bytes.size();
    }
    ~GuardedCopy() { ::munmap(m_area, m_length); }
    GuardedCopy(const GuardedCopy &) = delete;
    GuardedCopy &operator=(const GuardedCopy &) = delete;

    const uchar *data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    const qint64 m_page;
    const qint64 m_length;
    uchar *m_area = nullptr;
    uchar *m_data = nullptr;
    qint64 m_size = 0;
};

QString damageOf(const QByteArray &bytes)
{
    const GuardedCopy copy(bytes);
    return resourceFileDamage(copy.data(), copy.size());
}

// Registers a file that passed the check and reaches every node of it the way a tab's
// page would: each folder listed, each file's stored bytes read. Returns the paths.
QStringList walkRegistered(const GuardedCopy &copy)
{
    const QString root = QStringLiteral("/walked");
    if (!QResource::registerResource(copy.data(), root))
        return {QStringLiteral("not registered")};
    QStringList paths;
    {
        QDirIterator entries(QStringLiteral(":/walked"), QDir::AllEntries | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            paths.append(path);
            const QResource resource(path);
            const uchar *bytes = resource.data();
            volatile quint8 sum = 0;
            for (qint64 i = 0; bytes && i < resource.size(); ++i)
                sum = sum + bytes[i];
        }
    }
    QResource::unregisterResource(copy.data(), root);
    paths.sort();
    return paths;
}

qint64 nodeWord(const QByteArray &rcc, qint64 node, qint64 field)
{
    return qFromBigEndian<qint32>(reinterpret_cast<const uchar *>(rcc.constData())
                                  + RccDamage::fieldAt(rcc, node, field));
}

void setNodeWord(QByteArray &rcc, qint64 node, qint64 field, qint32 value)
{
    RccDamage::setWord(rcc, RccDamage::fieldAt(rcc, node, field), value);
}

// The child of `folder` that is itself a folder (the sample has one at each level).
qint64 subfolder(const QByteArray &rcc, qint64 folder)
{
    const qint64 first = nodeWord(rcc, folder, RccDamage::FirstChildField);
    for (qint64 child = first; child < first + nodeWord(rcc, folder, RccDamage::ChildCountField); ++child) {
        if (RccDamage::isFolder(rcc, child))
            return child;
    }
    return -1;
}

// Every offset but those of the files' own bytes, whose change nothing can notice.
QVector<int> structuralOffsets(const QByteArray &rcc)
{
    QVector<bool> content(rcc.size(), false);
    const qint64 payloads = qFromBigEndian<qint32>(rcc.constData() + 12);
    for (qint64 node = 1; node < RccDamage::layoutOf(rcc).nodeCount; ++node) {
        if (RccDamage::isFolder(rcc, node))
            continue;
        const qint64 payload = payloads + nodeWord(rcc, node, RccDamage::DataField);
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
    for (qint64 node = 1; node < RccDamage::layoutOf(rcc).nodeCount; ++node) {
        if (!RccDamage::isFolder(rcc, node))
            return node;
    }
    return -1;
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
    void fileOnDisk();
};

void tst_ResourceFileCheck::soundFilePasses_data()
{
    QTest::addColumn<QString>("variant");
    for (const char *variant : {"v1", "v2", "v3", "zlib", "zstd"})
        QTest::newRow(variant) << QString::fromLatin1(variant);
}

void tst_ResourceFileCheck::soundFilePasses()
{
    QFETCH(QString, variant);
    const QByteArray rcc = sample(variant);
    QVERIFY(!rcc.isEmpty());
    const GuardedCopy copy(rcc);
    QCOMPARE(resourceFileDamage(copy.data(), copy.size()), QString());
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
    QVERIFY(file > 0 && subfolder(v3, 1) > 0);

    QTest::newRow("empty") << QByteArray() << "no resource file header";
    QTest::newRow("not a resource file") << QByteArray("This is not a Qt resource file.\n")
                                         << "no resource file header";
    QTest::newRow("header cut short") << v3.left(22) << "header cut short";
    QByteArray rcc = v3;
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
    const qint64 name = RccDamage::layoutOf(v3).names + nodeWord(v3, 1, RccDamage::NameField);
    rcc[int(name)] = char(0xff);
    rcc[int(name) + 1] = char(0xff);
    QTest::newRow("name length past the end") << rcc << "name of node 1 outside the file";
    rcc = v3;
    rcc[int(name)] = 0;
    rcc[int(name) + 1] = 0;
    QTest::newRow("empty name") << rcc << "name of node 1 is not a file name";
    rcc = v3;
    rcc.replace(int(name) + 6, 4, QByteArray("\0.\0.", 4));
    rcc[int(name) + 1] = 2;
    QTest::newRow("name \"..\"") << rcc << "name of node 1 is not a file name";
    rcc = v3;
    rcc.replace(int(name) + 6, 2, QByteArray("\0/", 2));
    QTest::newRow("name with a slash") << rcc << "name of node 1 is not a file name";

    rcc = v3;
    setNodeWord(rcc, 0, RccDamage::FirstChildField, qint32(nodeCount));
    QTest::newRow("first child past the tree") << rcc << "children of node 0 outside the tree";
    rcc = v3;
    setNodeWord(rcc, 0, RccDamage::ChildCountField, -1);
    QTest::newRow("negative child count") << rcc << "children of node 0 outside the tree";
    rcc = v3;
    setNodeWord(rcc, 1, RccDamage::FirstChildField, 0);
    QTest::newRow("child is the root") << rcc << "children of node 1 outside the tree";
    rcc = v3;
    const qint64 folder = subfolder(v3, 1);
    setNodeWord(rcc, folder, RccDamage::FirstChildField, 1);
    QTest::newRow("child is an ancestor") << rcc << "node 1 reached twice";
    rcc = v3;
    setNodeWord(rcc, 1, RccDamage::FirstChildField, 1);
    setNodeWord(rcc, 1, RccDamage::ChildCountField, 1);
    QTest::newRow("folder is its own child") << rcc << "node 1 reached twice";
    rcc = v3;
    rcc[int(RccDamage::fieldAt(v3, 0, RccDamage::FlagsField)) + 1] = 0;
    QTest::newRow("root is a file") << rcc << "root is not a folder";
}

void tst_ResourceFileCheck::damageIsNamed()
{
    QFETCH(QByteArray, rcc);
    QFETCH(QString, damage);
    QCOMPARE(damageOf(rcc), damage);
}

void tst_ResourceFileCheck::everyCutIsCaught_data()
{
    soundFilePasses_data();
}

// The tree comes last, and every node of it is reached: no cut leaves a sound file.
void tst_ResourceFileCheck::everyCutIsCaught()
{
    QFETCH(QString, variant);
    const QByteArray rcc = sample(variant);
    QVERIFY(!rcc.isEmpty());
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
    for (const int offset : structuralOffsets(rcc)) {
        const char original = rcc.at(offset);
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
            walkRegistered(copy);
        }
    }
    // Both kinds happen: a changed hash or time is harmless, a changed offset is not.
    QVERIFY(caught > 0);
    QVERIFY(passed > 0);
}

void tst_ResourceFileCheck::fileOnDisk()
{
    QCOMPARE(resourceFileDamage(QStringLiteral(SAMPLE_RCC_DIR "/v3.rcc")), QString());

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile damaged(folder.filePath(QStringLiteral("damaged.rcc")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(RccDamage::treeOverwritten(sample(QStringLiteral("v3"))));
    damaged.close();
    QCOMPARE(resourceFileDamage(damaged.fileName()), QStringLiteral("children of node 0 outside the tree"));

    QFile empty(folder.filePath(QStringLiteral("empty.rcc")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QCOMPARE(resourceFileDamage(empty.fileName()), QStringLiteral("no resource file header"));
    QVERIFY(!resourceFileDamage(folder.filePath(QStringLiteral("missing.rcc"))).isEmpty());
}

QTEST_GUILESS_MAIN(tst_ResourceFileCheck)
#include "tst_resourcefilecheck.moc"
