// The display windows are shown at most once per repaint interval however fast samples
// come (tables and charts each at their own interval), the first sample after a quiet spell at once, and
// never more than one showing is on its way.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/repaint_pacer.h"

namespace halvane::app {
namespace {

struct Step {
    enum { Take, Show } What;
    std::int64_t TickMs;
    std::optional<std::int64_t> Delay; // what SampleTaken answers
};

TEST(RepaintPacer, ShowsAtMostOncePerIntervalAndAtOnceAfterAQuietSpell) {
    for (const std::int64_t I : {kRepaintIntervalMs, kChartRepaintIntervalMs}) {
        const std::vector<Step> steps = {
            {Step::Take, 1000, 0},             // the first sample: at once
            {Step::Take, 1010, std::nullopt},  // already on its way
            {Step::Show, 1012, {}},            //
            {Step::Take, 1060, I - 48},        // 16 Hz: waits for the rest of the interval
            {Step::Take, 1090, std::nullopt},  //
            {Step::Show, 1012 + I, {}},        //
            {Step::Take, 1012 + I + 5, I - 5}, //
            {Step::Show, 1012 + 2 * I, {}},    //
            {Step::Take, 5000, 0},             // a slow instrument: every sample at once
            {Step::Show, 5001, {}},            //
            {Step::Take, 4000, 0},             // the clock went back: at once, never a long wait
        };
        RepaintPacer pacer(I);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            if (s.What == Step::Show) {
                pacer.Shown(s.TickMs);
                EXPECT_FALSE(pacer.Due()) << "step " << i;
            } else {
                EXPECT_EQ(pacer.SampleTaken(s.TickMs), s.Delay) << "interval " << I << ", step " << i;
                EXPECT_TRUE(pacer.Due()) << "step " << i;
            }
        }
    }
}

// Charts, whose redrawing costs most, are shown less often than the tables.
TEST(RepaintPacer, ChartsHaveALaneOfTheirOwnAtALongerInterval) {
    for (const DisplayKind kind : {DisplayKind::Simple, DisplayKind::Scroll, DisplayKind::LastData}) {
        EXPECT_EQ(LaneOf(kind), RepaintLane::Tables);
    }
    for (const DisplayKind kind : {DisplayKind::Graph, DisplayKind::Profile}) {
        EXPECT_EQ(LaneOf(kind), RepaintLane::Charts);
    }
    EXPECT_EQ(RepaintIntervalMs(RepaintLane::Tables), kRepaintIntervalMs);
    EXPECT_GT(RepaintIntervalMs(RepaintLane::Charts), RepaintIntervalMs(RepaintLane::Tables));
    EXPECT_LE(RepaintIntervalMs(RepaintLane::Charts), 250); // still four times a second
}

} // namespace
} // namespace halvane::app
