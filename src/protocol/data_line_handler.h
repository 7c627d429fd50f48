#pragma once
// Where the protocol hands the lines an instrument sends while it runs. The handler turns
// a line into a sample (or ignores it, e.g. while a data file is displayed).

#include <string>

namespace halvane {

class DataLineHandler {
public:
    virtual ~DataLineHandler() = default;
    // `line` is the received line, trimmed; lines holding "ERROR" never get here.
    virtual void OnDataLine(const std::string& line) = 0;
};

} // namespace halvane
