/*
 * Routes this director's completion display to the shared completion steps of its base class.
 */
#include "stages/swamp_walk_02/transition_stage02_director.h"

namespace kel {

TransitionStage02Director::~TransitionStage02Director() = default;

void TransitionStage02Director::_show_stage02_complete() { _run_stage02_completion(); }

}  // namespace kel
