// Translations of files whose names are as long as a file system allows: the parts keep
// their full names (only the temporaries are shortened), and what a killed translation of
// them left behind goes with the next one.

#include <algorithm>

#include "core/names_beside.h"
#include "translate_fixture.h"

namespace halvane::testing {
namespace {

class LongNames : public TranslateTest {
protected:
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LongNames, PartsOfANameAtTheLengthLimitAreWrittenAndTheirStaleTemporariesGo) {
    LoggedFileDescription d;
    d.modules = {Module(11, {{"PRESSURE", "DBAR", 1, ""}})};
    d.sampleRate = 1;
    std::vector<LoggedRecord> records;
    for (int i = 1; i <= 5; ++i) {
        records.push_back({{}, {static_cast<double>(i)}, {}});
    }
    for (const std::size_t length : {250u, 252u, 254u, 255u}) {
        SCOPED_TRACE(length);
        // "<stem>.000" of `length` characters; its input "<stem>.bin" and "<stem>.HDR".
        const std::string stem(length - 4, 'L');
        const std::filesystem::path first = dir / (stem + ".000");
        // What a killed translation of the same name left: temporaries and no marker.
        test::WriteFileBytes(TemporaryPartName(first), "cut short");
        test::WriteFileBytes(TemporaryPartName(dir / (stem + ".002")), "cut short");
        test::WriteFileBytes(dir / "OTHER.000.partial", "another translation's");
        settings.sizeChoice = 2;
        questions.linesAnswer = 2;
        const TranslateResult r = Run(Put(d, records, stem + ".bin"));
        ASSERT_EQ(r.outcome, TranslateOutcome::Completed) << r.message;
        ASSERT_EQ(r.parts.size(), 3u);
        EXPECT_EQ(r.parts[0], first);
        EXPECT_EQ(Names(), (std::vector<std::string>{stem + ".000", stem + ".001", stem + ".002",
                                                     stem + ".HDR", stem + ".bin", "OTHER.000.partial"}));
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            std::filesystem::remove(entry.path());
        }
    }
}

} // namespace
} // namespace halvane::testing
