#pragma once
// A small instrument for protocol tests: a table of command -> reply, with commands that
// go unanswered or are refused a number of times, a line rate, and data lines after a
// run command. Replies are framed as instruments frame them: "\r\n" reply "\r\n>".

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/instrument_model.h"

namespace halvane::test {

class ScriptedInstrument final : public sim::InstrumentModel {
public:
    explicit ScriptedInstrument(int baud = 19200) : baud_(baud) {}

    // --- script ---------------------------------------------------------------------
    void Answer(const std::string& command, std::string reply) { replies_[command] = std::move(reply); }
    // The raw bytes sent for `command`, framing included (for truncated or odd replies).
    void AnswerRaw(const std::string& command, std::string bytes) { raw_[command] = std::move(bytes); }
    void Refuse(const std::string& command, int times) { refusals_[command] = times; }
    // Replies used, in order, before the table's reply (damaged replies, for instance).
    void AnswerFirst(const std::string& command, std::vector<std::string> replies) {
        for (auto& reply : replies) {
            first_[command].push_back(std::move(reply));
        }
    }
    // Falls silent for good when a command starting with `command` arrives.
    void SilentFrom(std::string command) { silentFrom_ = std::move(command); }
    void Ignore(const std::string& command) { ignored_.insert(command); }
    // Commands with arguments not in the table are acknowledged (empty reply).
    void AcknowledgeWrites(bool on) { ackWrites_ = on; }
    void SetReplyDelay(int ms) { delayMs_ = ms; }
    // Says this line to every command until the power-up is over.
    void PowerUp(std::string line) { powerUpLine_ = std::move(line); }
    // After one of these commands the instrument sends `line` every `periodMs`.
    void RunOn(std::set<std::string> commands, std::string line, int periodMs = 1000) {
        runCommands_ = std::move(commands);
        dataLine_ = std::move(line);
        dataPeriodMs_ = periodMs;
    }
    void SetSilent(bool silent) { silent_ = silent; }

    // --- what happened --------------------------------------------------------------
    const std::vector<std::string>& Commands() const { return commands_; }
    int Count(const std::string& command) const {
        int n = 0;
        for (const auto& c : commands_) {
            n += c == command ? 1 : 0;
        }
        return n;
    }
    bool Running() const { return running_; }
    void SetBaudRate(int baud) { baud_ = baud; }

    // --- InstrumentModel ------------------------------------------------------------
    void Receive(std::string_view bytes, int pcBaud, std::int64_t nowMs) override {
        if (pcBaud != baud_) {
            return; // noise to this instrument
        }
        for (const char c : bytes) {
            if (c == '\n') {
                std::string command = line_;
                line_.clear();
                if (!command.empty() && command.back() == '\r') {
                    command.pop_back();
                }
                if (!command.empty()) {
                    Handle(command, nowMs);
                }
            } else {
                line_ += c;
            }
        }
    }

    void Advance(std::int64_t nowMs) override {
        while (running_ && nextDataMs_ <= nowMs) {
            queue_.push_back({nextDataMs_, dataLine_ + "\r\n"});
            nextDataMs_ += dataPeriodMs_;
        }
    }

    std::string TakeOutput(std::int64_t nowMs) override {
        std::string out;
        std::vector<std::pair<std::int64_t, std::string>> later;
        for (auto& item : queue_) {
            if (item.first <= nowMs) {
                out += item.second;
            } else {
                later.push_back(std::move(item));
            }
        }
        queue_ = std::move(later);
        return out;
    }

    std::optional<std::int64_t> NextEventTime() const override {
        std::optional<std::int64_t> next;
        for (const auto& item : queue_) {
            if (!next || item.first < *next) {
                next = item.first;
            }
        }
        if (running_ && (!next || nextDataMs_ < *next)) {
            next = nextDataMs_;
        }
        return next;
    }

    int BaudRate() const override { return baud_; }

private:
    void Say(std::int64_t nowMs, const std::string& bytes) { queue_.push_back({nowMs + delayMs_, bytes}); }
    void Reply(std::int64_t nowMs, const std::string& text) { Say(nowMs, "\r\n" + text + "\r\n>"); }

    void Handle(const std::string& command, std::int64_t nowMs) {
        commands_.push_back(command);
        if (silentFrom_ && command.rfind(*silentFrom_, 0) == 0) {
            silent_ = true;
        }
        if (silent_) {
            return;
        }
        if (!powerUpLine_.empty()) {
            Say(nowMs, powerUpLine_ + "\r\n");
            return;
        }
        if (running_) {
            if (command.find('#') != std::string::npos) {
                running_ = false;
                Reply(nowMs, "ERROR");
            }
            return;
        }
        if (runCommands_.count(command) != 0) {
            running_ = true;
            nextDataMs_ = nowMs + dataPeriodMs_;
            return;
        }
        if (ignored_.count(command) != 0) {
            return;
        }
        if (command.rfind("#059;", 0) == 0) {
            baud_ = std::stoi(command.substr(5));
            return;
        }
        if (auto r = refusals_.find(command); r != refusals_.end() && r->second > 0) {
            --r->second;
            Reply(nowMs, "ERROR");
            return;
        }
        if (auto first = first_.find(command); first != first_.end() && !first->second.empty()) {
            Reply(nowMs, first->second.front());
            first->second.erase(first->second.begin());
            return;
        }
        if (auto raw = raw_.find(command); raw != raw_.end()) {
            Say(nowMs, raw->second);
            return;
        }
        if (auto reply = replies_.find(command); reply != replies_.end()) {
            Reply(nowMs, reply->second);
            return;
        }
        if (ackWrites_ && command.find(';') != std::string::npos) {
            Reply(nowMs, "");
            return;
        }
        Reply(nowMs, "ERROR");
    }

    int baud_;
    int delayMs_ = 30;
    bool ackWrites_ = true;
    bool silent_ = false;
    std::string powerUpLine_;
    std::map<std::string, std::string> replies_;
    std::map<std::string, std::string> raw_;
    std::map<std::string, int> refusals_;
    std::map<std::string, std::vector<std::string>> first_;
    std::optional<std::string> silentFrom_;
    std::set<std::string> ignored_;
    std::set<std::string> runCommands_;
    std::string dataLine_;
    int dataPeriodMs_ = 1000;
    bool running_ = false;
    std::int64_t nextDataMs_ = 0;
    std::string line_;
    std::vector<std::pair<std::int64_t, std::string>> queue_;
    std::vector<std::string> commands_;
};

} // namespace halvane::test
