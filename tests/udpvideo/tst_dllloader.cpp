/*
 * Tests DllLoader against a small fixture library. A failed load writes one line to std::cerr,
 * loadedLibraries() stays null until a resolve creates the table, addDirectory lets load find the
 * fixture, and resolve fills or clears a DllFunction record. All cases share the singleton, so
 * each relies on the state the one before left.
 */
#include "dllloader.h"
#include "standarderrorcapture.h"

#include <QtTest>

namespace {

// Loads take the bare name, and the table is keyed by it, while the failure line shows it with
// .so.
const QString fixtureName = QStringLiteral("libudpvideofixture");
const QString failureLine = QStringLiteral("Failed to load %1, application may not work as expected");

// Calls the resolved address as a function taking nothing and returning int; the fixture's export
// answers 42.
int callAnswer(const DllFunction &record)
{
    return record.as<int (*)()>()();
}

} // namespace

// The first cases run before anything is in the table; their order matters.
class tst_DllLoader : public QObject
{
    Q_OBJECT

private slots:
    void failedLoadWritesOneLineAndCreatesNoTable();
    void resolveBeforeAnyLoadCreatesTheEmptyTable();
    void addedFolderIsSearched();
    void laterLoadKeepsOneEntry();
    void missingExportUnresolvesRecord();
    void failedLoadDoesNotStopTheChain();
};

void tst_DllLoader::failedLoadWritesOneLineAndCreatesNoTable()
{
    // Runs first: no folder has been added yet, so the fixture is not found and no table is made.
    StandardErrorCapture errors;
    DllLoader::instance().load(fixtureName);
    QCOMPARE(errors.lines(), QStringList{failureLine.arg(QStringLiteral("libudpvideofixture.so"))});
    QVERIFY(!loadedLibraries());
}

void tst_DllLoader::resolveBeforeAnyLoadCreatesTheEmptyTable()
{
    // A resolve on its own creates the table, empty, and leaves the record unresolved.
    DllFunction record("udpvideoFixtureAnswer", "libudpvideofixture");
    DllLoader::instance().resolve(record);
    QVERIFY(loadedLibraries());
    QVERIFY(loadedLibraries()->isEmpty());
    QVERIFY(!record.isResolved());
}

void tst_DllLoader::addedFolderIsSearched()
{
    StandardErrorCapture errors;
    DllFunction record("udpvideoFixtureAnswer", "libudpvideofixture");
    // Each call returns the loader, so the calls chain; the folder is given with a trailing slash.
    DllLoader::instance().addDirectory(QStringLiteral(FIXTURE_DIR "/")).load(fixtureName).resolve(record);

    QCOMPARE(errors.lines(), QStringList());
    QCOMPARE(loadedLibraries()->keys(), QStringList{fixtureName});
    QVERIFY(record.isResolved());
    QCOMPARE(callAnswer(record), 42);
}

void tst_DllLoader::laterLoadKeepsOneEntry()
{
    // Loading a name already in the table adds no second entry.
    DllLoader::instance().load(fixtureName).load(fixtureName);
    QCOMPARE(loadedLibraries()->size(), 1);
    QVERIFY(loadedLibraries()->value(fixtureName));
}

void tst_DllLoader::missingExportUnresolvesRecord()
{
    DllFunction record("udpvideoFixtureAnswer", "libudpvideofixture");
    DllLoader::instance().resolve(record);
    QVERIFY(record.isResolved());

    // Resolving a name the library lacks clears the address found before.
    record.name = "noSuchExport";
    DllLoader::instance().resolve(record);
    QVERIFY(!record.isResolved());

    // A library that is not loaded leaves the record as it was.
    DllFunction unloaded("udpvideoFixtureAnswer", "libnotloaded");
    // A sentinel address shows that a record whose library is not loaded is left untouched.
    unloaded.function = reinterpret_cast<platform::ProcAddress>(&callAnswer);
    DllLoader::instance().resolve(unloaded);
    QVERIFY(unloaded.function == reinterpret_cast<platform::ProcAddress>(&callAnswer));
}

void tst_DllLoader::failedLoadDoesNotStopTheChain()
{
    StandardErrorCapture errors;
    DllFunction record("udpvideoFixtureAnswer", "libudpvideofixture");
    // The name that differs only in case fails too, so lookup is by exact file name, and neither
    // failure stops the chain from loading the fixture.
    DllLoader::instance()
        .load(QStringLiteral("libudpvideomissing"))
        .load(QStringLiteral("Libudpvideofixture"))
        .load(fixtureName)
        .resolve(record);

    QCOMPARE(errors.lines(),
             (QStringList{failureLine.arg(QStringLiteral("libudpvideomissing.so")),
                          failureLine.arg(QStringLiteral("Libudpvideofixture.so"))}));
    QCOMPARE(loadedLibraries()->keys(), QStringList{fixtureName});
    QVERIFY(record.isResolved());
}

QTEST_GUILESS_MAIN(tst_DllLoader)
#include "tst_dllloader.moc"
