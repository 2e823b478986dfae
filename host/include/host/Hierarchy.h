// What the host keeps inside a hierarchy node: position entries and solutions.
#pragma once

#include <cstddef>
#include <vector>

#pragma GCC visibility push(default)

namespace nHierarchy_qor {

struct cPositionZ1 {
    struct sRecord {
        bool flag;
        void const* pointer;
        std::size_t word;
    };
    using htSlot = std::vector<sRecord>;

    std::vector<htSlot> slots;
};

class iSolution {
public:
    virtual ~iSolution() = default;
};

} // namespace nHierarchy_qor

#pragma GCC visibility pop
