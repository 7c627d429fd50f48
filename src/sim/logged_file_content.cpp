#include "sim/logged_file_content.h"

#include "sim/random_source.h"

namespace halvane::sim {

std::string FamilyALoggedFileBytes(const FamilyALogSpec& spec) {
    // A fixed-size header carrying the file name and site, then records of 16-bit
    // readings per channel.
    std::string bytes(426, '\0');
    bytes.replace(8, std::min<std::size_t>(spec.fileName.size(), 12), spec.fileName.substr(0, 12));
    bytes.replace(20, std::min<std::size_t>(spec.site.size(), 60), spec.site.substr(0, 60));
    RandomSource random(spec.seed);
    for (int r = 0; r < spec.records; ++r) {
        for (int c = 0; c < spec.channelCount; ++c) {
            bytes.push_back(static_cast<char>(random.Byte()));
            bytes.push_back(static_cast<char>(random.Byte()));
        }
    }
    return bytes;
}

} // namespace halvane::sim
