/*
 * Turns a trace into one TraceLine per non-empty line, in file order, and a record file into a
 * single JSON value; malformed JSON throws.
 */
#pragma once
// Reading what kelvaro-headless writes: its --trace-bus lines and the JSON record files.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kel::test {

struct TraceLine {
    long tick;
    std::string signal;
    // Read by position, as in args.at(0).
    nlohmann::json args;
};

inline std::vector<TraceLine> read_trace(const std::string& file) {
    std::vector<TraceLine> out;
    std::ifstream in(file);
    std::string line;
    // A file that can't be opened gives an empty trace.
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const nlohmann::json j = nlohmann::json::parse(line);
        out.push_back({j.at("tick").get<long>(), j.at("signal").get<std::string>(), j.at("args")});
    }
    return out;
}

inline nlohmann::json read_json(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    // A missing or empty file throws here, as empty text isn't valid JSON.
    return nlohmann::json::parse(s.str());
}

}  // namespace kel::test
