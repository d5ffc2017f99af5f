#pragma once

#include "dynamiclibrary.h"

// One entry point of a library loaded at run time: looked up by DllLoader::resolve,
// called through `function` once isResolved() says it is there.
class DllFunction
{
public:
    // constexpr so that process-wide records exist before any code runs.
    constexpr DllFunction(const char *name, const char *library)
        : name(name), library(library)
    {
    }

    bool isResolved() const { return function != nullptr; }

    // The address as a callable of the caller's signature; only meaningful when resolved.
    template <typename Signature>
    Signature as() const
    {
        return reinterpret_cast<Signature>(function);
    }

    const char *name;    // exported symbol name
    const char *library; // base name under which DllLoader keeps the library
    platform::ProcAddress function = nullptr;
};
