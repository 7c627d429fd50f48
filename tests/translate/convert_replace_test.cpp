// A conversion over an existing output replaces it only when the new one is whole: a full
// disk or a kill during the write leaves the old output as it was, and what the cut-short
// conversion left beside it goes at the next conversion to the same output. Output names
// at the longest a file system allows still convert.

#include "translate/survey_convert.h"

#include "core/names_beside.h"
#include "translate_test_support.h"

#include <gmock/gmock.h>

#include <csignal>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace halvane::testing {
namespace {

// A translated sound-velocity cast going down `records` centimetres, one record each.
std::string CastText(int records) {
    std::string text = "Previous File Location :\t0\r\n"
                       "No of Bytes Stored in Previous File :\t0\r\n"
                       "Model Name :\tSVP\r\n"
                       "File Name :\tFILE0001\r\n"
                       "Site Information :\tHARBOUR MOUTH\r\n"
                       "Serial No. :\t1719\r\n"
                       "No. of Modules Connected :\t1\r\n"
                       "Sample Rate :\t8\r\n"
                       "Tare Setting :\t0.000\r\n"
                       "Tare Time Stamp :\t01/12/2026 09:00:00\r\n"
                       "Density :\t1025.000\r\n"
                       "Gravity :\t9.810\r\n"
                       "Time Stamp :\t13/12/2026 10:30:05\r\n"
                       "External PSU Voltage :\t12\r\n"
                       "Date / Time\tSOUND VELOCITY;M/SEC\tPRESSURE;DBAR\tTEMPERATURE;C\t\r\n";
    for (int i = 1; i <= records; ++i) {
        text += "13/12/2026 10:30:05.005\t1500.120\t" + std::to_string(i / 100) + "." +
                std::to_string(100 + i % 100).substr(1) + "\t12.340\t\r\n";
    }
    return text;
}

// Answers Yes to replacing the output; with `killAtRecord` the process kills itself while
// that record is written.
struct ReplacingQuestions : ScriptedQuestions {
    int killAtRecord = 0;
    int records = 0;
    void LetMessagesRun() override {
#ifndef _WIN32
        if (killAtRecord > 0 && ++records == killAtRecord) {
            ::raise(SIGKILL);
        }
#endif
    }
};

class ConvertReplace : public ::testing::Test {
protected:
    ConversionResult Convert(const std::filesystem::path& input, ReplacingQuestions& questions) {
        questions.overwriteAnswers = {true};
        options.cast = CastDirection::All;
        ConvertEnvironment env{status, questions, clock, config, dir.Path()};
        return ConvertSurveyFile(SurveyFormat::ResonSvp, input, options, env);
    }

#ifndef _WIN32
    // Runs the conversion in a child process (limited to `maxFileBytes` of file size when
    // given) and returns its wait status; the child exits 0 when the conversion failed.
    int ConvertInChild(const std::filesystem::path& input, int killAtRecord, rlim_t maxFileBytes) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (maxFileBytes > 0) {
                // Past the limit a write fails with EFBIG, as on a full disk.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{maxFileBytes, maxFileBytes};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ReplacingQuestions questions;
            questions.killAtRecord = killAtRecord;
            const ConversionResult r = Convert(input, questions);
            ::_exit(r.outcome == ConversionOutcome::Failed ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
#endif

    test::TempFolder dir{"halvane-convert-replace"};
    test::RecordingStatus status;
    FixedClock clock{EncodeDate(2027, 1, 2) + EncodeTime(8, 0, 0)};
    TInstrumentConfig config;
    ConversionOptions options;
};

#ifndef _WIN32
TEST_F(ConvertReplace, OldOutputSurvivesAFullDiskAndAKillDuringTheWrite) {
    const auto input = dir / "CAST.000";
    test::WriteFileBytes(input, CastText(20000));
    const auto output = dir / "CAST.log";
    const std::string old = "an earlier conversion\r\n";

    struct Case {
        const char* name;
        int killAtRecord;
        rlim_t maxFileBytes;
    };
    for (const Case& c : {Case{"full disk", 0, 64 * 1024}, Case{"kill", 15000, 0}}) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(output, old);
        const int wait = ConvertInChild(input, c.killAtRecord, c.maxFileBytes);
        if (c.killAtRecord > 0) {
            ASSERT_TRUE(WIFSIGNALED(wait) && WTERMSIG(wait) == SIGKILL) << wait;
            // The kill left the half-written temporary beside the output.
            EXPECT_TRUE(std::filesystem::exists(NameBeside(output, ".part")));
        } else {
            ASSERT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 0) << "the conversion did not fail";
            EXPECT_FALSE(std::filesystem::exists(NameBeside(output, ".part")));
        }
        EXPECT_EQ(test::ReadFileBytes(output), old);
    }

    // The next conversion replaces it whole and leaves nothing beside it.
    ReplacingQuestions questions;
    const ConversionResult r = Convert(input, questions);
    ASSERT_EQ(r.outcome, ConversionOutcome::Completed) << r.message;
    EXPECT_EQ(r.records, 20000);
    EXPECT_THAT(test::ReadFileBytes(output), ::testing::StartsWith("Date . . . . . : 13 Dec 26\r\n"));
    EXPECT_FALSE(std::filesystem::exists(NameBeside(output, ".part")));
}
#endif

TEST_F(ConvertReplace, AStaleTemporaryGoesAtTheNextConversionEvenWhenThatOneFindsNothingToWrite) {
    test::WriteFileBytes(dir / "CAST.000", "not a data file\r\n");
    test::WriteFileBytes(dir / "CAST.log.part", "left by a kill");
    ReplacingQuestions questions;
    const ConversionResult r = Convert(dir / "CAST.000", questions);
    EXPECT_EQ(r.outcome, ConversionOutcome::Failed);
    EXPECT_FALSE(std::filesystem::exists(dir / "CAST.log.part"));
    EXPECT_FALSE(std::filesystem::exists(dir / "CAST.log"));
}

TEST_F(ConvertReplace, OutputNamesAtTheLengthLimitConvertAndKeepTheirNames) {
    for (const std::size_t length : {250u, 251u, 252u, 253u, 254u, 255u}) {
        SCOPED_TRACE(length);
        // "<stem>.log" of exactly `length` characters, from an input "<stem>.000".
        const std::string stem(length - 4, 'S');
        const auto input = dir / (stem + ".000");
        test::WriteFileBytes(input, CastText(3));
        test::WriteFileBytes(NameBeside(dir / (stem + ".log"), ".part"), "left by a kill");
        ReplacingQuestions questions;
        const ConversionResult r = Convert(input, questions);
        ASSERT_EQ(r.outcome, ConversionOutcome::Completed) << r.message;
        EXPECT_EQ(r.output, dir / (stem + ".log"));
        EXPECT_TRUE(std::filesystem::exists(r.output));
        EXPECT_FALSE(std::filesystem::exists(NameBeside(r.output, ".part")));
        std::filesystem::remove(input);
        std::filesystem::remove(r.output);
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

} // namespace
} // namespace halvane::testing
