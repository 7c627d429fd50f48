#include "platform/qt_serial_link.h"

#include <QByteArray>

#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace halvane {
namespace {

constexpr const char* kInUse = "the port is in use by another program";

// The device behind a link or another name of it ("/dev/serial/by-id/...",
// "/tmp/halvane-port" -> "/dev/pts/3"), so that every name of one device takes the same
// lock file.
std::string DevicePath(const std::string& portName) {
#ifdef _WIN32
    return portName;
#else
    std::error_code ec;
    const std::filesystem::path device = std::filesystem::canonical(portName, ec);
    return ec ? portName : device.string();
#endif
}

// Why an open was refused although the device itself may be read and written: its lock
// file is held, or the device is open exclusively elsewhere.
bool HeldByAnotherProgram(QSerialPort::SerialPortError error, const std::string& device) {
#ifdef _WIN32
    // "Access denied" on a COM port means another program has it open.
    return error == QSerialPort::PermissionError;
#else
    return error == QSerialPort::PermissionError && ::access(device.c_str(), R_OK | W_OK) == 0;
#endif
}

} // namespace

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
    const std::string device = DevicePath(portName_);
    port_.setPortName(QString::fromStdString(device));
    port_.setBaudRate(baud_);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Qt opens serial devices exclusively (a lock file, and TIOCEXCL where it exists).
    if (!port_.open(QIODevice::ReadWrite)) {
        lastError_ = portName_ + ": " +
                     (HeldByAnotherProgram(port_.error(), device) ? std::string(kInUse)
                                                                  : port_.errorString().toStdString());
        port_.clearError();
        return false;
    }
#ifndef _WIN32
    // TIOCEXCL does not stop root, and a lock file left by a program that ignores it does
    // not stop anything: a lock on the device itself, which every opener through this
    // class takes whatever name it used, does.
    if (::flock(static_cast<int>(port_.handle()), LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        lastError_ = portName_ + ": " + (held ? std::string(kInUse) : std::string("cannot lock the port"));
        port_.close();
        port_.clearError();
        return false;
    }
#endif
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
