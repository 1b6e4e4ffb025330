/*
 * Saves generated images and text below the root folder, then reads each saved file back from disk
 * to hash it, so a digest describes the bytes that really landed. Failures reported during those
 * writes set a flag that nothing here clears, which lets a caller ignore single results and ask
 * once at the end.
 */
#include "asset_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/io/sha256.h"
#include "engine/render/png_file.h"

namespace kel::assetgen {

bool AssetWriter::write_png(const std::string& packaged_path, const Image& image) {
    const std::filesystem::path file = std::filesystem::path(_root) / packaged_path;
    std::error_code ec;
    // The error code is dropped on purpose of flow: if the folder is missing, the save below fails
    // and reports the path.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!PngFile::save(file.string(), image.width(), image.height(), image.pixels())) {
        note_failure(file.string());
        return false;
    }
    return _record(packaged_path);
}

bool AssetWriter::write_png_indexed(const std::string& packaged_path, const Image& image) {
    const std::filesystem::path file = std::filesystem::path(_root) / packaged_path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!PngFile::save_indexed(file.string(), image.width(), image.height(), image.pixels())) {
        note_failure(file.string());
        return false;
    }
    return _record(packaged_path);
}

bool AssetWriter::write_text(const std::string& packaged_path, const std::string& text) {
    const std::filesystem::path file = std::filesystem::path(_root) / packaged_path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();  // a write that fails on the final flush must not pass as written
    if (out.fail()) {
        note_failure(file.string());
        return false;
    }
    return _record(packaged_path);
}

void AssetWriter::note_failure(const std::string& file) {
    std::fprintf(stderr, "assetgen: could not write %s\n", file.c_str());
    _failed = true;
}

bool AssetWriter::_record(const std::string& packaged_path) {
    const std::filesystem::path file = std::filesystem::path(_root) / packaged_path;
    const auto digest = sha256_file(file.string());
    if (!digest) {
        std::fprintf(stderr, "assetgen: could not hash %s\n", file.string().c_str());
        _failed = true;
        return false;
    }
    // Writing the same path twice replaces its row, so the list holds one digest per path, the
    // latest, now placed last.
    std::erase_if(_written, [&](const auto& e) { return e.first == packaged_path; });
    _written.emplace_back(packaged_path, *digest);
    return true;
}

std::string AssetWriter::digest_of(const std::string& packaged_path) const {
    for (auto& [p, d] : _written)
        if (p == packaged_path) return d;
    return "";
}

// Being const, this cannot set the failure flag, so the caller must check the result. The list
// file gets no row of its own.
bool AssetWriter::write_digest_list(const std::string& packaged_path) const {
    auto rows = _written;
    // Pairs compare by path first, and paths are unique here, so the order does not depend on the
    // order of writing.
    std::sort(rows.begin(), rows.end());
    const std::filesystem::path file = std::filesystem::path(_root) / packaged_path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (auto& [p, d] : rows) out << d << "  " << p << "\n";
    out.close();  // a write that fails on the final flush must not pass as written
    return !out.fail();
}

}  // namespace kel::assetgen
