// Writes seed inputs for the fuzz targets, made by the project's own generators: logged
// files with their HDR files, their translations (family-A data files), compact-series
// files, Zmodem sessions from the test sender and settings files from the settings
// writer. Usage: fuzz_seeds OUTPUT_FOLDER (one subfolder per target).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/instrument_config.h"
#include "settings/settings_file.h"
#include "translate/file_size_estimate.h"
#include "translate/logged_file_generator.h"
#include "translate/translate_file.h"
#include "translate/translate_questions.h"
#include "zmodem_test_sender.h"

namespace {

using namespace halvane;
namespace fs = std::filesystem;

// Answers each question without a user, so a translation runs unattended: overwriting is agreed
// to, no other save name is given, and the offered start time and lines per file are kept.
struct Answers final : TranslateQuestions {
    bool ConfirmOverwrite(const std::string&) override { return true; }
    std::optional<fs::path> ChooseSaveName(const fs::path&, const fs::path&) override { return std::nullopt; }
    std::string AskStartTime(const std::string& prefilled) override { return prefilled; }
    int ChooseLinesPerFile(const FileSizeEstimate&, int current) override { return current; }
};

struct QuietStatus final : StatusSink {
    void SetStatus(int, const std::string&) override {}
};

// Creates the parent folders first, so a caller can name a target's subfolder before it exists.
// The unnamed stream closes at the end of its statement, so the bytes can be read back at once.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Builds a header block, then tab-separated lines of three falling or rising values, then a
// closing prompt line. Only lines whose index is a multiple of 3 begin with a time: i = 3 gives
// 10:30:03, 1.500000, 11.970000, 1499.700000, while i = 4 starts directly with 2.000000. The
// seconds use i % 10 to stay two digits wide, so the time steps back from 10:30:09 to 10:30:02 at
// i = 12.
std::string CompactFile(const std::string& instrument, const std::string& mode, int lines) {
    std::string text =
        "Now: 13/12/2026 10:30:05\r\nBattery Level: 11.87V\r\n" + instrument +
        ": S/N 5678\r\nSite info: PIER 4\r\nCalibrated: 01/02/2026\r\nLatitude: 12.5\r\nMode: " + mode +
        "\r\nTare: 0\r\nPressure units: dBar\r\n";
    for (int i = 0; i < lines; ++i) {
        text += (i % 3 == 0 ? "10:30:0" + std::to_string(i % 10) + "\t" : std::string()) +
                std::to_string(i * 0.5) + "\t" + std::to_string(12.0 - i * 0.01) + "\t" +
                std::to_string(1500.0 - i * 0.1) + "\t\r\n";
    }
    return text + ">\r\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds OUTPUT_FOLDER\n";
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path work = out / "work";
    fs::create_directories(work);

    std::vector<std::pair<std::string, LoggedFileDescription>> descriptions = {
        {"svp", SoundVelocityProbeDescription()}, {"ctd", SixChannelCtdDescription()}};
    LoggedFileDescription burst = SixChannelCtdDescription();
    burst.sampleMode = 1;
    burst.sdSelected = 1;
    burst.averageMode = 2;
    descriptions.emplace_back("burst", burst);

    std::vector<std::string> dataFiles;
    for (const auto& [name, desc] : descriptions) {
        const GeneratedLoggedFile file = GenerateLoggedFile(desc, SyntheticCastRecords(desc, 24));
        std::string seed;
        // The header's length goes first as two bytes, high byte first, so the join between header
        // and binary can be found again. A header of 700 bytes (0x2BC) gives 0x02, 0xBC. Two bytes
        // can express at most 65535.
        seed += static_cast<char>(file.hdr.size() >> 8);
        seed += static_cast<char>(file.hdr.size() & 0xFF);
        Write(out / "fuzz_translate" / name, seed + file.hdr + file.binary);

        // Its translation is a family-A data file.
        Write(work / (name + ".bin"), file.binary);
        // TranslateFile is handed only the .bin path, so the header lies beside it under the same
        // base name.
        Write(work / (name + ".HDR"), file.hdr);
        Answers answers;
        QuietStatus status;
        // A fixed date keeps the current day out of the translation, so seeds don't vary with when
        // they are made.
        FixedClock clock(EncodeDate(2027, 1, 1));
        TInstrumentConfig config;
        TranslateSettings settings;
        StopToken neverStopped;
        TranslateEnvironment env{status, answers, clock, config, work, neverStopped};
        const TranslateResult r = TranslateFile(work / (name + ".bin"), 1, settings, env);
        // The check for parts guards front(), which is undefined on an empty vector. A translation
        // split into several parts contributes its first one only.
        if (r.outcome == TranslateOutcome::Completed && !r.parts.empty()) {
            dataFiles.push_back(Read(r.parts.front()));
        }
    }
    dataFiles.push_back(CompactFile("VeskSVP", "M2", 20));
    dataFiles.push_back(CompactFile("VeskCTD", "B3", 20));
    dataFiles.push_back(CompactFile("VeskTide", "P10", 5));
    for (std::size_t i = 0; i < dataFiles.size(); ++i) {
        Write(out / "fuzz_acquisition" / ("data" + std::to_string(i)), dataFiles[i]);
        // The convert target takes its choices from this first byte: cast is the byte % 3, format
        // is (byte >> 2) % 4. The four values give formats 0, 1, 2 and 3 with casts 0, 2, 1 and 0,
        // so each data file is seeded once per format. All are below 16, which leaves the cast
        // start at 0.
        for (const char selector : {'\x00', '\x05', '\x0a', '\x0f'}) {
            // The count-and-character constructor keeps the zero selector, which would end a C
            // string before its first character.
            Write(out / "fuzz_convert" / ("data" + std::to_string(i) + "_" + std::to_string(int(selector))),
                  std::string(1, selector) + dataFiles[i]);
        }
    }

    const std::string content =
        dataFiles.empty() ? std::string(3000, 'x') : dataFiles.front().substr(0, 3000);
    int session = 0;
    for (const auto format :
         {zmodem::HeaderFormat::Bin32, zmodem::HeaderFormat::Bin16, zmodem::HeaderFormat::Hex}) {
        // Three header formats, each with and without full control escaping, give session0 to
        // session5. The "OO" added to each is the sender's sign-off that ends a Zmodem session.
        for (const bool escapeAll : {false, true}) {
            testing::ScriptedSender sender;
            sender.format = format;
            sender.escape.escapeAllControls = escapeAll;
            const std::string bytes = sender.WholeFile("FILE0001.BIN", content, 1024) + "OO";
            Write(out / "fuzz_zmodem" / ("session" + std::to_string(session++)),
                  std::string("\x20\x01", 2) + bytes);
        }
    }

    HalvaneSettings settings;
    Write(out / "fuzz_settings" / "defaults", "");
    // The writer takes a path, so the file is made in the work folder and its bytes are then
    // copied out as a seed.
    WriteSettingsFile(work / "HALVANE.INI", settings);
    Write(out / "fuzz_settings" / "written", Read(work / "HALVANE.INI"));
    settings.PortName = "/dev/ttyUSB0";
    settings.Displays[0].FormName = "Cast";
    settings.Displays[0].Entries.push_back({{"Form Top ", "10"}, {"Form Left ", "20"}});
    // Removing the first file makes the second write start from nothing, so the seed reflects only
    // the changed settings.
    fs::remove(work / "HALVANE.INI");
    WriteSettingsFile(work / "HALVANE.INI", settings);
    Write(out / "fuzz_settings" / "display", Read(work / "HALVANE.INI"));

    // Comes last because the translations and settings files are read from here; by now their
    // contents have been copied into the seed folders.
    fs::remove_all(work);
    return 0;
}
