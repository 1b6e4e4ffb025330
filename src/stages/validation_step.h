#pragma once
// A record's validate() fails hard by throwing. Where a stage's start-up runs it, the failure must
// stop the start-up in every build, so it goes through the contract check like every other check:
// strict builds throw the same sentence, release builds log it and the caller stops.
#include "engine/core/contract.h"

namespace kel {

template <class F>
bool validation_passes(F&& validate) {
    try {
        validate();
        return true;
    } catch (const ContractViolation& e) {
        return contract_check(false, e.sentence());
    }
}

}  // namespace kel
