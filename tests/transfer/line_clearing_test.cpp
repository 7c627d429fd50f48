// Clearing the line after a Zmodem session, on the virtual clock: the settling delay after
// the CAN runs ends once the instrument has answered all it was sent and fallen quiet, and
// never before; without answers it runs its whole time.

#include "transfer/zmodem_link_reception.h"

#include "protocol/virtual_clock.h"
#include "sim/instrument_model.h"
#include "support/model_link.h"
#include "zmodem_test_sender.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace halvane::testing {
namespace {

// An instrument that sends one file once the receiver has spoken, then answers each line
// end after the CAN runs with a prompt after `answerMs`; with `finishPromptMs` it also
// gives a prompt of its own that long after its transfer ends, and with
// `missesFirstLineEnd` the first line end reaches its ending sender instead (as sz
// swallows it) and is never answered.
class ClosingModel final : public sim::InstrumentModel {
public:
    std::optional<std::int64_t> answerMs = 20;
    std::optional<std::int64_t> finishPromptMs;
    bool missesFirstLineEnd = false;

    void Receive(std::string_view bytes, int, std::int64_t nowMs) override {
        if (!streamed_ && bytes.find('*') != std::string_view::npos) {
            streamed_ = true;
            const std::int64_t end = nowMs + 1;
            Queue(end, ScriptedSender{}.WholeFile("FILE0001", std::string(3000, 'x'), 1024) + "OO");
            if (finishPromptMs) {
                Queue(end + *finishPromptMs, "\r\n>");
            }
            return;
        }
        closing_ = closing_ || bytes.find(std::string(5, '\x18')) != std::string_view::npos;
        for (char c : bytes) {
            if (c != '\r' || !closing_) {
                continue;
            }
            if (missesFirstLineEnd && lineEnds_++ == 0) {
                continue;
            }
            if (answerMs) {
                Queue(nowMs + *answerMs, "\r\n>");
            }
        }
    }
    void Advance(std::int64_t) override {}
    std::string TakeOutput(std::int64_t nowMs) override {
        std::string out;
        while (!due_.empty() && due_.begin()->first <= nowMs) {
            out += due_.begin()->second;
            due_.erase(due_.begin());
        }
        return out;
    }
    std::optional<std::int64_t> NextEventTime() const override {
        return due_.empty() ? std::nullopt : std::optional<std::int64_t>(due_.begin()->first);
    }
    int BaudRate() const override { return 115200; }

private:
    void Queue(std::int64_t atMs, const std::string& bytes) { due_.emplace(atMs, bytes); }

    bool streamed_ = false;
    bool closing_ = false;
    int lineEnds_ = 0;
    std::multimap<std::int64_t, std::string> due_;
};

struct Closing {
    std::int64_t lastLineEndMs = 0;
    std::int64_t endMs = 0;
    bool answersLeft = false;           // the instrument still had something to say
    std::vector<std::int64_t> workAtMs; // when our own work ran during the last delay
};

Closing Clear(ClosingModel& model) {
    VirtualClock clock;
    ModelLink link(clock, model);
    link.SetBaudRate(115200);
    link.Open();
    TLinkState linkState;
    ZmodemLinkReception reception(link, clock, linkState);
    RecordingSink sink;
    Closing c;
    const ZmodemResult result =
        reception.Receive(sink, ReceptionSettings{}, {}, [&] { c.workAtMs.push_back(clock.NowMs()); });
    EXPECT_EQ(result.outcome, ZmodemOutcome::Completed) << result.reason;
    EXPECT_EQ(sink.content, std::string(3000, 'x'));
    for (const auto& w : link.Writes()) {
        if (w.bytes == "\r\n") {
            c.lastLineEndMs = w.atMs;
        }
    }
    c.endMs = clock.NowMs();
    c.answersLeft = model.NextEventTime().has_value();
    return c;
}

TEST(LineClearing, LastSettlingDelayEndsOnceEveryLineEndIsAnsweredAndTheLineIsQuiet) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> answerMs;
        std::optional<std::int64_t> finishPromptMs;
        bool missesFirstLineEnd;
        std::int64_t afterLastLineEndMs; // until the reception returned
    };
    for (const Case& c : {
             // Its own prompt at once, then the answer to the first line end, and the
             // answer to the second still comes: after it, the line stays quiet for the
             // longest answer time (15 ms) before the delay ends.
             Case{"prompt at the end and both answers", 20, 5, false, 35},
             // The same with slow answers: the second answer comes 1 ms after the first,
             // well within the quiet time, and the whole delay bounds the wait.
             Case{"early prompt, slow answers", 60, 1, false, 119},
             // The first line end went to the ending sender: two prompts only.
             Case{"first line end swallowed", 20, 1, true, 40},
             // No prompt of its own: the answers, then as long a quiet line.
             Case{"no prompt of its own", 30, std::nullopt, false, 60},
             // Silent after the transfer: each wait runs its whole 100 ms.
             Case{"silent", std::nullopt, std::nullopt, false, 200},
         }) {
        SCOPED_TRACE(c.what);
        ClosingModel model;
        model.answerMs = c.answerMs;
        model.finishPromptMs = c.finishPromptMs;
        model.missesFirstLineEnd = c.missesFirstLineEnd;
        const Closing closing = Clear(model);
        EXPECT_FALSE(closing.answersLeft);
        EXPECT_EQ(closing.endMs - closing.lastLineEndMs, c.afterLastLineEndMs);
        // Our own work runs once, when the last line end has had its answer or its time.
        ASSERT_EQ(closing.workAtMs.size(), 1u);
        EXPECT_GT(closing.workAtMs[0], closing.lastLineEndMs);
        EXPECT_LE(closing.workAtMs[0], closing.endMs);
    }
}

} // namespace
} // namespace halvane::testing
