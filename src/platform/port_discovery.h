#pragma once
// Which serial ports the operator can choose from. Windows: "COM1" to "COM50", those
// that open (a port another program holds does not). Elsewhere: the ports the operator
// named (with --port PATH or HALVANE_PORTS), then the serial devices Qt finds that can
// be opened exclusively. At most ten either way; every port probed is closed again.

#include <QStringList>

#include <string>
#include <vector>

namespace halvane {

inline constexpr std::size_t kMaxListedPorts = 10;

// Ports named with "--port PATH" or "--port=PATH", in order.
std::vector<std::string> PortsFromArguments(const QStringList& arguments);
// Ports named in HALVANE_PORTS, separated by ":".
std::vector<std::string> PortsFromEnvironment();
// Parses a ":"-separated list, skipping empty entries.
std::vector<std::string> SplitPortList(const std::string& list);

// True when the port opens for reading and writing (it is closed again at once).
bool PortOpens(const std::string& name);

std::vector<std::string> ScanComPorts(const std::vector<std::string>& namedPorts);

} // namespace halvane
