#pragma once
// In-process upload tests: a simulated instrument whose uploads are sent by a scripted
// Zmodem sender on the virtual clock and an operator with scripted answers.

#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/ui.h"
#include "sim/instrument_model.h"
#include "support/agreeing_translate_questions.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "zmodem_test_sender.h"

namespace halvane::testing {

// Wraps an instrument model: when it accepts a download command, the file goes out as a
// Zmodem session once the PC's receiver has spoken, and the model gets its line back
// after the closing "OO".
class ZmodemSendingModel final : public sim::InstrumentModel {
public:
    enum class Behaviour {
        Send,      // the whole file
        Cancel,    // the sender cancels at once
        Silent,    // the sender never says anything
        Truncated, // the data stops half-way and the sender goes quiet
        NoEof,     // every byte of the file arrives, then the sender goes quiet
        Endless,   // the sender repeats its file offer every few seconds, never sending data
        // Whole sessions whose file is not the one in the file table: half of it, or 5000
        // more bytes, offered as what is sent (as sz offers a file cut short on its disk)
        // or as the file table's size (a sender that lies).
        Short,
        ShortOfferedWhole,
        Padded,
        PaddedOfferedWhole,
    };

    // The bytes Padded and PaddedOfferedWhole add.
    static constexpr std::size_t kPadding = 5000;

    // Endless: the pause between offers.
    static constexpr std::int64_t kOfferRepeatMs = 5000;

    explicit ZmodemSendingModel(sim::InstrumentModel& inner) : inner_(inner) {}

    // How the n-th upload (0-based) goes; Send when not set.
    std::vector<Behaviour> behaviours;
    std::vector<sim::UploadRequest> requests;
    // What the PC sent while each transfer ran.
    std::vector<std::string> receivedDuringTransfer;

