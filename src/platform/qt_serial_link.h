#pragma once
// The serial line to the instrument on a real port, through Qt SerialPort: 8 data bits,
// no parity, one stop bit, no flow control, RTS off, opened exclusively. Incoming bytes
// are stamped with the clock the moment the port reports them and handed on from the
// event loop right after, outside the port's own signal: whatever the receiver does with
// them (a window that opens a dialog, say) cannot hold up the reading and stamping of the
// bytes that follow.

#include <QSerialPort>

#include <deque>
#include <memory>
#include <string>

#include "protocol/link.h"

namespace halvane {

class QtSerialLink final : public Link {
public:
    // `portName`: "COM3" on Windows, a device path such as "/dev/ttyUSB0" elsewhere.
    // `clock` stamps the arrivals (the system clock when none is given); it must outlive
    // the link.
    explicit QtSerialLink(std::string portName = {}, const Clock* clock = nullptr);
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
    void DeliverArrived();
    void OnError(QSerialPort::SerialPortError error);

    struct Arrival {
        QByteArray bytes;
        DateTime at = 0;
    };

    QSerialPort port_;
    std::unique_ptr<SystemClock> ownClock_;
    const Clock* clock_;
    std::deque<Arrival> arrived_; // read and stamped, not yet handed on
    bool deliveryPosted_ = false;
    std::string portName_;
    int baud_ = 19200;
    std::string lastError_;
};

} // namespace halvane
