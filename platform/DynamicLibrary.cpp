/*
 * Opens the first library name that loads and looks up symbols in it, keeping the loader's reason
 * for the latest failure.
 */
#include "DynamicLibrary.h"

#include <dlfcn.h>

namespace Plicora PLICORA_SHARED {

DynamicLibrary::DynamicLibrary(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_) return;
        const char* why = ::dlerror();
        error_ = why ? QString::fromLocal8Bit(why) : QString::fromLatin1(name);
    }
}

void* DynamicLibrary::symbol(const char* name)
{
    if (!handle_) return nullptr;
    ::dlerror();
    // dlerror() was cleared just before, so a message read after a failed lookup is this lookup's
    // own.
    void* at = ::dlsym(handle_, name);
    if (!at) {
        const char* why = ::dlerror();
        error_ = why ? QString::fromLocal8Bit(why) : QString::fromLatin1(name);
    }
    return at;
}

} // namespace Plicora
