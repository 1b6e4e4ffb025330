/*
 * Compares file digests with known SHA-256 values and with sha256_hex over the same bytes, for
 * plain paths and for paths under the data root.
 */
#include "engine/io/sha256.h"

#include <gtest/gtest.h>

#include "engine/io/packaged_data.h"
#include "support/temp_folder.h"

namespace kel {
namespace {

TEST(Sha256, DigestsFilesAsLowerCaseHex) {
    const std::string fixtures = std::string(KELVARO_TEST_FIXTURES) + "/io";
    EXPECT_EQ(sha256_file(fixtures + "/content/abc.txt").value_or(""),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_file(fixtures + "/content/empty.txt").value_or(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A missing file and a folder give no value, which keeps them apart from an empty file with
    // its valid digest.
    EXPECT_FALSE(sha256_file(fixtures + "/content/missing.txt"));
    EXPECT_FALSE(sha256_file(fixtures + "/content"));

    PackagedData::set_data_root(fixtures);
    EXPECT_EQ(sha256_packaged("content/abc.txt").value_or(""), sha256_hex("abc"));
    EXPECT_FALSE(sha256_packaged("../io/content/abc.txt"));
    PackagedData::reset_data_root();
}

TEST(Sha256, StreamsFilesLargerThanOneBuffer) {
    test::TempFolder dir;
    std::string big(200'000, 'k');
    // One odd byte far into the file makes the digest depend on position, so repeated or reordered
    // blocks would show.
    big[123'456] = 'x';
    dir.write("big.bin", big);
    EXPECT_EQ(sha256_file(dir.file("big.bin")).value_or(""), sha256_hex(big));
}

}  // namespace
}  // namespace kel
