#pragma once
// TransitionStage02Director: a Stage02Director whose completion display is its own operation with
// exactly the same steps, guards and texts (it runs the shared completion), and nothing else.
#include "stages/swamp_walk_02/stage02_director.h"

namespace kel {

class TransitionStage02Director : public Stage02Director {
public:
    using Stage02Director::Stage02Director;
    ~TransitionStage02Director() override;

protected:
    void _show_stage02_complete() override;
};

}  // namespace kel
