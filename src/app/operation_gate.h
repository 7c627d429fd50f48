#pragma once
// The one owner of "an operation is running": a second operation is refused while one
// runs, and whoever shows actions (windows, menus) hears when that changes, so it can
// disable them and put off closing until the operation is over.

#include <functional>

namespace halvane::app {

enum class Operation {
    None,
    Connect,    // interrupt, identify, read
    ChangeBaud, // move the instrument and the port to another rate
    Setup,      // write, pause, read back
    Run,        // from the run command until the instrument is stopped again
    Erase,
    Upload,
    Translate,
    Convert,  // a data file to a survey format
    OpenFile, // a data file read into the store for display
};

class OperationGate {
public:
    // Starts `operation`; false (nothing changes) while another one runs.
    bool TryBegin(Operation operation);
    // Ends the operation in progress.
    void End();

    Operation Current() const { return current_; }
    bool Busy() const { return current_ != Operation::None; }

    // Told the new operation each time it changes (None when one ends).
    void SetObserver(std::function<void(Operation)> observer) { observer_ = std::move(observer); }

private:
    Operation current_ = Operation::None;
    std::function<void(Operation)> observer_;
};

// Holds the gate for one scope when it was granted. Without a gate (a caller that shares
// none) there is nothing to hold and the operation is always granted.
class OperationScope {
public:
    OperationScope(OperationGate& gate, Operation operation) : OperationScope(&gate, operation) {}
    OperationScope(OperationGate* gate, Operation operation)
        : gate_(gate), held_(gate != nullptr && gate->TryBegin(operation)),
          granted_(gate == nullptr || held_) {}
    ~OperationScope() {
        if (held_) {
            gate_->End();
        }
    }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    bool Granted() const { return granted_; }
    // Keeps the gate held after the scope (a run holds it until it is stopped).
    void Keep() { held_ = false; }

private:
    OperationGate* gate_;
    bool held_;
    bool granted_;
};

} // namespace halvane::app
