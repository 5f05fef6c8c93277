// A shared library loaded as a host loads it: by file name from the folder
// of the running program, its functions bound by name.
#pragma once

#include <string>
#include <vector>

namespace kv::test
{

class LoadedLibrary
{
public:
    // `fileName` like "libobdbridge38.so", looked up beside the executable.
    explicit LoadedLibrary(const std::string &fileName);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    const std::string &path() const { return path_; }
    const std::string &error() const { return error_; }

    // The function of that name, or nullptr (the test fails).
    template <typename F> F *bind(const char *name) const
    {
        return reinterpret_cast<F *>(symbol(name));
    }

    // Names of the dynamic symbols the file defines (nm -D --defined-only).
    std::vector<std::string> exportedNames() const;

private:
    void *symbol(const char *name) const;

    std::string path_;
    std::string error_;
    void *handle_ = nullptr;
};

} // namespace kv::test
