#pragma once
// A translation test: generated files in a temporary folder, scripted answers, a fixed
// clock, and the translated parts read back.

#include <cstdint>

#include "core/instrument_config.h"
#include "translate/logged_file_generator.h"
#include "translate/output_names.h"
#include "translate/translate_file.h"
#include "translate_test_support.h"

namespace halvane::testing {

class TranslateTest : public ::testing::Test {
protected:
    std::filesystem::path Put(const GeneratedLoggedFile& file, const std::string& name = "FILE0001.bin") {
        const auto path = dir / name;
        test::WriteFileBytes(path, file.binary);
        test::WriteFileBytes(ReplaceExtensionAfterFirstDot(path, "HDR"), file.hdr);
        return path;
    }
    std::filesystem::path Put(const LoggedFileDescription& desc, const std::vector<LoggedRecord>& records,
                              const std::string& name = "FILE0001.bin") {
        return Put(GenerateLoggedFile(desc, records), name);
    }
    TranslateResult Run(const std::filesystem::path& binary, int ordinal = 1) {
        TranslateEnvironment env{status, questions, clock, config, dir.Path(), stop};
        return TranslateFile(binary, ordinal, settings, env);
    }
    std::string Output(const std::string& name = "FILE0001.000") { return test::ReadFileBytes(dir / name); }

    test::TempFolder dir;
    test::RecordingStatus status;
    ScriptedQuestions questions;
    FixedClock clock{EncodeDate(2027, 1, 2) + EncodeTime(8, 0, 0)};
    TInstrumentConfig config;
    TranslateSettings settings;
    StopToken stop;
};

// One module of plain channels, gain 1 and offset 0 unless changed.
inline GeneratedModule Module(std::uint8_t address, std::vector<GeneratedChannel> channels) {
    GeneratedModule m;
    m.address = address;
    m.parameters = std::move(channels);
    return m;
}

// Data lines only: everything after the column-title line.
inline std::string DataLines(const std::string& text) {
    const auto title = text.find("Date / Time\t");
    if (title == std::string::npos) {
        return {};
    }
    return text.substr(text.find("\r\n", title) + 2);
}

} // namespace halvane::testing
