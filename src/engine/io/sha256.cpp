/*
 * Hashes files and byte strings through OpenSSL's EVP calls and returns the digest as hex text. A
 * packaged path is resolved first and then goes one of two ways by size: small files through the
 * packaged reader's shared bytes, larger ones streamed from disk in blocks. Failure is nullopt
 * from the two file functions but an empty string from the in-memory one.
 */
#include "engine/io/sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/io/packaged_data.h"

namespace kel {

namespace {

struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

std::string hex_of(const unsigned char* d, unsigned n) {
    static const char* DIGITS = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (unsigned i = 0; i < n; ++i) {
        // High half first: byte 0x0a gives "0a".
        out.push_back(DIGITS[d[i] >> 4]);
        out.push_back(DIGITS[d[i] & 15]);
    }
    return out;
}

}  // namespace

std::optional<std::string> sha256_file(const std::string& path) {
    std::error_code ec;
    // The error_code overload answers false on a failed lookup instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    MdCtx ctx(EVP_MD_CTX_new());
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
    unsigned char buf[65536];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) ok = EVP_DigestUpdate(ctx.get(), buf, n) == 1;
    // fread returns 0 at the end of the file and on an error alike; without this check a broken
    // read would pass as the digest of a shorter file.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (!ok || EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return std::nullopt;
    return hex_of(md, len);
}

std::optional<std::string> sha256_packaged(std::string_view packaged_path) {
    std::string abs;
    if (PackagedData::resolve(packaged_path, abs) != Error::OK) return std::nullopt;
    // Small files (art) through the packaged reader, so the decoding that follows shares the read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(abs, ec);
    if (ec || size > PackagedData::RECENT_FILE_MAX) return sha256_file(abs);
    const BytesRead read = PackagedData::read_bytes(packaged_path);
    if (!read.ok()) return std::nullopt;
    std::string digest = sha256_hex(*read.bytes);
    // Turns the empty-string failure into nullopt, so a digest returned here is never empty.
    if (digest.empty()) return std::nullopt;
    return digest;
}

std::string sha256_hex(std::string_view bytes) {
    MdCtx ctx(EVP_MD_CTX_new());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), md, &len) != 1)
        return "";
    return hex_of(md, len);
}

}  // namespace kel
