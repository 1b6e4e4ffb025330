#pragma once
// printf-style formatting with compile-time checked literal formats. Data is never a format: pass
// it as an argument ("%s"). 64-bit values use PRId64.
#include <cinttypes>
#include <string>

namespace kel {

std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Shortest round-trip decimal text of a real with at least one fractional digit ("1000.0", "0.1").
std::string real_text(double x);

}  // namespace kel
