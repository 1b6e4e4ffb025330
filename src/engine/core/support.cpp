// Small core services: result code names, the error log, formatting and contract checks.
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "engine/core/contract.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/signal.h"
#include "engine/core/strf.h"

namespace kel {

std::string_view error_name(Error e) {
    switch (e) {
        case Error::OK:
            return "OK";
        case Error::BUSY:
            return "BUSY";
        case Error::INVALID_PARAMETER:
            return "INVALID_PARAMETER";
        case Error::FILE_NOT_FOUND:
            return "FILE_NOT_FOUND";
        case Error::UNAVAILABLE:
            return "UNAVAILABLE";
        case Error::FILE_CORRUPT:
            return "FILE_CORRUPT";
        case Error::CANT_OPEN:
            return "CANT_OPEN";
        case Error::CANT_READ:
            return "CANT_READ";
        case Error::CANT_WRITE:
            return "CANT_WRITE";
        case Error::CANT_CREATE:
            return "CANT_CREATE";
        case Error::CANT_RENAME:
            return "CANT_RENAME";
        case Error::CANT_REMOVE:
            return "CANT_REMOVE";
        case Error::ALREADY_EXISTS:
            return "ALREADY_EXISTS";
        case Error::FAILED:
            return "FAILED";
    }
    return "FAILED";
}

// ---- log ----

namespace {
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> c;
    return c;
}
}  // namespace

LogCapture::LogCapture() { captures().push_back(this); }
LogCapture::~LogCapture() { std::erase(captures(), this); }

bool LogCapture::has_error(std::string_view line) const {
    for (auto& e : _errors)
        if (e == line) return true;
    return false;
}

bool LogCapture::has_error_containing(std::string_view part) const {
    for (auto& e : _errors)
        if (e.find(part) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    _errors.clear();
    _warnings.clear();
}

void log_error(std::string_view line) {
    if (captures().empty()) {
        std::cerr << "ERROR: " << line << '\n';
        return;
    }
    for (auto* c : captures()) c->_errors.emplace_back(line);
}

void log_warning(std::string_view line) {
    if (captures().empty()) {
        std::cerr << "WARNING: " << line << '\n';
        return;
    }
    for (auto* c : captures()) c->_warnings.emplace_back(line);
}

void log_info(std::string_view line) {
    if (captures().empty()) std::cerr << line << '\n';
}

// ---- formatting ----

std::string strf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        out.resize(size_t(n));
        std::vsnprintf(out.data(), size_t(n) + 1, fmt, ap2);
    }
    va_end(ap2);
    return out;
}

std::string real_text(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    // The shortest digits that read back to the same double, in plain decimal notation.
    char buf[400];
    const auto fmt = std::abs(x) < 1e16 ? std::chars_format::fixed : std::chars_format::general;
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, fmt);
    std::string s(buf, ec == std::errc() ? end : buf);
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// ---- contracts ----

namespace {
#ifdef KELVARO_DEVELOPMENT_BUILD
ContractMode g_contract_mode = ContractMode::THROW;
#else
ContractMode g_contract_mode = ContractMode::CONTINUE;
#endif
}  // namespace

void set_contract_mode(ContractMode mode) { g_contract_mode = mode; }
ContractMode contract_mode() { return g_contract_mode; }

bool contract_check(bool cond, std::string_view sentence) {
    if (cond) return true;
    log_error(sentence);
    if (g_contract_mode == ContractMode::THROW) throw ContractViolation(std::string(sentence));
    return false;
}

void fail_validation(std::string_view sentence) { throw ContractViolation(std::string(sentence)); }

void signal_warn_duplicate() { log_warning("Signal: duplicate connection refused"); }

}  // namespace kel
