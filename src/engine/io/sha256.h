#pragma once
// SHA-256 digests (OpenSSL EVP, streamed): 64 lower-case hex digits.
#include <optional>
#include <string>
#include <string_view>

namespace kel {

// Digest of the file at a file-system path; none when it cannot be read.
std::optional<std::string> sha256_file(const std::string& path);
// Digest of a packaged file; none for a refused path or an unreadable file.
std::optional<std::string> sha256_packaged(std::string_view packaged_path);
std::string sha256_hex(std::string_view bytes);

}  // namespace kel
