#pragma once
// The program's command line: "halvane [--port PATH]... [wait options] [FILE]". FILE is a recorded or
// translated data file, opened as "Open File" does, so a file manager can open data
// files with Halvane.

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include "protocol/protocol_bounds.h"

namespace halvane::gui {

struct CommandLine {
    QString FileToOpen;
    std::vector<std::string> Ports; // --port, then HALVANE_PORTS
    std::optional<int> QuitAfterMs; // closes the window as the operator would (tests)
    // --reply-timeout, --interrupt-time, --silence-limit: the protocol's waits.
    ProtocolBounds Bounds;
    // --verify-reads: readings asked until two replies agree ("Verify readings" on).
    bool VerifyReadings = false;
    bool ShowHelp = false;
    bool ShowVersion = false;
    QString HelpText;
    QString Error; // the arguments could not be understood
};

CommandLine ParseCommandLine(const QStringList& arguments, const std::vector<std::string>& environmentPorts);

} // namespace halvane::gui
