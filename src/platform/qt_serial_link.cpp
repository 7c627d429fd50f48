#include "platform/qt_serial_link.h"

#include <QByteArray>

namespace halvane {

QtSerialLink::QtSerialLink(std::string portName, const Clock* clock)
    : ownClock_(clock == nullptr ? std::make_unique<SystemClock>() : nullptr),
      clock_(clock != nullptr ? clock : ownClock_.get()), portName_(std::move(portName)) {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] { OnReadyRead(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError e) { OnError(e); });
}

QtSerialLink::~QtSerialLink() {
    port_.disconnect();
    if (port_.isOpen()) {
        port_.close();
    }
}

bool QtSerialLink::Open() {
    if (port_.isOpen()) {
        return true;
    }
    if (portName_.empty()) {
        lastError_ = "no serial port chosen";
        return false;
    }
    port_.setPortName(QString::fromStdString(portName_));
    port_.setBaudRate(baud_);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Qt opens serial devices exclusively (a lock file, and TIOCEXCL where it exists).
    if (!port_.open(QIODevice::ReadWrite)) {
        lastError_ = portName_ + ": " + port_.errorString().toStdString();
        port_.clearError();
        return false;
    }
    // A pseudo-terminal or a USB adaptor may have no modem lines: failing to set them
    // is no reason to give up the port.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(false);
    port_.clearError();
    lastError_.clear();
    return true;
}

void QtSerialLink::Close() {
    if (port_.isOpen()) {
        port_.close();
    }
}

bool QtSerialLink::SetBaudRate(int baud) {
    if (baud <= 0) {
        lastError_ = "invalid baud rate " + std::to_string(baud);
        return false;
    }
    baud_ = baud;
    if (port_.isOpen() && !port_.setBaudRate(baud)) {
        lastError_ = portName_ + ": " + port_.errorString().toStdString();
        port_.clearError();
        return false;
    }
    return true;
}

bool QtSerialLink::Send(std::string_view bytes) {
    if (!port_.isOpen()) {
        lastError_ = portName_ + ": port not open";
        return false;
    }
    const qint64 written = port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size())) {
        lastError_ = portName_ + ": " + port_.errorString().toStdString();
        port_.clearError();
        return false;
    }
    port_.flush();
    return true;
}

void QtSerialLink::FlushInput() {
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Input);
        port_.readAll(); // what Qt had already read from the device
    }
    arrived_.clear();
    NotifyInputFlushed();
}

void QtSerialLink::FlushOutput() {
    if (port_.isOpen()) {
        port_.clear(QSerialPort::Output);
    }
}

std::size_t QtSerialLink::OutputPending() const {
    return port_.isOpen() ? static_cast<std::size_t>(port_.bytesToWrite()) : 0;
}

void QtSerialLink::OnReadyRead() {
    const DateTime now = clock_->Now();
    QByteArray data = port_.readAll();
    if (data.isEmpty()) {
        return;
    }
    arrived_.push_back({std::move(data), now});
    // Qt does not report more bytes while a handler of this signal runs, so the receiver
    // is served from the event loop instead.
    if (!deliveryPosted_) {
        deliveryPosted_ = true;
        QMetaObject::invokeMethod(
            &port_, [this] { DeliverArrived(); }, Qt::QueuedConnection);
    }
}

void QtSerialLink::DeliverArrived() {
    deliveryPosted_ = false;
    // A receiver that lets events run may be served again from within; it keeps the
    // order, as each chunk is taken off the front before it is handed on.
    while (!arrived_.empty()) {
        const Arrival chunk = std::move(arrived_.front());
        arrived_.pop_front();
        Deliver(std::string_view(chunk.bytes.constData(), static_cast<std::size_t>(chunk.bytes.size())),
                chunk.at);
    }
}

void QtSerialLink::OnError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError) {
        return;
    }
    lastError_ = portName_ + ": " + port_.errorString().toStdString();
    // The device went away: an unplugged adaptor reports a resource error, a
    // pseudo-terminal whose other side closed a failed read (again and again, as the
    // line keeps signalling). Later sends fail instead of hanging, and whoever waits on
    // the line hears of it now.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (gone && port_.isOpen()) {
        port_.close();
        NotifyLost(lastError_);
    }
}

} // namespace halvane
