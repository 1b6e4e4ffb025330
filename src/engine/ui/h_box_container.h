#pragma once
// HBoxContainer: a BoxContainer that lays its children out left to right.
#include "engine/ui/box_container.h"

namespace kel {

class HBoxContainer : public BoxContainer {
public:
    explicit HBoxContainer(std::string name = "") : BoxContainer(std::move(name), false) {}
};

}  // namespace kel
