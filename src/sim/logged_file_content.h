#pragma once
// The bytes of the files a simulated logger holds.

#include "core/date_time.h"

#include <cstdint>
#include <string>

namespace halvane::sim {

struct FamilyALogSpec {
    std::string fileName;
    std::string site;
    std::string softwareCode;
    std::string revision;
    std::string serialNo;
    DateTime start = 0.0;
    int records = 0;
    int channelCount = 0;
    std::uint64_t seed = 1;
};

// A family-A logged binary file.
std::string FamilyALoggedFileBytes(const FamilyALogSpec& spec);

} // namespace halvane::sim
