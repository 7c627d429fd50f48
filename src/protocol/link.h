#pragma once
// The serial line to the instrument. Incoming bytes go to a ByteSink (the packet router
// that feeds the reply and line matchers) as they arrive, on the protocol's thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"

namespace halvane {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void OnBytes(std::string_view bytes) = 0;
    // The same bytes with the time they reached the computer, taken by the port before
    // anything could hold them up; a sink that keeps lines' times overrides this.
    virtual void OnBytesArrived(std::string_view bytes, DateTime arrivedAt) {
        (void)arrivedAt;
        OnBytes(bytes);
    }
    // The input buffer was flushed: bytes of a half-received packet are gone too.
    virtual void OnInputFlushed() = 0;
};

class Link {
public:
    virtual ~Link() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Takes effect at once when open, otherwise at the next Open().
    virtual bool SetBaudRate(int baud) = 0;
    virtual int BaudRate() const = 0;

    // False when the bytes could not be handed to the line (closed port, write error).
    virtual bool Send(std::string_view bytes) = 0;
    virtual bool SendChar(char c) { return Send(std::string_view(&c, 1)); }

    virtual void FlushInput() = 0;
    virtual void FlushOutput() = 0;
    // Bytes written but not yet on the line.
    virtual std::size_t OutputPending() const = 0;

    // Why the last operation failed, for messages.
    virtual std::string LastError() const = 0;

    void SetByteSink(ByteSink* sink) { sink_ = sink; }
    // Who receives the bytes now (a file transfer borrows the line and gives it back).
    ByteSink* CurrentByteSink() const { return sink_; }

    // Called once when the port goes away under an open line (an adaptor unplugged, a
    // device removed), with the reason; the line is closed by then. One listener.
    void SetLostListener(std::function<void(const std::string&)> listener) { lost_ = std::move(listener); }

protected:
    void Deliver(std::string_view bytes) {
        if (sink_ != nullptr && !bytes.empty()) {
            sink_->OnBytes(bytes);
        }
    }
    void Deliver(std::string_view bytes, DateTime arrivedAt) {
        if (sink_ != nullptr && !bytes.empty()) {
            sink_->OnBytesArrived(bytes, arrivedAt);
        }
    }
    void NotifyInputFlushed() {
        if (sink_ != nullptr) {
            sink_->OnInputFlushed();
        }
    }
    void NotifyLost(const std::string& reason) {
        if (lost_) {
            lost_(reason);
        }
    }

private:
    ByteSink* sink_ = nullptr;
    std::function<void(const std::string&)> lost_;
};

} // namespace halvane
