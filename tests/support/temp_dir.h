#pragma once
// A directory of its own for one test under the system's temporary directory, removed with
// the object. Names inside it are only paths until a member that says so makes them.

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    // The directory is named kovran-TAG-XXXXXX, so a leftover shows which tests left it.
    explicit TempDir(const std::string& tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // The path of NAME inside the directory; makes nothing.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Makes the file NAME (and the directories it needs) holding CONTENT; its path.
    std::string write(const std::string& name, const std::string& content = "x") const;
    // Makes the directory NAME (and its parents); its path.
    std::string dir(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
