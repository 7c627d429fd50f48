/*
 * Sends a command as one string or, for the compact family, character by character with the line
 * marked busy throughout, and flushes both directions of the port.
 */
#include "protocol/protocol_context.h"

namespace halvane {

bool ProtocolContext::Transmit(std::string_view text) {
    if (!CompactFamily()) {
        return port.Send(text);
    }
    LineBusyGuard busy(state.Link);
    for (const char c : text) {
        if (!port.SendChar(c)) {
            return false;
        }
        pump.WaitWithMessages(kCharacterPacingMs);
    }
    return true;
}

void ProtocolContext::FlushBoth() {
    port.FlushInput();
    port.FlushOutput();
}

} // namespace halvane
