#pragma once
// StringTables: the English tables registered while their users need them, looked up by key.
//
// Registrations are counted per table: adding a table twice needs two removals, so a late removal by
// an old scene cannot drop the registration a new scene made of the same shared table.
// lookup() searches the tables of the current locale ("en") in the order they were first
// registered and answers the first text found, or the key itself.
#include <memory>
#include <string>
#include <string_view>

#include "engine/text/string_table.h"

namespace kel {

class StringTables {
public:
    static constexpr const char* LOCALE = "en";

    static void add(const std::shared_ptr<const StringTable>& table);
    // Drops one registration; removing a table that is not registered is harmless.
    static void remove(const std::shared_ptr<const StringTable>& table);
    static bool has(const std::shared_ptr<const StringTable>& table);
    static int registration_count(const std::shared_ptr<const StringTable>& table);
    static std::string lookup(std::string_view key);
    // Drops every table (tests).
    static void clear();
};

}  // namespace kel
