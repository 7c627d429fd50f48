#include "seawater/depth.h"
#include "seawater/sound_speed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace halvane {
namespace {

constexpr double kT68 = 1.00024;

using Formula = std::function<double(double T, double P, double S, double lat)>;

struct NamedFormula {
    std::string_view name;
    Formula evaluate;
};

std::vector<NamedFormula> AllFormulas() {
    return {
        {kSoundVelocityFormulas[0],
         [](double T, double P, double S, double) { return ChenMillero1977(T, P, S); }},
        {kSoundVelocityFormulas[1], DelGrosso1974},
        {kSoundVelocityFormulas[2], McKenzie1981},
        {kSoundVelocityFormulas[3], Medwin1975},
        {kSoundVelocityFormulas[4], WilsonFull1960},
        {kSoundVelocityFormulas[5], WilsonSimple1960},
    };
}

TEST(ChenMillero1977, ReproducesUnescoCheckValue) {
    // UNESCO Technical Papers in Marine Science 44 (Fofonoff & Millard 1983): S = 40,
    // T68 = 40, 10000 dbar gives 1731.995 m/s, published to 1 mm/s.
    EXPECT_NEAR(ChenMillero1977(40.0 / kT68, 10000.0, 40.0), 1731.995, 0.0005);
}

TEST(ChenMillero1977, ReproducesUnescoTable) {
    // Same publication, sound-speed table published to 0.1 m/s.
    constexpr double kTableTolerance = 0.05;
    struct Row {
        double t68;
        double values[6]; // S = 25 at 0, 5000, 10000 dbar, then S = 35 at the same pressures
    };
    const Row table[] = {
        {0, {1435.8, 1520.4, 1610.4, 1449.1, 1534.0, 1623.2}},
        {10, {1477.7, 1561.3, 1647.4, 1489.8, 1573.4, 1659.0}},
        {20, {1510.3, 1593.6, 1676.8, 1521.5, 1604.5, 1687.2}},
        {30, {1535.2, 1619.0, 1700.6, 1545.6, 1629.0, 1710.1}},
        {40, {1553.4, 1638.0, 1719.2, 1563.2, 1647.3, 1727.8}},
    };
    const double salinities[6] = {25, 25, 25, 35, 35, 35};
    const double pressures[6] = {0, 5000, 10000, 0, 5000, 10000};
    for (const auto& row : table) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(ChenMillero1977(row.t68 / kT68, pressures[i], salinities[i]), row.values[i],
                        kTableTolerance)
                << "T68 " << row.t68 << ", S " << salinities[i] << ", " << pressures[i] << " dbar";
        }
    }
}

TEST(McKenzie1981, ReproducesPublishedCheckValue) {
    // McKenzie (1981), J. Acoust. Soc. Am. 70(3): 25 degC, S = 35, 1000 m gives 1550.744 m/s,
    // published to 1 mm/s. The equation takes depth, so find the pressure of 1000 m first.
    const double lat = 45.0;
    double low = 0.0;
    double high = 2000.0;
    for (int i = 0; i < 100; ++i) {
        const double middle = 0.5 * (low + high);
        (UnescoDepth(middle, lat) < 1000.0 ? low : high) = middle;
    }
    EXPECT_NEAR(McKenzie1981(25.0 / kT68, low, 35.0, lat), 1550.744, 0.0005);
}

TEST(SoundVelocity, AllFormulasAgreeInTheUpperOcean) {
    // The six equations were fitted to overlapping data and agree within about 1 m/s in the
    // upper kilometre of cool sea water; a wrong coefficient shows as a larger gap. (Wilson's
    // simplified form has no T^4 term and drifts by ~3 m/s at 25 degC, so warm water is left out.)
    for (double t : {0.0, 5.0, 10.0}) {
        for (double p : {0.0, 500.0, 1000.0}) {
            const double reference = ChenMillero1977(t, p, 35.0);
            for (const auto& formula : AllFormulas()) {
                EXPECT_NEAR(formula.evaluate(t, p, 35.0, 45.0), reference, 1.0)
                    << formula.name << " at " << t << " degC, " << p << " dbar";
            }
        }
    }
}

TEST(SoundVelocity, EveryFormulaGivesZeroForNonPositiveSalinity) {
    for (const auto& formula : AllFormulas()) {
        for (double s : {0.0, -0.0019, -35.0}) {
            for (double t : {-2.0, 0.0, 30.0}) {
                for (double p : {0.0, 1000.0, 10000.0}) {
                    EXPECT_EQ(formula.evaluate(t, p, s, 45.0), 0.0) << formula.name << " S " << s;
                    EXPECT_EQ(SoundVelocity(t, p, s, 45.0, formula.name), 0.0) << formula.name;
                }
            }
        }
    }
}

TEST(SoundVelocity, SelectsEachFormulaByItsExactName) {
    for (const auto& formula : AllFormulas()) {
        EXPECT_EQ(SoundVelocity(12.0, 800.0, 34.5, 60.0, formula.name),
                  formula.evaluate(12.0, 800.0, 34.5, 60.0))
            << formula.name;
        EXPECT_TRUE(IsSoundVelocityFormula(formula.name));
    }
}

TEST(SoundVelocity, UsesChenMilleroByDefaultAndForAnyOtherName) {
    const double chen = ChenMillero1977(12.0, 800.0, 34.5);
    EXPECT_EQ(SoundVelocity(12.0, 800.0, 34.5, 60.0), chen);
    for (std::string_view name :
         {"", "del grosso 1974", "Del Grosso 1974 ", "Medwin", "Wilson (Full)", "McKenzie"}) {
        EXPECT_EQ(SoundVelocity(12.0, 800.0, 34.5, 60.0, name), chen) << '"' << name << '"';
        EXPECT_FALSE(IsSoundVelocityFormula(name)) << name;
    }
}

TEST(SoundVelocity, LatitudeActsThroughDepthOrGravityExceptForChenMillero) {
    for (const auto& formula : AllFormulas()) {
        const double equator = formula.evaluate(10.0, 2000.0, 35.0, 0.0);
        const double polar = formula.evaluate(10.0, 2000.0, 35.0, 80.0);
        if (formula.name == kDefaultSoundVelocityFormula) {
            EXPECT_EQ(equator, polar);
        } else {
            // Higher gravity means less depth (or fewer kgf/cm^2) for the same pressure.
            EXPECT_GT(equator, polar) << formula.name;
        }
        // At the surface latitude plays no part in any formula.
        EXPECT_EQ(formula.evaluate(10.0, 0.0, 35.0, 0.0), formula.evaluate(10.0, 0.0, 35.0, 80.0))
            << formula.name;
    }
}

} // namespace
} // namespace halvane
