/*
 * Tests the platform layer's library loading. Folders added with addDllDirectory are searched by
 * loadLibraryEx with LoadLibrarySearchUserDirs, and by loadLibrary once setDefaultDllDirectories
 * enables them, until removeDllDirectory takes them back. A library stays open until freeLibrary
 * has been called once for every successful load. FIXTURE_DIR and FIXTURE_FILE name a fixture
 * library that exports fixtureAnswer.
 */
#include "dynamiclibrary.h"

#include <QtTest>

using namespace platform;

class tst_DynamicLibrary : public QObject
{
    Q_OBJECT

private slots:
    void addedFolderIsSearchedUntilRemoved();
    void missingFolderIsRefused();
    void missingExportGivesNull();
    void pathWithSlashIsOpenedAsIs();
    void defaultDirsSearchAddedFoldersFirst();
};

// addDllDirectory takes the folder as a UTF-16 path.
static std::u16string fixtureDir()
{
    return QStringLiteral(FIXTURE_DIR).toStdU16String();
}

void tst_DynamicLibrary::addedFolderIsSearchedUntilRemoved()
{
    // Before its folder is added, the file name alone is not found.
    QVERIFY(!loadLibraryEx(FIXTURE_FILE, LoadLibrarySearchUserDirs));

    DllDirectoryCookie cookie = addDllDirectory(fixtureDir());
    QVERIFY(cookie);
    LibraryHandle handle = loadLibraryEx(FIXTURE_FILE, LoadLibrarySearchUserDirs);
    QVERIFY(handle);
    auto answer = reinterpret_cast<int (*)()>(getProcAddress(handle, "fixtureAnswer"));
    QVERIFY(answer);
    QCOMPARE(answer(), 42);
    QVERIFY(removeDllDirectory(cookie));
    // A cookie can be removed only once.
    QVERIFY(!removeDllDirectory(cookie));

    // Still loaded, so found again by its file name although its folder is gone.
    LibraryHandle again = loadLibraryEx(FIXTURE_FILE, LoadLibrarySearchUserDirs);
    QCOMPARE(again, handle);
    QVERIFY(freeLibrary(again));
    // Two loads need two frees before the library is closed and can no longer be found by name.
    QVERIFY(freeLibrary(handle));

    QVERIFY(!loadLibraryEx(FIXTURE_FILE, LoadLibrarySearchUserDirs));
    // A failed load leaves a message in lastLoadError.
    QVERIFY(!lastLoadError().empty());
}

void tst_DynamicLibrary::missingFolderIsRefused()
{
    QVERIFY(!addDllDirectory(u"/nonexistent/folder/"));
    QVERIFY(!addDllDirectory(u""));
}

void tst_DynamicLibrary::missingExportGivesNull()
{
    const QByteArray path = QByteArrayLiteral(FIXTURE_DIR "/" FIXTURE_FILE);
    LibraryHandle handle = loadLibrary(path.constData());
    QVERIFY(handle);
    QVERIFY(!getProcAddress(handle, "noSuchExport"));
    QVERIFY(!getProcAddress(nullptr, "fixtureAnswer"));
    QVERIFY(freeLibrary(handle));
}

void tst_DynamicLibrary::pathWithSlashIsOpenedAsIs()
{
    const QByteArray path = QByteArrayLiteral(FIXTURE_DIR "/" FIXTURE_FILE);
    LibraryHandle handle = loadLibraryEx(path.constData(), LoadLibrarySearchUserDirs);
    QVERIFY(handle);
    QVERIFY(freeLibrary(handle));
    QVERIFY(!loadLibrary("/nonexistent/libnothing.so"));
}

void tst_DynamicLibrary::defaultDirsSearchAddedFoldersFirst()
{
    QVERIFY(!loadLibrary(FIXTURE_FILE));
    DllDirectoryCookie cookie = addDllDirectory(fixtureDir());
    QVERIFY(setDefaultDllDirectories(LoadLibrarySearchDefaultDirs));
    LibraryHandle handle = loadLibrary(FIXTURE_FILE);
    QVERIFY(handle);
    // The standard search still works under the default-dirs setting.
    LibraryHandle libc = loadLibrary("libc.so.6");
    QVERIFY(libc);
    QVERIFY(freeLibrary(libc));
    QVERIFY(freeLibrary(handle));
    QVERIFY(removeDllDirectory(cookie));
    // Turns the default search back off so the setting does not outlast this test.
    QVERIFY(setDefaultDllDirectories(0));
}

QTEST_GUILESS_MAIN(tst_DynamicLibrary)
#include "tst_dynamiclibrary.moc"
