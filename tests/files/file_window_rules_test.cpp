// What the translation dialogs and the conversion page compute and refuse, without
// widgets.
#include <gtest/gtest.h>

#include <optional>

#include "app/conversion_page_rules.h"
#include "app/translate_dialog_rules.h"
#include "app/upload_window_rules.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace halvane {
namespace {

// Builds the input the size panels start from, so that each case below shows just the sampling
// mode, averaging, rate, interval and period it varies. The three entries in calTypes must agree
// with the 6 bytes a record in the file size, since bytes per line and the record count are both
// worked out from them.
FileSizeEstimate Estimate(unsigned mode, unsigned averaging, double rate, unsigned interval,
                          unsigned period) {
    FileSizeEstimateInput in;
    in.binaryFileSize = 424 + 6 * 1000; // 1000 records of three 16-bit channels
    in.sampleMode = mode;
    in.averageMode = averaging;
    in.sampleRate = rate;
    in.sampleInterval = interval;
    in.samplePeriod = period;
    in.calTypes = {1, 1, 1};
    return FileSizeEstimate(in);
}

TEST(SpreadsheetLines, TakesOneToFiveDigitsFromTheMaskedEdit) {
    // Blanks on either side are the padding of the masked edit and are ignored, but a text of
    // blanks alone has no number. "00000" has five legal digits and is still refused because its
    // value is below 1; "123456" is refused for its sixth digit.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {{"16360", 16360},
                                                                           {"  300", 300},
                                                                           {"300  ", 300},
                                                                           {"99999", 99999},
                                                                           {"1", 1},
                                                                           {"", std::nullopt},
                                                                           {"     ", std::nullopt},
                                                                           {"0", std::nullopt},
                                                                           {"00000", std::nullopt},
                                                                           {"12a", std::nullopt},
                                                                           {"123456", std::nullopt},
                                                                           {"-5", std::nullopt}};
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(app::ParseSpreadsheetLines(text), lines) << "'" << text << "'";
    }
    EXPECT_EQ(app::SpreadsheetLinesRefusal(),
              "Enter the number of spreadsheet lines: a whole number from 1 to 99999");
}

TEST(FileSizePanels, SizeAndTimeSpanFollowTheLinesAndTheSamplingMode) {
    // CONT: lines / rate seconds; 45 bytes per line (24 + 7 per parameter).
    app::FileSizePanels cont = app::ComputeFileSizePanels(Estimate(2, 0, 8, 0, 0), 16360);
    // 1000 records at 45 bytes, plus 192 for each of the three parameters and a fixed 673, make
    // 46249. This total is for the whole translated file and doesn't depend on the number of lines
    // asked for.
    EXPECT_EQ(cont.totalFileSize, std::to_string(1000 * 45 + 3 * 192 + 673));
    // 16360 lines * 45 bytes = 736200, and 16360 lines / 8 a second = 2045 s. The part size leaves
    // out the title bytes that the total includes.
    EXPECT_EQ(cont.fileSizeBytes, "736200");
    EXPECT_EQ(cont.timeSeconds, "2045");
    // 10 lines at 3 a second: the time is shown with its decimals, not rounded to whole seconds.
    EXPECT_EQ(app::ComputeFileSizePanels(Estimate(2, 0, 3, 0, 0), 10).timeSeconds, "3.33333333333333");
    // BURST with FIXED averaging: one line per burst.
    EXPECT_EQ(app::ComputeFileSizePanels(Estimate(4, 1, 8, 60, 10), 100).timeSeconds, "6000");
    // BURST otherwise: whole bursts of Sample Period lines.
    EXPECT_EQ(app::ComputeFileSizePanels(Estimate(4, 0, 8, 60, 10), 105).timeSeconds, "600");
    // TRIP has no regular step: the panel keeps what it showed.
    EXPECT_EQ(app::ComputeFileSizePanels(Estimate(3, 0, 8, 60, 10), 100).timeSeconds, std::nullopt);
}

TEST(StartTimeText, AcceptsADayFirstDateAndTimeAndExplainsAnythingElse) {
    // Day 13 can't be a month, so a month-first reading would fail here.
    const app::StartTimeCheck good = app::CheckStartTimeText("13/12/2026 10:30:05");
    ASSERT_TRUE(good.value);
    EXPECT_DOUBLE_EQ(*good.value, EncodeDate(2026, 12, 13) + EncodeTime(10, 30, 5));
    EXPECT_TRUE(good.message.empty());
    // The second and third texts have the right shape but name a day or an hour that doesn't
    // exist, so checking the pattern alone is not enough. The empty text is quoted too, as ''.
    for (const std::string bad : {"tomorrow", "31/02/2026 10:00:00", "13/12/2026 25:00:00", ""}) {
        const app::StartTimeCheck check = app::CheckStartTimeText(bad);
        EXPECT_FALSE(check.value) << bad;
        EXPECT_NE(check.message.find("'" + bad + "' is not a valid date and time"), std::string::npos);
    }
}

