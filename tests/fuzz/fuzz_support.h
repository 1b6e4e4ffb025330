#pragma once
// What every fuzz target shares: the game's types registered once, the packaged data as the data
// root (so "$ref", "$res" and "$scene" reach real files, read only), strict contracts (a broken
// contract is an exception the target catches, not a crash), and a quiet log per input. With
// KELVARO_FUZZ_SHOW=1 each input's log lines and refusals go to stderr, to see which error paths a
// corpus reaches.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "actors/actor_types.h"
#include "content/content_types.h"
#include "engine/app/engine_types.h"
#include "engine/core/contract.h"
#include "engine/core/log.h"
#include "engine/io/packaged_data.h"
#include "lanes/lane_types.h"
#include "stages/stage_types.h"
#include "ui/ui_types.h"

namespace kel::fuzz {

inline bool showing() {
    static const bool show = [] {
        const char* v = std::getenv("KELVARO_FUZZ_SHOW");
        return v && *v && *v != '0';
    }();
    return show;
}

inline void init_once() {
    static const bool done = [] {
        PackagedData::set_data_root(KELVARO_DEFAULT_DATA_ROOT);
        set_contract_mode(ContractMode::THROW);
        register_engine_types();
        register_content_types();
        register_ui_types();
        register_actor_types();
        register_stage_types();
        register_lane_types();
        return true;
    }();
    (void)done;
}

// One input's log, kept from stderr unless showing; prints what it saw when showing.
class QuietInput {
public:
    ~QuietInput() {
        if (!showing()) return;
        for (const std::string& l : _log.errors()) std::fprintf(stderr, "log error: %s\n", l.c_str());
        for (const std::string& l : _log.warnings()) std::fprintf(stderr, "log warning: %s\n", l.c_str());
    }
    // A refusal the parser answered with (a message, not a crash).
    static void refused(std::string_view why) {
        if (showing()) std::fprintf(stderr, "refused: %.*s\n", int(why.size()), why.data());
    }

private:
    LogCapture _log;
};

// A broken rule of the fuzz target itself: a fault in the code under test, reported as a crash.
[[noreturn]] inline void fault(const char* what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what);
    std::abort();
}

}  // namespace kel::fuzz
