#pragma once
// run_command: runs a shell command line with its standard output and error captured, for tests of
// the programs' command lines. A program killed by a signal (an abort) is told apart from an exit.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_folder.h"

namespace kel::test {

struct CommandResult {
    int exit_status = -1;  // -1 when the program did not exit by itself
    bool killed_by_signal = false;
    std::string out;
    std::string err;
};

inline CommandResult run_command(const std::string& command) {
    TempFolder capture;
    const std::string line =
        command + " > " + capture.file("out") + " 2> " + capture.file("err") + " < /dev/null";
    const int raw = std::system(line.c_str());
    CommandResult r;
    // The shell reports a child killed by signal N as exit status 128 + N.
    if (raw != -1 && WIFEXITED(raw) && WEXITSTATUS(raw) < 128) r.exit_status = WEXITSTATUS(raw);
    r.killed_by_signal = raw == -1 || WIFSIGNALED(raw) || (WIFEXITED(raw) && WEXITSTATUS(raw) >= 128);
    r.out = capture.read("out");
    r.err = capture.read("err");
    return r;
}

// A program of this build ("kelvaro-headless"), quoted for the shell.
inline std::string program(const std::string& name) {
    return "'" + std::string(KELVARO_BIN_DIR) + "/" + name + "'";
}

}  // namespace kel::test
