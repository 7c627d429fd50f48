#pragma once
// A serial line to an in-process instrument model on the virtual clock. Both ends have a
// line speed: when the PC's rate differs from the instrument's, neither understands the
// other (the instrument decides for its side, this link garbles what reaches the PC).
// Every write is kept in a transcript so tests can check the exact texts sent.

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/link.h"
#include "protocol/virtual_clock.h"
#include "sim/instrument_model.h"

namespace halvane {

class ModelLink final : public Link, public VirtualEventSource {
public:
    struct Write {
        std::int64_t atMs;
        std::string bytes;
        int baud;
    };

    ModelLink(VirtualClock& clock, sim::InstrumentModel& model);
    ~ModelLink() override;

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool SetBaudRate(int baud) override;
    int BaudRate() const override { return baud_; }
    bool Send(std::string_view bytes) override;
    void FlushInput() override;
    void FlushOutput() override {}
    std::size_t OutputPending() const override { return 0; }
    std::string LastError() const override { return lastError_; }

    std::optional<std::int64_t> NextDue() const override;
    void RunDue(std::int64_t nowMs) override;

    // Makes the next sends fail, as a broken port would.
    void SetFailWrites(bool fail) { failWrites_ = fail; }
    // The adaptor is pulled out: the line closes and its listener hears of it.
    void Unplug();
    // The wire from the instrument is cut: nothing it sends arrives any more, while the
    // port stays open.
    void CutInstrumentOutput() { inputCut_ = true; }
    // Every digit the instrument sends arrives damaged: lines still come, numbers do not.
    void DamageInstrumentDigits() { digitsDamaged_ = true; }

    const std::vector<Write>& Writes() const { return writes_; }
    // Everything written, in order.
    std::string WrittenText() const;
    // Everything written, cut into commands at each "\r\n" (terminators removed).
    std::vector<std::string> WrittenCommands() const;
    void ClearTranscript() { writes_.clear(); }

private:
    VirtualClock& clock_;
    sim::InstrumentModel& model_;
    bool open_ = false;
    bool failWrites_ = false;
    bool unplugged_ = false;
    bool inputCut_ = false;
    bool digitsDamaged_ = false;
    int baud_ = 19200;
    std::string lastError_;
    std::vector<Write> writes_;
};

} // namespace halvane
