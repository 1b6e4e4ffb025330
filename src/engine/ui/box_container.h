#pragma once
// BoxContainer: children in a row (HBoxContainer) or column (VBoxContainer), each at its minimum
// size along the axis and filling the box across it, separation pixels apart (theme constant
// "separation" of "BoxContainer" unless set), the group aligned to the begin, centre or end.
#include "engine/ui/container.h"

namespace kel {

class BoxContainer : public Container {
public:
    enum class Alignment { BEGIN, CENTER, END };

    BoxContainer(std::string name, bool vertical);

    bool is_vertical() const { return _vertical; }
    void set_separation(int pixels);
    int separation() const;
    void set_alignment(Alignment a);
    Alignment alignment() const { return _alignment; }

    std::string_view theme_kind() const override { return "BoxContainer"; }
    Vector2 content_minimum_size() const override;
    bool set_prop(std::string_view name, const Value& value) override;

protected:
    void sort_children() override;

private:
    bool _vertical;
    int _separation = -1;  // -1: from the theme
    Alignment _alignment = Alignment::BEGIN;
};

}  // namespace kel
