/*
 * Gives a test something to look at after the code has run: the texts sent to the user interface,
 * and the bytes of files in a folder that lasts as long as its object. Files are read and written
 * in binary, so that CR LF survives unchanged on every platform. Splitting and joining lines undo
 * each other as long as no line contains CR LF itself.
 */
#pragma once
// Helpers shared by the acquisition tests: a Ui that records what it is told, temporary
// folders, and small file helpers.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ui.h"

namespace halvane::test {

class RecordingUi final : public Ui {
public:
    void SetStatus(int panel, const std::string& text) override {
        // The map keeps only the latest text of a panel; the history keeps each text in order, but
        // without its panel.
        panels[panel] = text;
        statusHistory.push_back(text);
    }
    void SetBusy(bool on) override { busy = on; }
    // Answers at once and keeps no record of the question, so a test cannot wait for a user.
    Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::Ok; }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowMessage(const std::string&, const std::string& text) override { messages.push_back(text); }

    // A panel that was never set gives an empty text, the same as one that was set to it.
    std::string Panel(int panel) const {
        const auto it = panels.find(panel);
        return it == panels.end() ? std::string() : it->second;
    }

    std::map<int, std::string> panels;
    std::vector<std::string> statusHistory;
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    bool busy = false;
};

// A folder of its own under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        // The counter separates folders made in one process; the seed and the object's address
        // make a clash between processes unlikely.
        path_ = std::filesystem::temp_directory_path() /
                ("halvane_acq_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(counter++) + "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code, a failed removal does not throw, which in a destructor would end the
        // program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty text, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lines of a text, split at CR LF (the recorder's line end).
inline std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // Text after the last CR LF counts as a line, but a final CR LF adds no empty one: "a
            // CR LF b" gives a and b, "a CR LF" only a.
            if (start < text.size()) {
                lines.push_back(text.substr(start));
            }
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// Joins lines with CR LF after each.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

} // namespace halvane::test