    void Receive(std::string_view bytes, int pcBaud, std::int64_t nowMs) override {
        if (active_) {
            receivedDuringTransfer.back() += bytes;
            // A run of CAN ends the sender, as it ends sz.
            if (receivedDuringTransfer.back().find(std::string(5, '\x18')) != std::string::npos) {
                EndTransfer(nowMs);
                return;
            }
            // The file goes out once the receiver has announced itself (the rest of the
            // command line may still arrive first).
            if (!streaming_ && !streamed_ && Current() != Behaviour::Silent &&
                bytes.find('*') != std::string_view::npos) {
                streaming_ = true;
                streamAtMs_ = nowMs + 10;
            }
            return;
        }
        inner_.Receive(bytes, pcBaud, nowMs);
        CheckForRequest(nowMs);
    }
    void Advance(std::int64_t nowMs) override {
        inner_.Advance(nowMs);
        if (active_ && !streaming_ && Quiet() && nowMs >= silentUntilMs_) {
            EndTransfer(nowMs);
        }
        CheckForRequest(nowMs);
    }
    std::string TakeOutput(std::int64_t nowMs) override {
        std::string out = inner_.TakeOutput(nowMs);
        if (active_ && streaming_ && nowMs >= streamAtMs_) {
            out += stream_;
            streamed_ = true;
            if (Current() == Behaviour::Endless) {
                streamAtMs_ = nowMs + kOfferRepeatMs;
            } else if (Current() != Behaviour::NoEof) {
                EndTransfer(nowMs);
            } else {
                streaming_ = false;
                silentUntilMs_ = nowMs + 90000;
            }
        }
        return out;
    }
    std::optional<std::int64_t> NextEventTime() const override {
        std::optional<std::int64_t> next = inner_.NextEventTime();
        const auto consider = [&next](std::int64_t t) { next = next ? std::min(*next, t) : t; };
        if (active_ && streaming_) {
            consider(streamAtMs_);
        }
        if (active_ && !streaming_ && Quiet()) {
            consider(silentUntilMs_);
        }
        return next;
    }
    int BaudRate() const override { return inner_.BaudRate(); }

private:
    // Behaviours after which the sender says nothing more and finally gives up.
    bool Quiet() const { return Current() == Behaviour::Silent || Current() == Behaviour::NoEof; }
    Behaviour Current() const {
        const std::size_t n = requests.size() - 1;
        return n < behaviours.size() ? behaviours[n] : Behaviour::Send;
    }
    void CheckForRequest(std::int64_t nowMs) {
        if (active_) {
            return;
        }
        auto request = inner_.TakeUploadRequest();
        if (!request) {
            return;
        }
        requests.push_back(*request);
        receivedDuringTransfer.emplace_back();
        active_ = true;
        streaming_ = false;
        streamed_ = false;
        // A sender that never speaks gives up after a while, as sz does.
        silentUntilMs_ = nowMs + 90000;
        const ScriptedSender sender;
        const std::size_t block = request->largeBlocks ? 1024u * request->blockCount : 1024u;
        switch (Current()) {
        case Behaviour::Send:
            stream_ = sender.WholeFile(request->fileName, request->content, block) + "OO";
            break;
        case Behaviour::Cancel:
            stream_ = std::string(10, '\x18');
            break;
        case Behaviour::Silent:
            stream_.clear();
            break;
        case Behaviour::NoEof:
            stream_ = "rz\r" + sender.Header(zmodem::FrameType::RQInit) +
                      sender.FileOffer(request->fileName, request->content.size()) +
                      sender.DataFrame(0, request->content, block);
            break;
        case Behaviour::Endless:
            stream_ = sender.FileOffer(request->fileName, request->content.size());
            break;
        case Behaviour::Short:
        case Behaviour::ShortOfferedWhole:
        case Behaviour::Padded:
        case Behaviour::PaddedOfferedWhole: {
            const bool shorter = Current() == Behaviour::Short || Current() == Behaviour::ShortOfferedWhole;
            const bool offeredWhole =
                Current() == Behaviour::ShortOfferedWhole || Current() == Behaviour::PaddedOfferedWhole;
            const std::string sent = shorter ? request->content.substr(0, request->content.size() / 2)
                                             : request->content + std::string(kPadding, '\x5A');
            stream_ = sender.WholeFile(request->fileName, sent, block,
                                       offeredWhole ? request->content.size() : sent.size()) +
                      "OO";
            break;
        }
        case Behaviour::Truncated: {
            const std::string whole = sender.WholeFile(request->fileName, request->content, block);
            stream_ = whole.substr(0, whole.size() / 2);
            break;
        }
        }
    }
    void EndTransfer(std::int64_t nowMs) {
        active_ = false;
        streaming_ = false;
        inner_.FinishUpload(nowMs);
    }

    sim::InstrumentModel& inner_;
    bool active_ = false;
    bool streaming_ = false;
    bool streamed_ = false;
    std::int64_t streamAtMs_ = 0;
    std::int64_t silentUntilMs_ = 0;
    std::string stream_;
};

// The operator: answers from a script (Yes for anything unscripted) and keeps what was
// shown.
class ScriptedUi final : public Ui {
public:
    std::deque<Answer> answers;
    std::vector<std::string> questions;
    std::vector<Buttons> buttons; // of each question
    std::vector<std::string> errors;
    std::vector<std::string> messages; // caption + ": " + text
    std::vector<std::string> status0;

    void SetStatus(int panel, const std::string& text) override {
        if (panel == 0) {
            status0.push_back(text);
        }
    }
    void SetBusy(bool) override {}
    Answer Ask(const std::string&, const std::string& text, Buttons offered) override {
        questions.push_back(text);
        buttons.push_back(offered);
        if (answers.empty()) {
            return Answer::Yes;
        }
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowMessage(const std::string& caption, const std::string& text) override {
        messages.push_back(caption + ": " + text);
    }
};

using test::AgreeingTranslateQuestions;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Every file below `root`, relative to it, sorted.
inline std::set<std::string> FilesBelow(const std::filesystem::path& root) {
    std::set<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files.insert(std::filesystem::relative(e.path(), root).generic_string());
        }
    }
    return files;
}

} // namespace halvane::testing
