#include "acquisition/sample_sink.h"

#include <algorithm>

namespace halvane {

void SampleFanOut::AddDisplay(SampleSink* display) {
    if (display && std::find(displays_.begin(), displays_.end(), display) == displays_.end()) {
        displays_.push_back(display);
    }
}

void SampleFanOut::RemoveDisplay(SampleSink* display) {
    displays_.erase(std::remove(displays_.begin(), displays_.end(), display), displays_.end());
}

void SampleFanOut::UpdateData(const ChannelStore& store) {
    if (recorder_) {
        recorder_->OnSample(store);
    }
    // A window may close itself while it updates: walk a copy, and skip windows that are
    // gone by the time their turn comes.
    const std::vector<SampleSink*> displays = displays_;
    for (auto it = displays.rbegin(); it != displays.rend(); ++it) {
        if (std::find(displays_.begin(), displays_.end(), *it) != displays_.end()) {
            (*it)->OnSample(store);
        }
    }
    LetMessagesRun(pump_);
}

} // namespace halvane