TEST(TranslationProgress, ShowsFileRecordsAndWholePercent) {
    // The percentage comes from the last two figures, 400 of 1000, and not from the 512 records.
    EXPECT_EQ(app::TranslationProgressText(2, 3, "B.bin", 512, 400, 1000),
              "Translating 2 of 3, B.bin: 512 records, 40%");
    // A total of 0 must give 0% without a division, and one record takes the singular.
    EXPECT_EQ(app::TranslationProgressText(1, 1, "A.bin", 1, 0, 0),
              "Translating 1 of 1, A.bin: 1 record, 0%");
    // 99.9 is cut to 99, not rounded up, so 100 isn't shown before the end; a position beyond the
    // total is held at 100.
    EXPECT_EQ(app::ProgressPercent(999, 1000), 99);
    EXPECT_EQ(app::ProgressPercent(1200, 1000), 100);
}

TEST(ConversionFields, NumericEditsKeepTheirRangeAndDecimals) {
    struct Case {
        std::string text;
        const app::NumericFieldRule* rule;
        std::optional<double> value;
    };
    // The pairs sit on both sides of a limit: 9999 passes and 10000 doesn't, one decimal passes
    // for Cast Start and two don't, four pass for Latitude and five don't. A comma is refused and
    // not read as a decimal point.
    const std::vector<Case> cases = {
        {"0.5", &app::kCastStartField, 0.5},    {"9999", &app::kCastStartField, 9999},
        {"10000", &app::kCastStartField, {}},   {"-1", &app::kCastStartField, {}},
        {"0.55", &app::kCastStartField, {}},    {"-33.8688", &app::kLatitudeField, -33.8688},
        {"12.12345", &app::kLatitudeField, {}}, {"abc", &app::kLongitudeField, {}},
        {"", &app::kLongitudeField, {}},        {"3,684", &app::kLongitudeField, {}}};
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(app::ReadNumericField(c.text, *c.rule, message), c.value) << c.text;
        if (!c.value) {
            // rfind with position 0 can match just at the start, so this asks whether the message
            // begins with the field's label and the refused text in quotes.
            EXPECT_EQ(message.rfind(std::string(c.rule->label) + ": '" + c.text + "'", 0), 0u) << message;
        }
    }
}

TEST(ConversionFields, EachFormatEnablesWhatItUsesAndSetsItsMessage) {
    const app::FormatFieldStates reson = app::FieldStatesFor(SurveyFormat::ResonSvp);
    EXPECT_TRUE(reson.vesselAndLocation && reson.message && !reson.latitudeAndLongitude &&
                !reson.messageText);
    const app::FormatFieldStates simple = app::FieldStatesFor(SurveyFormat::SimplifiedReson);
    EXPECT_TRUE(!simple.vesselAndLocation && !simple.message && !simple.latitudeAndLongitude);
    const app::FormatFieldStates neptune = app::FieldStatesFor(SurveyFormat::Neptune);
    EXPECT_TRUE(!neptune.vesselAndLocation && !neptune.message && neptune.latitudeAndLongitude);
    EXPECT_EQ(neptune.messageText, "SoundVelocity 1.00");
    const app::FormatFieldStates hypack = app::FieldStatesFor(SurveyFormat::Hypack);
    EXPECT_TRUE(!hypack.vesselAndLocation && hypack.message && !hypack.latitudeAndLongitude);
    EXPECT_EQ(hypack.messageText, "FTP NEW 2");
}

TEST(ConversionFields, ConvertStoresEveryValueWhateverTheFormat) {
    app::ConversionPageValues v;
    // This format enables none of the optional fields, which makes it the strictest check that
    // disabled fields are stored as well.
    v.format = SurveyFormat::SimplifiedReson;
    v.cast = CastDirection::Up;
    v.castStart = "2.5";
    v.vessel = "V";
    v.location = "L";
    v.message = "M";
    v.latitude = "-12.25";
    v.longitude = "100.125";
    std::string message;
    const auto stored = app::ReadConversionPage(v, message);
    ASSERT_TRUE(stored) << message;
    EXPECT_EQ(stored->format, SurveyFormat::SimplifiedReson);
    EXPECT_EQ(stored->options.cast, CastDirection::Up);
    EXPECT_EQ(stored->options.castStart, 2.5);
    EXPECT_EQ(stored->options.vessel, "V");
    EXPECT_EQ(stored->options.location, "L");
    EXPECT_EQ(stored->options.message, "M");
    EXPECT_EQ(stored->options.longitude, 100.125);
    EXPECT_EQ(stored->latitude, -12.25);
    EXPECT_EQ(app::CastDirectionName(CastDirection::Up), "UP");

    v.latitude = "91.12345";
    EXPECT_FALSE(app::ReadConversionPage(v, message));
    EXPECT_EQ(message.rfind("Latitude: ", 0), 0u);
}

