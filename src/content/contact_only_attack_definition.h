#pragma once
// ContactOnlyAttackDefinition: the attack record of an enemy that hurts only by body contact. It has
// no active windows and its own validation; every query is the base definition's.
#include "content/attack_definition.h"

namespace kel {

class ContactOnlyAttackDefinition : public AttackDefinition {
public:
    void validate() const override;
};

}  // namespace kel
