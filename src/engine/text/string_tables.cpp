/*
 * Keeps one shared, ordered list of text tables with a count for each, and resolves keys against
 * it. Adding a listed table only raises its count, and the entry goes when removals bring the
 * count to zero, so each user pairs one add with one remove.
 */
#include "engine/text/string_tables.h"

#include <vector>

namespace kel {

namespace {

struct Registration {
    std::shared_ptr<const StringTable> table;  // held, so its identity cannot be reused meanwhile
    int count = 0;
};

// A function-local static is built on first use, so code that runs during static initialisation
// can register tables too.
std::vector<Registration>& registrations() {
    static std::vector<Registration> r;
    return r;
}

// Compares pointers, not contents; the result is good only until the list next changes.
Registration* find(const std::shared_ptr<const StringTable>& table) {
    for (auto& r : registrations())
        if (r.table == table) return &r;
    return nullptr;
}

}  // namespace

void StringTables::add(const std::shared_ptr<const StringTable>& table) {
    if (!table) return;
    if (Registration* r = find(table)) {
        ++r->count;
        return;
    }
    registrations().push_back({table, 1});
}

void StringTables::remove(const std::shared_ptr<const StringTable>& table) {
    auto& regs = registrations();
    for (auto it = regs.begin(); it != regs.end(); ++it) {
        if (it->table == table) {
            // The erase invalidates the iterator, so the loop must not go on after it.
            if (--it->count <= 0) regs.erase(it);
            return;
        }
    }
}

bool StringTables::has(const std::shared_ptr<const StringTable>& table) { return find(table) != nullptr; }

int StringTables::registration_count(const std::shared_ptr<const StringTable>& table) {
    const Registration* r = find(table);
    return r ? r->count : 0;
}

std::string StringTables::lookup(std::string_view key) {
    for (const auto& r : registrations()) {
        if (r.table->locale != LOCALE) continue;
        if (const std::string* text = r.table->find(key)) return *text;
    }
    return std::string(key);
}

void StringTables::clear() { registrations().clear(); }

}  // namespace kel
