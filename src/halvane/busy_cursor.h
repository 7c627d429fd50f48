#pragma once
// The hourglass while an engine works: nested requests are counted, and whatever is still
// shown when the owner goes is taken back, so a sequence that ends early never leaves
// the program with a busy cursor.

namespace halvane::gui {

class BusyCursor {
public:
    BusyCursor() = default;
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void Set(bool busy);

private:
    int depth_ = 0;
};

} // namespace halvane::gui
