#pragma once
// Shared pieces of the translation fuzz targets: a private scratch folder and answers
// that never wait for anyone.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ui.h"
#include "translate/file_size_estimate.h"
#include "translate/translate_questions.h"

namespace halvane::fuzz {

inline std::filesystem::path ScratchFolder(const char* name) {
    // Made once, on the first call: that call's name fixes the folder, and later calls get the
    // same path whatever name they pass.
    static const std::filesystem::path folder = [name] {
        auto path = std::filesystem::temp_directory_path() /
                    (std::string("halvane_fuzz_") + name + "_" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(&folder) & 0xFFFFFF));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

inline void WriteBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Truncation matters because names are reused: a 10-byte input after a 50-byte one leaves
    // exactly 10 bytes.
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct Answers final : TranslateQuestions {
    bool ConfirmOverwrite(const std::string&) override { return true; }
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::string AskStartTime(const std::string& prefilled) override { return prefilled; }
    int ChooseLinesPerFile(const FileSizeEstimate& estimate, int) override {
        // Exercise the dialog's figures, then split often.
        (void)estimate.SpanSeconds(7);
        (void)estimate.SplitFileBytes(7);
        // Fixed, whatever the estimate or the second argument says.
        return 7;
    }
};

struct QuietStatus final : StatusSink {
    void SetStatus(int, const std::string&) override {}
};

} // namespace halvane::fuzz
