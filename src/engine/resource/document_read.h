#pragma once
// What the resource loader and the scene loader share when they open a packaged document: the
// read's failure as a load error, and a guard against a file that is already being loaded further
// up (a cycle of references), so a cycle fails instead of recursing forever.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/error.h"

namespace kel::detail {

// A missing file or a refused path keeps its code; a file that is there but cannot be read as
// text is corrupt.
inline Error load_error_of_read(Error read_error) {
    return read_error == Error::FILE_NOT_FOUND || read_error == Error::INVALID_PARAMETER
               ? read_error
               : Error::FILE_CORRUPT;
}

// Holds a path on a stack of files being loaded for as long as it lives; refused() when the path
// was already on it, in which case nothing is pushed.
class LoadingGuard {
public:
    LoadingGuard(std::vector<std::string>& stack, const std::string& path)
        : _stack(stack), _refused(std::find(stack.begin(), stack.end(), path) != stack.end()) {
        if (!_refused) _stack.push_back(path);
    }
    ~LoadingGuard() {
        if (!_refused) _stack.pop_back();
    }
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;

    bool refused() const { return _refused; }

private:
    std::vector<std::string>& _stack;
    bool _refused;
};

}  // namespace kel::detail
