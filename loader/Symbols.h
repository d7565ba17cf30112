#pragma once

#include <dlfcn.h>

// Functions of a shared library looked up at run time, for the few libraries that the tool
// uses only where they are there (EGL, Wayland's client library, the libxcb that Qt loaded):
// the executable names none of them as needed.
class SharedLibrary
{
public:
    // flags as for dlopen; RTLD_NOLOAD takes a library only if it is loaded already.
    SharedLibrary(const char *name, int flags) : FHandle(::dlopen(name, flags)), FNoLoad((flags & RTLD_NOLOAD) != 0) {}
    // Libraries opened without RTLD_NOLOAD stay loaded: Qt loads them again, and EGL drivers
    // are not made to be unloaded. A RTLD_NOLOAD handle only drops the count it took.
    ~SharedLibrary()
    {
        if (FHandle && FNoLoad)
            ::dlclose(FHandle);
    }
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    explicit operator bool() const { return FHandle != nullptr; }

    // Sets f to the function called name, typed as the declaration f has; false if there is none.
    template <class F> bool resolve(F &f, const char *name) const
    {
        f = FHandle ? reinterpret_cast<F>(::dlsym(FHandle, name)) : nullptr;
        return f != nullptr;
    }

private:
    void *FHandle;
    bool FNoLoad;
};
