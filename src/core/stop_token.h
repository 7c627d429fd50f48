#pragma once
// The operator's "stop": asked once, it ends whatever watches it (waits, sequences,
// transfers, translations) at their next look, and stays asked until its owner clears it
// for the next operation. The one who starts operations owns the token; everything that
// must stop only looks at it.

namespace halvane {

class StopToken {
public:
    StopToken() = default;
    StopToken(const StopToken&) = delete;
    StopToken& operator=(const StopToken&) = delete;

    void Request() { requested_ = true; }
    void Clear() { requested_ = false; }
    bool Requested() const { return requested_; }

private:
    bool requested_ = false;
};

} // namespace halvane
