#pragma once
// Shared pieces of the translation tests: a temporary folder, scripted answers to the
// operator's questions and a recorder of status texts.

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ui.h"
#include "translate/file_size_estimate.h"
#include "translate/translate_questions.h"

namespace halvane::testing {

class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("halvane_tr_") + (info ? info->test_suite_name() : "x") + "_" +
                           (info ? info->name() : "y");
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RecordingStatus : StatusSink {
    std::vector<std::string> panel0;
    std::vector<std::string> panel1;
    void SetStatus(int panel, const std::string& text) override {
        (panel == 0 ? panel0 : panel1).push_back(text);
    }
    bool Panel0Has(const std::string& text) const {
        for (const auto& t : panel0) {
            if (t == text) {
                return true;
            }
        }
        return false;
    }
};

struct ScriptedQuestions : TranslateQuestions {
    std::deque<bool> overwriteAnswers;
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
        return startTimeAnswer.empty() ? prefilled : startTimeAnswer;
    }
    int ChooseLinesPerFile(const FileSizeEstimate& estimate, int) override {
        ++sizeDialogs;
        lastTotalBytes = estimate.TotalBytes();
        lastSplitBytes = estimate.SplitFileBytes(linesAnswer);
        lastSpan = estimate.SpanSeconds(linesAnswer);
        return linesAnswer;
    }
    void SetBusy(bool busy) override { busyDepth = busy ? 1 : 0; }
};

// Splits text into lines at CR LF (the last piece, after the final CR LF, is dropped).
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size()) {
                lines.push_back(text.substr(start));
            }
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

} // namespace halvane::testing
