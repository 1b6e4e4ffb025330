#include "engine/io/packaged_data.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/core/strf.h"
#include "engine/io/bounded_read.h"
#include "engine/io/user_data_folder.h"
#include "engine/os/os.h"

namespace fs = std::filesystem;

namespace kel {

namespace {

std::optional<std::string>& override_root() {
    static std::optional<std::string> r;
    return r;
}

std::string absolute_dir(const std::string& dir) {
    std::error_code ec;
    auto abs = fs::absolute(dir, ec);
    std::string out = ec ? dir : abs.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The reason a path is refused, or empty when its form is acceptable.
std::string form_problem(std::string_view path) {
    if (path.empty()) return "empty path";
    if (path.find('\0') != std::string_view::npos) return "NUL byte in path";
    if (path.find('\\') != std::string_view::npos) return "backslash in path";
    if (path.front() == '/') return "absolute path";
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return "drive letter in path";
    size_t start = 0;
    bool first = true;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view seg =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty()) return "empty segment in path";
        if (seg == "." || seg == "..") return "'.' or '..' segment in path";
        // "res://x", "file:x", "http://x": a scheme is a first segment holding a colon.
        if (first && seg.find(':') != std::string_view::npos) return "scheme in path";
        first = false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return "";
}

// Whether p lies in (or is) folder, comparing whole segments of the normalised paths.
bool lies_in(const fs::path& p, const fs::path& folder) {
    auto pi = p.begin();
    for (auto fi = folder.begin(); fi != folder.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

fs::path canonical_or_lexical(const std::string& s) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(s, ec);
    return ec ? fs::path(s).lexically_normal() : c;
}

// Where a packaged path really leads, following every symlink: the reason it is refused (a loop, or
// a real path outside the data root), or empty when it stays inside.
std::string real_path_problem(const std::string& full, const std::string& root) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(full, ec);
    if (ec)
        return ec == std::errc::too_many_symbolic_link_levels ? "symlink loop" : "path cannot be resolved";
    if (!lies_in(real, canonical_or_lexical(root))) return "path leaves the data root";
    return "";
}

}  // namespace

std::string PackagedData::data_root() {
    if (override_root()) return *override_root();
    if (const auto& arg = OS::get().data_root_argument(); arg && !arg->empty()) return absolute_dir(*arg);
#ifdef KELVARO_DEFAULT_DATA_ROOT
    return absolute_dir(KELVARO_DEFAULT_DATA_ROOT);
#else
    return absolute_dir("data");
#endif
}

void PackagedData::set_data_root(std::string dir) { override_root() = absolute_dir(dir); }

void PackagedData::reset_data_root() { override_root().reset(); }

Error PackagedData::resolve(std::string_view path, std::string& absolute, std::string* reason) {
    std::string problem = form_problem(path);
    std::string full;
    if (problem.empty()) {
        const std::string root = data_root();
        full = root + "/" + std::string(path);
        const std::string user = UserDataFolder::path();
        if (!user.empty() && lies_in(canonical_or_lexical(full), canonical_or_lexical(user)))
            problem = "path lands in the user data folder";
        else
            problem = real_path_problem(full, root);
    }
    if (!problem.empty()) {
        if (reason)
            *reason =
                strf("Refused packaged path '%.*s': %s", int(path.size()), path.data(), problem.c_str());
        absolute.clear();
        return Error::INVALID_PARAMETER;
    }
    absolute = std::move(full);
    return Error::OK;
}

bool PackagedData::is_valid_path(std::string_view path, std::string* reason) {
    std::string abs;
    return resolve(path, abs, reason) == Error::OK;
}

bool PackagedData::has_kind_extension(std::string_view path, FileKind kind) {
    switch (kind) {
        case FileKind::JSON:
            return ends_with(path, ".json");
        case FileKind::RESOURCE:
            return ends_with(path, ".res.json");
        case FileKind::SCENE:
            return ends_with(path, ".scene.json");
        case FileKind::TEXTURE:
            return ends_with(path, ".png");
        case FileKind::SOUND:
            return ends_with(path, ".wav");
        default:
            return true;
    }
}

bool PackagedData::exists(std::string_view path, FileKind kind) {
    std::string abs;
    if (resolve(path, abs) != Error::OK) return false;
    if (!has_kind_extension(path, kind)) return false;
    std::error_code ec;
    const auto st = fs::status(abs, ec);
    if (ec) return false;
    if (kind == FileKind::DIRECTORY) return fs::is_directory(st);
    return fs::is_regular_file(st);
}

TextRead PackagedData::read_text(std::string_view path, size_t max_bytes) {
    TextRead out;
    std::string abs;
    if (resolve(path, abs, &out.message) != Error::OK) {
        out.error = Error::INVALID_PARAMETER;
        return out;
    }
    std::string problem;
    out.error = read_file_bounded(abs, max_bytes, out.text, &problem);
    switch (out.error) {
        case Error::OK:
            break;
        case Error::FILE_NOT_FOUND:
            out.message = strf("Missing packaged file: %s", abs.c_str());
            break;
        case Error::FILE_CORRUPT:
            // Too large: refused before reading, as a file that cannot be read.
            out.error = Error::CANT_READ;
            out.message = strf("Packaged file too large: %s (%s)", abs.c_str(), problem.c_str());
            break;
        default:
            if (problem == "not a regular file")
                out.message = strf("Not a regular file: %s", abs.c_str());
            else
                out.message = strf("Cannot read packaged file: %s (%s)", abs.c_str(), problem.c_str());
            break;
    }
    return out;
}

}  // namespace kel
