#pragma once

#include <string>

namespace quorvel {

// Names a parameterised case after the `name` member of its parameter.
struct CaseName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& testCase) const {
        return testCase.param.name;
    }
};

}  // namespace quorvel
