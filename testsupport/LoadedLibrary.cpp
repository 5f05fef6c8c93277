/*
 * Loads a shared library from the running executable's folder with dlopen and keeps the handle
 * until destruction. Symbols are bound by name; a missing symbol, or any lookup after a failed
 * load, adds a non-fatal test failure and yields null. exportedNames lists the defined dynamic
 * symbols of the same path by running nm.
 */
#include "LoadedLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <sstream>

namespace kv::test
{

LoadedLibrary::LoadedLibrary(const std::string &fileName)
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    path_ = (exe.parent_path() / fileName).string();
    // RTLD_NOW resolves every undefined symbol at load, so a missing dependency shows up in error_
    // at once rather than at the first call.
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        error_ = ::dlerror();
}

LoadedLibrary::~LoadedLibrary()
{
    if (handle_)
        ::dlclose(handle_);
}

void *LoadedLibrary::symbol(const char *name) const
{
    void *f = handle_ ? ::dlsym(handle_, name) : nullptr;
    if (!f)
        ADD_FAILURE() << path_ << " does not export " << name;
    return f;
}

std::vector<std::string> LoadedLibrary::exportedNames() const
{
    std::vector<std::string> names;
    const std::string command = "nm -D --defined-only '" + path_ + "'";
    std::FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string address, type, name;
        // A defined symbol's line reads as address, type letter and name. A line with fewer fields
        // is skipped.
        if (in >> address >> type >> name)
            names.push_back(name);
    }
    ::pclose(pipe);
    return names;
}

} // namespace kv::test
