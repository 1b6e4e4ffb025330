#pragma once
// VBoxContainer: a BoxContainer that lays its children out top to bottom.
#include "engine/ui/box_container.h"

namespace kel {

class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = "") : BoxContainer(std::move(name), true) {}
};

}  // namespace kel
