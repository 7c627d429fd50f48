/*
 * Gathers the ports to offer from two sources: names given on the command line or in the
 * environment, and devices found by probing. The parsers return plain lists in the order given,
 * and ScanComPorts takes such a list as namedPorts. Named ports enter the result first and without
 * being opened, while a scanned port has to pass PortOpens.
 */
#include "platform/port_discovery.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>
#include <cstdlib>

namespace halvane {

std::vector<std::string> PortsFromArguments(const QStringList& arguments) {
    std::vector<std::string> ports;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // The value is stepped over so that it is not read as an option itself; a "--port" at the
        // very end has no value and is ignored.
        if (arg == QLatin1String("--port") && i + 1 < arguments.size()) {
            ports.push_back(arguments[++i].toStdString());
        } else if (arg.startsWith(QLatin1String("--port="))) {
            ports.push_back(arg.mid(7).toStdString());
        }
    }
    return ports;
}

std::vector<std::string> SplitPortList(const std::string& list) {
    std::vector<std::string> ports;
    std::size_t from = 0;
    while (from <= list.size()) {
        // With no colon left, find gives npos and min turns it into the list's end. "a::b" yields
        // "a" (0 to 1), nothing at 2, then "b" (3 to 4), and from = 5 ends the loop.
        const std::size_t colon = std::min(list.find(':', from), list.size());
        if (colon > from) {
            ports.push_back(list.substr(from, colon - from));
        }
        from = colon + 1;
    }
    return ports;
}

std::vector<std::string> PortsFromEnvironment() {
    const char* list = std::getenv("HALVANE_PORTS");
    return list ? SplitPortList(list) : std::vector<std::string>{};
}

bool PortOpens(const std::string& name) {
    QSerialPort port(QString::fromStdString(name));
    if (!port.open(QIODevice::ReadWrite)) {
        return false;
    }
    port.close();
    return true;
}

std::vector<std::string> ScanComPorts(const std::vector<std::string>& namedPorts) {
    std::vector<std::string> ports;
    const auto add = [&](const std::string& name) {
        if (ports.size() < kMaxListedPorts && std::find(ports.begin(), ports.end(), name) == ports.end()) {
            ports.push_back(name);
        }
    };
#ifdef _WIN32
    for (const auto& name : namedPorts) {
        add(name);
    }
    for (int n = 1; n <= 50; ++n) {
        const std::string name = "COM" + std::to_string(n);
        // The size is tested before the probe so that no further device is opened once the list is
        // full.
        if (ports.size() < kMaxListedPorts && PortOpens(name)) {
            add(name);
        }
        QCoreApplication::processEvents();
    }
#else
    for (const auto& name : namedPorts) {
        add(name);
    }
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const std::string name = info.systemLocation().toStdString();
        if (ports.size() < kMaxListedPorts && PortOpens(name)) {
            add(name);
        }
        QCoreApplication::processEvents();
    }
#endif
    return ports;
}

} // namespace halvane
