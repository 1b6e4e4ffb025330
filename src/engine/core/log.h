#pragma once
// The error log: lines go to stderr and to any installed capture, exactly as given (no prefix),
// so tagged lines such as "SFX_LOAD_FAIL %s" compare verbatim in tests.
#include <string>
#include <string_view>
#include <vector>

namespace kel {

void log_error(std::string_view line);
void log_warning(std::string_view line);
void log_info(std::string_view line);

// Collects every log line while alive (nested captures each see every line). Lines are not echoed
// to stderr while a capture is installed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& errors() const { return _errors; }
    const std::vector<std::string>& warnings() const { return _warnings; }
    bool has_error(std::string_view line) const;
    bool has_error_containing(std::string_view part) const;
    void clear();

private:
    friend void log_error(std::string_view);
    friend void log_warning(std::string_view);
    std::vector<std::string> _errors;
    std::vector<std::string> _warnings;
};

}  // namespace kel
