#pragma once
// Alt keys for the buttons of a page: each caption without one gets an "&" before a letter
// no other caption of the page uses, preferring the first letter of a word; captions that
// have one keep it. A caption with no free letter stays without.

#include <string>
#include <vector>

namespace halvane::app {

std::vector<std::string> AssignMnemonics(const std::vector<std::string>& captions);

} // namespace halvane::app
