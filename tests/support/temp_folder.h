/*
 * Gives a test a private directory, made by mkdtemp on construction, and resolves the names passed
 * to write, read and exists against its path, so two objects alive at once never share files.
 */
#pragma once
// TempFolder: a fresh folder under the system's temporary directory, removed with its contents
// when the test ends.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kel::test {

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kelvaro-test-XXXXXX").string();
        if (char* made = ::mkdtemp(tmpl.data())) _path = made;
    }
    ~TempFolder() {
        // Failure lands in ec instead of being thrown out of the destructor.
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const {
        // An ofstream does not create folders, so the parents of a name such as "a/b.txt" come
        // first.
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const { return read_file(file(name)); }
    static std::string read_file(const std::string& path) {
        // A file that cannot be opened reads as an empty string, not an error.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

private:
    std::string _path;
};

}  // namespace kel::test
