#pragma once

#include <string>

// Run-time library loading with the library-search-folder model of the
// Windows loader: folders are added to (and taken back from) a process-wide
// list, and a load can be restricted to those folders. Implemented with
// dlopen/dlsym/dlclose; on a platform with its own loader this is the one
// file to port.
//
// All of it is meant for the GUI thread; nothing is locked.
namespace platform {

using LibraryHandle = void *;
using DllDirectoryCookie = void *;
using ProcAddress = void (*)();

// Search flags, with the values the Windows loader gives them.
constexpr unsigned LoadLibrarySearchUserDirs = 0x400;
constexpr unsigned LoadLibrarySearchDefaultDirs = 0x1000;

// Adds an existing folder (UTF-16 path) to the search folders. Returns the
// cookie that takes it back, or null when the folder does not exist.
DllDirectoryCookie addDllDirectory(const std::u16string &folder);

// Takes back a folder added by addDllDirectory; false for an unknown cookie.
bool removeDllDirectory(DllDirectoryCookie cookie);

// Sets the search used by loadLibrary. With LoadLibrarySearchDefaultDirs the
// added folders are searched before the standard search.
bool setDefaultDllDirectories(unsigned flags);

// Loads fileName. With LoadLibrarySearchUserDirs only the added folders are
// searched (a library already loaded under that file name is found again);
// with 0, the same search as loadLibrary. A path with a '/' is opened as is.
// Returns null on failure.
LibraryHandle loadLibraryEx(const char *fileName, unsigned flags);

// Loads fileName through the default search; null on failure.
LibraryHandle loadLibrary(const char *fileName);

// The exported symbol's address, or null when the library has no such export.
ProcAddress getProcAddress(LibraryHandle library, const char *symbol);

// Gives up one reference to the library.
bool freeLibrary(LibraryHandle library);

// The loader's description of the last failure in this thread (may be empty).
std::string lastLoadError();

} // namespace platform
