/*
 * Tests loadGstreamer and UdpVideoController against the GStreamer installed on the machine,
 * together with two fixture libraries in folders below the executable. The cases share the loader
 * singleton and the four global records, so they must run in declared order: the fixtures fail to
 * load before loadGstreamer and load after it, and a second controller must add no entries.
 */
#include "dllloader.h"
#include "gstreamerruntime.h"
#include "standarderrorcapture.h"
#include "udpvideocontroller.h"

#include <QtTest>

#include <algorithm>

namespace {

// Libraries that no standard search path finds; they load only once the folders below the
// executable are searched.
const QStringList belowExecutable = {QStringLiteral("libudpvideobinfixture"),
                                     QStringLiteral("libudpvideopluginfixture")};

// Order matches the rows of hasGstreamerNeedsAllFourRecords_data, 0 to 3.
QVector<DllFunction *> records()
{
    return {&gstInitFn, &gstParseLaunchFn, &gstElementSetStateFn, &gstObjectUnrefFn};
}

bool allResolved()
{
    const QVector<DllFunction *> all = records();
    return std::all_of(all.begin(), all.end(), [](const DllFunction *r) { return r->isResolved(); });
}

// gstreamerRuntimeDlls may name a library more than once; deduplicated and sorted it can be
// compared with the sorted table keys.
QStringList distinctRuntimeNames()
{
    QStringList names;
    for (const char *name : gstreamerRuntimeDlls)
        names.append(QString::fromLatin1(name));
    names.removeDuplicates();
    names.sort();
    return names;
}

} // namespace

// Runs against the machine's GStreamer; the cases build on each other in order.
class tst_GstreamerRuntime : public QObject
{
    Q_OBJECT

private slots:
    void startsUnresolvedAndWithoutTheFolders();
    void loadsTheMachinesGstreamer();
    void addsTheFoldersBelowTheExecutable();
    void secondRunKeepsOneEntryPerName();
    void hasGstreamerNeedsAllFourRecords_data();
    void hasGstreamerNeedsAllFourRecords();
};

void tst_GstreamerRuntime::startsUnresolvedAndWithoutTheFolders()
{
    QVERIFY(!gstInitFn.isResolved() && !gstParseLaunchFn.isResolved() && !gstElementSetStateFn.isResolved()
            && !gstObjectUnrefFn.isResolved());

    // The fixtures below the executable are on no standard search path.
    StandardErrorCapture errors;
    for (const QString &name : belowExecutable)
        DllLoader::instance().load(name);
    // One failure line per fixture.
    QCOMPARE(errors.lines().size(), belowExecutable.size());
}

void tst_GstreamerRuntime::loadsTheMachinesGstreamer()
{
    StandardErrorCapture errors;
    loadGstreamer();
    // No line on std::cerr means no load reported a failure.
    QCOMPARE(errors.lines(), QStringList());

    QVERIFY(loadedLibraries());
    QStringList keys = loadedLibraries()->keys();
    keys.sort();
    QCOMPARE(keys, distinctRuntimeNames());
    QCOMPARE(keys.size(), 25);
    QVERIFY(allResolved());
}

void tst_GstreamerRuntime::addsTheFoldersBelowTheExecutable()
{
    StandardErrorCapture errors;
    // The same loads that failed in the first case now succeed without output, so loadGstreamer
    // has added the folders.
    for (const QString &name : belowExecutable)
        DllLoader::instance().load(name);
    QCOMPARE(errors.lines(), QStringList());
    for (const QString &name : belowExecutable)
        QVERIFY2(loadedLibraries()->contains(name), qPrintable(name));
}

void tst_GstreamerRuntime::secondRunKeepsOneEntryPerName()
{
    // Clearing the addresses makes constructing the controller resolve them again; the unchanged
    // table size shows that the second run reuses each entry.
    for (DllFunction *record : records())
        record->function = nullptr;
    const int before = loadedLibraries()->size();

    StandardErrorCapture errors;
    UdpVideoController controller;
    QCOMPARE(errors.lines(), QStringList());
    QCOMPARE(loadedLibraries()->size(), before);
    QVERIFY(allResolved());
    QVERIFY(controller.hasGstreamer());
}

void tst_GstreamerRuntime::hasGstreamerNeedsAllFourRecords_data()
{
    QTest::addColumn<int>("missing");
    QTest::newRow("gst_init") << 0;
    QTest::newRow("gst_parse_launch") << 1;
    QTest::newRow("gst_element_set_state") << 2;
    QTest::newRow("gst_object_unref") << 3;
}

void tst_GstreamerRuntime::hasGstreamerNeedsAllFourRecords()
{
    QFETCH(int, missing);
    UdpVideoController controller;
    DllFunction &record = *records().at(missing);
    // Kept so the record is restored before QVERIFY, which returns on failure and would otherwise
    // leave it cleared for later rows.
    const platform::ProcAddress address = record.function;
    record.function = nullptr;
    const bool has = controller.hasGstreamer();
    record.function = address;
    QVERIFY(!has);
    // Passes only if hasGstreamer looks at the records on each call rather than once at
    // construction.
    QVERIFY(controller.hasGstreamer());
}

QTEST_GUILESS_MAIN(tst_GstreamerRuntime)
#include "tst_gstreamerruntime.moc"
