// Appending a sample to a full store (1439 rows x 30 channels): the ring against the
// straightforward store that shifts every row down by one. Prints both and the ratio.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/channel_store.h"

namespace {

using halvane::MaxChannels;
using halvane::SampleCapacity;

// The plain shifting window: every append at capacity copies 1439 rows of 30 texts.
class ShiftingStore {
public:
    // All rows are allocated up front, including one row past the SampleCapacity - 1 that are
    // kept; a new sample is written there before the shift.
    ShiftingStore()
        : values_(SampleCapacity, std::vector<std::string>(MaxChannels, "0.000")), dates_(SampleCapacity),
          times_(SampleCapacity) {}

    // Below capacity the row is simply added at count_. Once count_ is SampleCapacity - 1, the
    // sample goes into the last row and the shift moves it to SampleCapacity - 2, where Newest
    // looks for it. `row` must hold at least MaxChannels texts.
    void Append(const std::vector<std::string>& row, double date, double time) {
        dates_[count_] = date;
        times_[count_] = time;
        for (int s = 0; s < MaxChannels; ++s) {
            values_[count_][s] = row[s];
        }
        if (count_ >= SampleCapacity - 1) {
            // Rows are taken in ascending order, so each is copied up before the next step
            // overwrites it; the oldest row drops out.
            for (int r = 0; r < SampleCapacity - 1; ++r) {
                dates_[r] = dates_[r + 1];
                times_[r] = times_[r + 1];
                for (int s = 0; s < MaxChannels; ++s) {
                    values_[r][s] = values_[r + 1][s];
                }
            }
        }
        if (count_ < SampleCapacity - 1) {
            ++count_;
        }
    }
    // Needs at least one Append before it, as count_ - 1 would otherwise be -1.
    const std::string& Newest(int slot) const { return values_[count_ - 1][slot]; }

private:
    std::vector<std::vector<std::string>> values_;
    std::vector<double> dates_, times_;
    // Rows in use and the next row to write; it stops at SampleCapacity - 1.
    int count_ = 0;
};

// One text per slot: MakeRow(12) gives "12.300" for slot 3, and again for slot 13.
std::vector<std::string> MakeRow(int n) {
    std::vector<std::string> row;
    for (int s = 0; s < MaxChannels; ++s) {
        row.push_back(std::to_string(n % 1000) + "." + std::to_string(s % 10) + "00");
    }
    return row;
}

template <typename F> double NanosecondsPerCall(int calls, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        f(i);
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

} // namespace

int main() {
    // Rows are made beforehand, so that building the texts stays out of both timings.
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 64; ++i) {
        rows.push_back(MakeRow(i));
    }

    halvane::ChannelStore ring;
    ring.Empty(0, 0);
    ShiftingStore shifting;
    // The last of these SampleCapacity appends is the first that shifts.
    for (int i = 0; i < SampleCapacity; ++i) { // fill both to capacity first
        shifting.Append(rows[i % 64], 1, 0.5);
        ring.SetStagingTimestamp(1, 0.5);
        for (int s = 0; s < MaxChannels; ++s) {
            ring.SetStagingValue(s, rows[i % 64][s]);
        }
        ring.CommitSample();
    }

    // Summing the lengths and printing the sum keeps the compiler from dropping the measured work
    // as unused.
    std::size_t sink = 0;
    const double shiftNs = NanosecondsPerCall(2000, [&](int i) {
        shifting.Append(rows[i % 64], 1, 0.5);
        sink += shifting.Newest(i % MaxChannels).size();
    });
    // Staging all the values is timed too, as Append above also copies a whole row in. The ring
    // gets more calls, and dividing by the number of calls keeps the two figures comparable.
    const double ringNs = NanosecondsPerCall(200000, [&](int i) {
        ring.SetStagingTimestamp(1, 0.5);
        const auto& row = rows[i % 64];
        for (int s = 0; s < MaxChannels; ++s) {
            ring.SetStagingValue(s, row[s]);
        }
        ring.CommitSample();
        sink += ring.Value(i % MaxChannels, ring.SampleCount() - 1).size();
    });

    std::printf("Append at capacity (%d rows x %d channels)\n", SampleCapacity - 1, MaxChannels);
    std::printf("  shifting store: %12.0f ns per sample\n", shiftNs);
    std::printf("  ring store:     %12.0f ns per sample\n", ringNs);
    std::printf("  ratio:          %12.1f x faster (target: at least 100 x)\n", shiftNs / ringNs);
    std::printf("  (checksum %zu)\n", sink);
    return 0;
}
