/*
 * Switches between idle and one running operation; current_ changes before the observer is called,
 * so the observer already sees the new state.
 */
#include "app/operation_gate.h"

namespace halvane::app {

bool OperationGate::TryBegin(Operation operation) {
    if (Busy() || operation == Operation::None) {
        return false;
    }
    current_ = operation;
    if (observer_) {
        observer_(current_);
    }
    return true;
}

void OperationGate::End() {
    if (!Busy()) {
        return;
    }
    current_ = Operation::None;
    if (observer_) {
        observer_(current_);
    }
}

} // namespace halvane::app
