#pragma once
// The serial line to the instrument on a real port, through Qt SerialPort: 8 data bits,
// no parity, one stop bit, no flow control, RTS off, opened exclusively. Incoming bytes
// are handed on as they arrive, from the event loop.

#include <QSerialPort>

#include <string>

#include "protocol/link.h"

namespace halvane {

class QtSerialLink final : public Link {
public:
    // `portName`: "COM3" on Windows, a device path such as "/dev/ttyUSB0" elsewhere.
    explicit QtSerialLink(std::string portName = {});
    ~QtSerialLink() override;

    void SetPortName(std::string portName) { portName_ = std::move(portName); }
    const std::string& PortName() const { return portName_; }

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    bool SetBaudRate(int baud) override;
    int BaudRate() const override { return baud_; }
    bool Send(std::string_view bytes) override;
    void FlushInput() override;
    void FlushOutput() override;
    std::size_t OutputPending() const override;
    std::string LastError() const override { return lastError_; }

private:
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    std::string portName_;
    int baud_ = 19200;
    std::string lastError_;
};

} // namespace halvane
