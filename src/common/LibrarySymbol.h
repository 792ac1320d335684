#pragma once

#include <dlfcn.h>

// Sets target to the function name of a library opened with dlopen; false
// when the library has no such symbol.
template <typename T> bool BindSymbol(void *module, const char *name, T &target)
{
    target = reinterpret_cast<T>(dlsym(module, name));
    return target != nullptr;
}
