#pragma once
// Container: a widget that places its children itself, again after every change (its size, a
// child's minimum size or visibility, a child added or removed). Hidden children are skipped.
// Hand-placed children belong in a plain Control instead.
#include <vector>

#include "engine/ui/control.h"

namespace kel {

class Container : public Control {
public:
    explicit Container(std::string name = "");

    // Re-arranges the children now.
    void queue_sort();
    std::string_view theme_kind() const override { return "Container"; }
    void on_resized() override { queue_sort(); }
    void _on_enter_tree() override;

protected:
    virtual void sort_children() {}
    // The visible widget children, in order.
    std::vector<Control*> sortable_children() const;
    static void fit_child_in_rect(Control* child, Rect2 rect);

private:
    bool _sorting = false;
};

}  // namespace kel
