/*
 * Maps JSON names to C++ members so that tests can check loading against known classes. The
 * records cover single values, vectors, lists, free dictionaries, shared sub-records and one level
 * of inheritance, and each field is bound to its name in register_test_types. The widget is a node
 * and takes its values through set_prop instead. Registration has to run before JSON that names
 * these classes is read, which the fixtures do in SetUp.
 */
#pragma once
// Record and node classes used by the resource and scene tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/resource/node_type_registry.h"
#include "engine/resource/resource_class.h"

namespace kel::test {

struct TestShape : Resource {
    std::string shape_id;
    Rect2 rect;
};

struct TestAttack : Resource {
    std::string attack_id;
    double total_seconds = 0.0;
    int damage = 1;
    int64_t big = 0;
    bool enabled = true;
    Vector2i cell;
    Vector2 offset;
    Color tint;
    std::vector<float> curve;
    std::vector<std::string> tags;
    // Records are held by shared pointer to const because one loaded object can sit in several
    // fields at once, as box does in shapes and main_shape. A change made through one holder would
    // show in the others.
    std::vector<std::shared_ptr<const TestShape>> shapes;
    std::shared_ptr<const TestShape> main_shape;
    Dict tuning;
    List extra;
    Value anything;
};

struct TestContactAttack : TestAttack {
    double contact_radius = 0.0;
};

struct TestCatalog : Resource {
    std::vector<std::shared_ptr<const TestAttack>> attacks;
    std::shared_ptr<const TestAttack> default_attack;
};

class TestWidget : public Node {
public:
    std::string label;
    Vector2 size;
    Vector2i cell;
    Color tint;
    Rect2 area;
    List points;
    // Typed as the base class, so a record of any registered class can be stored here.
    std::shared_ptr<const Resource> profile;
    std::string next;

    // A branch is taken only if both the name and the kind of the value fit; the comma expression
    // then assigns and answers true. A known name with the wrong kind, such as a number for
    // "label", falls through to the base class just like an unknown name, and leaves the member as
    // it was.
    bool set_prop(std::string_view name, const Value& v) override {
        if (name == "label" && v.is_text()) return (label = v.as_text(), true);
        if (name == "size" && v.kind() == Value::Kind::VECTOR2) return (size = v.as_vector2(), true);
        if (name == "cell" && v.kind() == Value::Kind::VECTOR2I) return (cell = v.as_vector2i(), true);
        if (name == "tint" && v.kind() == Value::Kind::COLOR) return (tint = v.as_color(), true);
        if (name == "area" && v.kind() == Value::Kind::RECT2) return (area = v.as_rect2(), true);
        if (name == "points" && v.is_list()) return (points = v.as_list(), true);
        if (name == "profile" && v.kind() == Value::Kind::RESOURCE) return (profile = v.as_resource(), true);
        if (name == "next" && v.is_text()) return (next = v.as_text(), true);
        return Node::set_prop(name, v);
    }
};

// The function is inline because several test sources include this header.
inline void register_test_types() {
    register_resource_class<TestShape>("TestShape")
        .field("shape_id", &TestShape::shape_id)
        .field("rect", &TestShape::rect);
    register_resource_class<TestAttack>("TestAttack")
        .field("attack_id", &TestAttack::attack_id)
        .field("total_seconds", &TestAttack::total_seconds)
        .field("damage", &TestAttack::damage)
        .field("big", &TestAttack::big)
        .field("enabled", &TestAttack::enabled)
        .field("cell", &TestAttack::cell)
        .field("offset", &TestAttack::offset)
        .field("tint", &TestAttack::tint)
        .field("curve", &TestAttack::curve)
        .field("tags", &TestAttack::tags)
        .field("shapes", &TestAttack::shapes)
        .field("main_shape", &TestAttack::main_shape)
        .field("tuning", &TestAttack::tuning)
        .field("extra", &TestAttack::extra)
        .field("anything", &TestAttack::anything);
    // The second template argument names the base class, which lets JSON for this class set
    // inherited fields such as damage without binding them again.
    register_resource_class<TestContactAttack, TestAttack>("TestContactAttack")
        .field("contact_radius", &TestContactAttack::contact_radius);
    register_resource_class<TestCatalog>("TestCatalog")
        .field("attacks", &TestCatalog::attacks)
        .field("default_attack", &TestCatalog::default_attack);
    register_node_type<TestWidget>("TestWidget");
}

}  // namespace kel::test
