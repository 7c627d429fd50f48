/*
 * Stands in for the operator in translation tests: each question the code under test puts is
 * answered from values the test loads beforehand, and each call leaves a trace the test can check
 * afterwards. The two queues are used up front to back, one entry per call, while the start time
 * and line count give the same answer however often they are asked.
 */
#pragma once
// Shared pieces of the translation tests: scripted answers to the operator's questions,
// with the temporary folder, file helpers and status recorder they go with.

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ui.h"
#include "support/crlf_lines.h"
#include "support/file_bytes.h"
#include "support/recording_status.h"
#include "support/temp_folder.h"
#include "translate/file_size_estimate.h"
#include "translate/translate_questions.h"

namespace halvane::testing {

struct ScriptedQuestions : TranslateQuestions {
    std::deque<bool> overwriteAnswers;
    // An entry of nullopt and an empty queue both come back as a dialog without a name;
    // saveDialogs counts the call either way.
    std::deque<std::optional<std::filesystem::path>> saveNames;
    std::string startTimeAnswer;
    int linesAnswer = 16360;

    std::vector<std::string> overwriteQuestions;
    int saveDialogs = 0;
    std::vector<std::string> startTimePrefills;
    int sizeDialogs = 0;
    std::optional<std::int64_t> lastTotalBytes;
    std::optional<std::int64_t> lastSplitBytes;
    std::optional<double> lastSpan;
    int busyDepth = 0;

    bool ConfirmOverwrite(const std::string& question) override {
        overwriteQuestions.push_back(question);
        // An unscripted question marks the test as failed but does not stop it; the caller goes on
        // with "no".
        if (overwriteAnswers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question;
            return false;
        }
        const bool answer = overwriteAnswers.front();
        overwriteAnswers.pop_front();
        return answer;
    }
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        ++saveDialogs;
        if (saveNames.empty()) {
            return std::nullopt;
        }
        auto name = saveNames.front();
        saveNames.pop_front();
        return name;
    }
    std::string AskStartTime(const std::string& prefilled) override {
        startTimePrefills.push_back(prefilled);
        // An empty answer means the operator accepts the prefilled text.
        return startTimeAnswer.empty() ? prefilled : startTimeAnswer;
    }
    int ChooseLinesPerFile(const FileSizeEstimate& estimate, int) override {
        ++sizeDialogs;
        lastTotalBytes = estimate.TotalBytes();
        // The size and span are taken for linesAnswer, so they belong to the choice returned
        // below.
        lastSplitBytes = estimate.SplitFileBytes(linesAnswer);
        lastSpan = estimate.SpanSeconds(linesAnswer);
        return linesAnswer;
    }
    // Holds 0 or 1, not a count: after two calls with true, a single false brings it back to 0.
    void SetBusy(bool busy) override { busyDepth = busy ? 1 : 0; }
};

} // namespace halvane::testing
