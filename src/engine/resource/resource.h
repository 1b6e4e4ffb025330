#pragma once
// Typed data resources: records loaded from "<path>.res.json" files, shared read-only after loading.
#include <memory>
#include <string>

namespace kel {

class Resource {
public:
    virtual ~Resource() = default;
    // Packaged path of the file this record was loaded from; empty for an inline record.
    const std::string& resource_path() const { return _resource_path; }
    void set_resource_path(std::string p) { _resource_path = std::move(p); }
    // The registered type name ("StageDefinition"); empty for an unregistered class.
    const std::string& resource_type() const { return _resource_type; }
    void set_resource_type(std::string t) { _resource_type = std::move(t); }

private:
    std::string _resource_path;
    std::string _resource_type;
};

}  // namespace kel