TEST(ConversionInput, BinaryEmptyOrMissingFilesAreRefusedByName) {
    test::TempFolder dir;
    // The length of 12 is needed because the text starts with zero bytes; without it the string
    // would end at once and the file would be empty, which is the next case.
    test::WriteFileBytes(dir / "FILE0001.bin", std::string("\x00\x00\x01\x02PREVIOUS", 12));
    test::WriteFileBytes(dir / "empty.000", "");
    test::WriteFileBytes(dir / "survey.000", "Previous File Location :\t0\r\nNo of Bytes\t0\r\n");
    // A returned text is the refusal; no value means the file may be converted.
    const auto binary = app::RefuseNonDataFile(dir / "FILE0001.bin");
    ASSERT_TRUE(binary);
    EXPECT_EQ(*binary,
              "FILE0001.bin is not a data file (a translated or recorded text file): it was not converted");
    ASSERT_TRUE(app::RefuseNonDataFile(dir / "empty.000"));
    EXPECT_NE(app::RefuseNonDataFile(dir / "empty.000")->find("empty.000"), std::string::npos);
    ASSERT_TRUE(app::RefuseNonDataFile(dir / "gone.000"));
    EXPECT_NE(app::RefuseNonDataFile(dir / "gone.000")->find("gone.000"), std::string::npos);
    EXPECT_FALSE(app::RefuseNonDataFile(dir / "survey.000"));
    EXPECT_EQ(app::DataSavedText("/data/1719"), "Data Saved in /data/1719");
}

TEST(UploadWindow, SitePanelPrefixAndRowsFollowTheList) {
    std::vector<UploadListRow> rows(3);
    rows[0].site = "NORTH PIER";
    rows[2].site = "OUTFALL";
    EXPECT_EQ(app::SiteInformationText(rows, 2), "OUTFALL");
    EXPECT_EQ(app::SiteInformationText(rows, std::nullopt), "");
    // Index 3 is one past the last of three rows and gives an empty panel, as no selection does.
    EXPECT_EQ(app::SiteInformationText(rows, 3), "");
    EXPECT_EQ(app::MemoryPanelText(4194304), "4194304");
    EXPECT_EQ(app::LimitFilePrefix("SITE"), "SITE");
    EXPECT_EQ(app::LimitFilePrefix(std::string(25, 'A')), std::string(20, 'A'));
    // 19 letters and two-byte characters: the 20th character stays whole.
    EXPECT_EQ(app::LimitFilePrefix(std::string(19, 'A') + "\xC3\xA9\xC3\xA9"),
              std::string(19, 'A') + "\xC3\xA9");
    // The repeated 2 is taken once, 7 and -1 match no row and are dropped, and the set puts the
    // rest in list order.
    EXPECT_EQ(app::RowsToUpload(rows, {2, 0, 7, -1, 2}), (std::set<int>{0, 2}));
}

TEST(UploadWindow, TransferFiguresGiveRateAndTimeLeft) {
    const app::TransferFigures start = app::ComputeTransferFigures(0, std::nullopt, 200);
    EXPECT_EQ(start.total, "Unknown");
    EXPECT_EQ(start.rate, "0");
    EXPECT_EQ(start.remaining, "Unknown");
    // 20000 bytes in 10000 ms is 2000 a second; the 80000 still to come take 40 s.
    const app::TransferFigures mid = app::ComputeTransferFigures(20000, 100000, 10000);
    EXPECT_EQ(mid.received, "20000");
    EXPECT_EQ(mid.total, "100000");
    EXPECT_EQ(mid.rate, "2000");
    EXPECT_EQ(mid.elapsed, "0:10");
    EXPECT_EQ(mid.remaining, "0:40");
    // More bytes than the announced total leave 0:00, not a negative time.
    EXPECT_EQ(app::ComputeTransferFigures(100, 50, 2000).remaining, "0:00");
    // 3725 s = 1 h + 2 min + 5 s; the hours are left out when there are none, as in 0:10 above.
    EXPECT_EQ(app::DurationText(3725), "1:02:05");
}

} // namespace
} // namespace halvane
