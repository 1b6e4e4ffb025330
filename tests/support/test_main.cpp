// Test entry point: strict contracts, packaged data root at the repository's data/ folder.
#include <gtest/gtest.h>

#include "engine/core/contract.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kel::set_contract_mode(kel::ContractMode::THROW);
    return RUN_ALL_TESTS();
}
