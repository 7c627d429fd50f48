#pragma once
// The fan-out after each counted sample ("UpdateData"): the recorder first, then every
// open display window, newest window first. A sink sees only the store, never another
// sink, so a window that fails or closes cannot disturb the recording.

#include <vector>

#include "acquisition/acquisition_state.h"
#include "core/channel_store.h"

namespace halvane {

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // Called once per counted sample; the newest sample is row store.SampleCount() - 1.
    // Sinks handle their own failures: nothing may escape into the parser.
    virtual void OnSample(const ChannelStore& store) = 0;
};

class SampleFanOut {
public:
    // The recorder is always served first; nullptr removes it.
    void SetRecorder(SampleSink* recorder) { recorder_ = recorder; }
    // Display windows in the order they were opened; they are served from the last to the
    // first, as the main window walks its child windows.
    void AddDisplay(SampleSink* display);
    void RemoveDisplay(SampleSink* display);
    const std::vector<SampleSink*>& Displays() const { return displays_; }

    void SetMessagePump(MessagePump pump) { pump_ = std::move(pump); }

    // Appends the newest sample to the recording, updates every display and lets
    // pending messages run.
    void UpdateData(const ChannelStore& store);

private:
    SampleSink* recorder_ = nullptr;
    std::vector<SampleSink*> displays_;
    MessagePump pump_;
};

} // namespace halvane
