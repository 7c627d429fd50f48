// What every simulated instrument receives in a whole "Communicate": the identification
// and the family's full read, command for command, against the read sequences as the
// families define them. Nothing is sent twice unless the operator asked for verified
// readings.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "model_fixture.h"

namespace halvane::test {
namespace {

using Commands = std::vector<std::string>;

Commands Join(std::initializer_list<Commands> parts) {
    Commands all;
    for (const Commands& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A family-A instrument refuses "$CODE" twice before the identification moves on.
const Commands kIdentifyA = {"$CODE", "$CODE", "#032"};
const Commands kIdentifyB = {"$CODE", "#032"};

// The family-A read with every request flag set and a link type chosen; `calibrations`
// are the per-channel "#023;" queries, `outputFormat` and `emX` the conditional steps.
Commands FamilyALoggerRead(const Commands& calibrations, bool outputFormat, bool emX) {
    return Join({{"#032", "#062", "#004", "#006", "#010"},
                 outputFormat ? Commands{"#014"} : Commands{},
                 {"#017", "#019", "#021"},
                 calibrations,
                 {"#027", "#030", "#034", "#042", "#044", "#053", "#055", "#058", "#061", "#066",
                  "#070", "#072", "#073", "#079", "#088", "#090", "#096", "#103", "#105", "#120"},
                 emX ? Commands{"#124", "#126"} : Commands{},
                 {"#134", "#047"}});
}

// Without logger memory every logger step is left out.
Commands FamilyADirectRead(const Commands& calibrations, bool outputFormat, bool emX) {
    return Join({{"#032", "#062", "#004", "#006", "#010"},
                 outputFormat ? Commands{"#014"} : Commands{},
                 {"#017", "#019", "#021"},
                 calibrations,
                 {"#027", "#030", "#034", "#088"},
                 emX ? Commands{"#124", "#126"} : Commands{}});
}

const Commands kVeskRead = {"#084", "#094", "#004", "#008",  "#010",  "#012",  "#017",
                            "#019", "#021", "#027", "#029",  "#034",  "#038",  "#040",
                            "#092", "#136", "#138", "$OCLK", "$VOLT", "$FREE", "$DIR"};
const Commands kVeskTideRead = {"#004", "#008", "#010", "#017",  "#019",  "#029",  "#034", "#038",
                                "#040", "#136", "#138", "$OCLK", "$VOLT", "$FREE", "$DIR"};

const Commands kPtAndCond = {"#023;11;1", "#023;11;2", "#023;49;1"};
const Commands kSvAndPt = {"#023;12;1", "#023;11;1", "#023;11;2"};
const Commands kSvAndP = {"#023;12;1", "#023;11;1"};
const Commands kCurrentMeter = {"#023;11;1", "#023;21;1", "#023;20;1", "#023;20;2"};

struct FullReadCase {
    const char* preset;
    Commands expected;
};

// Everything sent from the identification on (the interrupt's own "#" come before it).
Commands SentFromIdentification(const Commands& sent) {
    const auto first = std::find(sent.begin(), sent.end(), "$CODE");
    return Commands(first, sent.end());
}

std::string Listed(const Commands& commands) {
    std::string text;
    for (const std::string& c : commands) {
        text += c + " ";
    }
    return text;
}

class FullReadCommands : public ::testing::TestWithParam<FullReadCase> {};

TEST_P(FullReadCommands, EachStepIsSentOnceInTheFamilysOrder) {
    const FullReadCase& c = GetParam();
    ModelFixture f(Preset(c.preset));
    ASSERT_TRUE(f.session.ChooseLinkType("RS232"));
    const ConnectResult result = f.session.Communicate();
    ASSERT_TRUE(result.Connected());
    ASSERT_TRUE(result.read.Succeeded());

    const Commands sent = SentFromIdentification(f.Sent());
    EXPECT_EQ(sent, c.expected) << "sent:     " << Listed(sent) << "\nexpected: " << Listed(c.expected);
    EXPECT_EQ(result.damagedReplies, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, FullReadCommands,
    ::testing::Values(
        FullReadCase{"ctd", Join({kIdentifyA, FamilyALoggerRead(kPtAndCond, true, false)})},
        FullReadCase{"svp", Join({kIdentifyA, FamilyALoggerRead(kSvAndPt, false, false)})},
        FullReadCase{"ecm", Join({kIdentifyA, FamilyALoggerRead(kCurrentMeter, false, true)})},
        FullReadCase{"3815520", Join({kIdentifyA, FamilyADirectRead(kSvAndP, false, false)})},
        FullReadCase{"3815680", Join({kIdentifyA, FamilyADirectRead(kPtAndCond, false, false)})},
        FullReadCase{"38157410", Join({kIdentifyA, FamilyADirectRead(kSvAndP, false, false)})},
        FullReadCase{"38157420", Join({kIdentifyA, FamilyADirectRead(kPtAndCond, false, false)})},
        FullReadCase{"38157440", Join({kIdentifyA, FamilyADirectRead(kSvAndPt, true, false)})},
        FullReadCase{"38157450", Join({kIdentifyA, FamilyADirectRead(kCurrentMeter, false, true)})},
        FullReadCase{"vesk-svp", Join({kIdentifyB, kVeskRead})},
        FullReadCase{"vesk-ctd", Join({kIdentifyB, kVeskRead})},
        FullReadCase{"vesk-tide", Join({kIdentifyB, kVeskTideRead})},
        FullReadCase{"3816530", Join({kIdentifyB, kVeskRead})}),
    [](const auto& info) {
        std::string name = std::string("p") + info.param.preset;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// "Verify readings" asks each reading whose damage its form cannot show until two replies
// agree: on a clean line every such step goes twice in a row, file tables included.
TEST(FullReadCommands, VerifiedReadingsAskTheUncheckableStepsTwice) {
    const std::vector<std::pair<const char*, Commands>> twice = {
        {"ctd", {"#019", "#021", "#034", "#055", "#058", "#079", "#090", "#047"}},
        {"vesk-ctd", {"#034", "$FREE", "$DIR"}},
    };
    for (const auto& [preset, repeated] : twice) {
        ModelFixture plain(Preset(preset));
        ASSERT_TRUE(plain.session.ChooseLinkType("RS232"));
        ASSERT_TRUE(plain.session.Communicate().Connected());
        Commands expected;
        for (const std::string& command : SentFromIdentification(plain.Sent())) {
            expected.push_back(command);
            if (std::find(repeated.begin(), repeated.end(), command) != repeated.end()) {
                expected.push_back(command);
            }
        }

        ModelFixture f(Preset(preset));
        f.engine.SetVerifyReadings(true);
        ASSERT_TRUE(f.session.ChooseLinkType("RS232"));
        const ConnectResult result = f.session.Communicate();
        ASSERT_TRUE(result.read.Succeeded()) << preset;
        EXPECT_TRUE(result.read.readingsVerified);
        EXPECT_EQ(SentFromIdentification(f.Sent()), expected) << preset;
    }
}

} // namespace
} // namespace halvane::test
