#pragma once
// Contract checks. A broken contract in running code goes through contract_check(), which logs the
// exact sentence and, when strict, throws ContractViolation; where play can go on the caller then
// returns the harmless value:
//     if (!contract_check(max > 0, "Boss HUD maximum must be positive")) return;
// validate() of a data record fails hard through fail_validation(), which always throws.
#include <stdexcept>
#include <string>
#include <string_view>

namespace kel {

class ContractViolation : public std::logic_error {
public:
    explicit ContractViolation(const std::string& sentence) : std::logic_error(sentence) {}
    std::string sentence() const { return what(); }
};

enum class ContractMode {
    THROW,     // tests and development builds: throw ContractViolation
    CONTINUE,  // release: log and go on with the harmless value
};

void set_contract_mode(ContractMode mode);
ContractMode contract_mode();

// Answers cond. On failure logs the sentence; throws in THROW mode.
bool contract_check(bool cond, std::string_view sentence);

// Always throws ContractViolation with the sentence (validate() of records).
[[noreturn]] void fail_validation(std::string_view sentence);

// Scoped contract mode, for tests of the harmless path.
class ContractModeScope {
public:
    explicit ContractModeScope(ContractMode mode) : _saved(contract_mode()) { set_contract_mode(mode); }
    ~ContractModeScope() { set_contract_mode(_saved); }

private:
    ContractMode _saved;
};

}  // namespace kel
