#pragma once
// AssetWriter: writes generated files under an output data root and records the SHA-256 of each,
// so manifests can carry the digests and a rerun can be checked for identical bytes.
#include <string>
#include <utility>
#include <vector>

#include "image.h"

namespace kel::assetgen {

class AssetWriter {
public:
    explicit AssetWriter(std::string out_root) : _root(std::move(out_root)) {}

    // Writes the image as PNG at a packaged path ("assets/samples/swamp_tile.png"). False on failure.
    bool write_png(const std::string& packaged_path, const Image& image);
    // The same as an 8-bit palette PNG when the image holds at most 256 colours (large stage art).
    bool write_png_indexed(const std::string& packaged_path, const Image& image);
    // Writes text (a manifest) at a packaged path and lists it like the images. False on failure.
    bool write_text(const std::string& packaged_path, const std::string& text);
    // A file written outside the data tree (a review sheet) that could not be written: the run fails.
    void note_failure(const std::string& file);
    // Digest of a file this run wrote ("" when it wrote none at that path).
    std::string digest_of(const std::string& packaged_path) const;
    const std::vector<std::pair<std::string, std::string>>& written() const { return _written; }
    // "<sha256>  <path>" lines, sorted by path (the sha256sum format), at a packaged path.
    bool write_digest_list(const std::string& packaged_path) const;
    const std::string& root() const { return _root; }
    bool failed() const { return _failed; }

private:
    bool _record(const std::string& packaged_path);

    std::string _root;
    std::vector<std::pair<std::string, std::string>> _written;  // path, digest
    bool _failed = false;
};

}  // namespace kel::assetgen
