/*
 * Provides Windows-style library loading on top of dlopen and dlsym: added search folders, a
 * default search flag, loading, symbol lookup and freeing. One process-wide state holds the added
 * folders with their ids, the flags given to setDefaultDllDirectories, and the message of the last
 * failed load. loadLibraryEx searches the added folders first when its flags ask for it, and
 * loadLibrary follows the stored default flags. The folder cookies are the ids cast to pointers.
 */
#include "dynamiclibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QString>

#include <cstring>
#include <vector>

namespace platform {
namespace {

struct SearchFolder
{
    unsigned long id;
    std::string path; // with a trailing '/'
};

struct SearchState
{
    std::vector<SearchFolder> folders;
    // Starts at 1 so that no cookie is ever null, since null is what addDllDirectory returns on
    // failure.
    unsigned long nextId = 1;
    unsigned defaultFlags = 0;
    // Only failed loads set this; a successful load leaves it as it was.
    std::string lastError;
};

SearchState &state()
{
    static SearchState s;
    return s;
}

bool isDirectory(const std::string &path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string &path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// RTLD_NOW resolves every symbol at load time, so a missing symbol makes dlopen fail instead of a
// later call.
constexpr int openFlags = RTLD_NOW | RTLD_LOCAL;

LibraryHandle open(const char *path)
{
    LibraryHandle handle = ::dlopen(path, openFlags);
    if (!handle) {
        const char *error = ::dlerror();
        state().lastError = error ? error : "";
    }
    return handle;
}

LibraryHandle openFromAddedFolders(const char *fileName)
{
    if (std::strchr(fileName, '/'))
        return open(fileName);
    // Already loaded under this name: found again, as the Windows loader does.
    if (LibraryHandle loaded = ::dlopen(fileName, openFlags | RTLD_NOLOAD))
        return loaded;
    // Folders are tried in the order they were added. The first regular file found is opened, and
    // if opening it fails, no later folder is tried.
    for (const SearchFolder &folder : state().folders) {
        const std::string candidate = folder.path + fileName;
        if (isFile(candidate))
            return open(candidate.c_str());
    }
    state().lastError = std::string(fileName) + ": not found in the added library folders";
    return nullptr;
}

} // namespace

DllDirectoryCookie addDllDirectory(const std::u16string &folder)
{
    std::string path = QString::fromStdU16String(folder).toStdString();
    if (path.empty() || !isDirectory(path))
        return nullptr;
    // The trailing slash lets a candidate be the folder path followed directly by the file name.
    if (path.back() != '/')
        path += '/';
    SearchState &s = state();
    const unsigned long id = s.nextId++;
    s.folders.push_back({id, path});
    return reinterpret_cast<DllDirectoryCookie>(id);
}

bool removeDllDirectory(DllDirectoryCookie cookie)
{
    auto &folders = state().folders;
    const auto id = reinterpret_cast<unsigned long>(cookie);
    for (auto it = folders.begin(); it != folders.end(); ++it) {
        if (it->id == id) {
            folders.erase(it);
            return true;
        }
    }
    return false;
}

bool setDefaultDllDirectories(unsigned flags)
{
    state().defaultFlags = flags;
    return true;
}

LibraryHandle loadLibraryEx(const char *fileName, unsigned flags)
{
    if (!fileName || !*fileName)
        return nullptr;
    if (flags & (LoadLibrarySearchUserDirs | LoadLibrarySearchDefaultDirs)) {
        LibraryHandle handle = openFromAddedFolders(fileName);
        // With the default-directories flag, a name not found in the added folders falls back to
        // dlopen's own search.
        if (handle || !(flags & LoadLibrarySearchDefaultDirs))
            return handle;
        return open(fileName);
    }
    return loadLibrary(fileName);
}

LibraryHandle loadLibrary(const char *fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    // This does not loop: the call below passes the flag, so loadLibraryEx searches the folders
    // instead of calling back here.
    if (state().defaultFlags & LoadLibrarySearchDefaultDirs)
        return loadLibraryEx(fileName, LoadLibrarySearchDefaultDirs);
    return open(fileName);
}

ProcAddress getProcAddress(LibraryHandle library, const char *symbol)
{
    if (!library || !symbol)
        return nullptr;
    ::dlerror();
    void *address = ::dlsym(library, symbol);
    // dlsym hands out data pointers; the loader's callers want code pointers.
    ProcAddress function = nullptr;
    static_assert(sizeof(function) == sizeof(address), "code and data pointers differ in size");
    // The bytes are copied rather than casting a data pointer to a function pointer.
    std::memcpy(&function, &address, sizeof(function));
    return function;
}

bool freeLibrary(LibraryHandle library)
{
    return library && ::dlclose(library) == 0;
}

std::string lastLoadError()
{
    return state().lastError;
}

} // namespace platform
