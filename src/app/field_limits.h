#pragma once
// The limits of the values an operator gives the setup wizard and the translation, kept
// once: the wizard's edits take their ranges from here, the pages and the command line
// check against them, and the refusals quote them.

#include <cstddef>
#include <string>

namespace halvane::app {

// A whole number from `least` to `most`, both included.
struct WholeLimit {
    int least;
    int most;
    constexpr bool Admits(long long value) const { return value >= least && value <= most; }
    constexpr int Clamp(int value) const { return value < least ? least : value > most ? most : value; }
    // Digits of the largest value: the width of an edit masked for digits only.
    constexpr int MostDigits() const {
        int digits = 1;
        for (int rest = most; rest >= 10; rest /= 10) {
            ++digits;
        }
        return digits;
    }
};

// A number from `least` to `most`, both included, edited with `decimals` places.
struct DecimalLimit {
    double least;
    double most;
    int decimals;
    // A value that is not a number is refused.
    constexpr bool Admits(double value) const { return value >= least && value <= most; }
};

// Family A's burst page: samples in a burst and minutes from one burst to the next.
inline constexpr WholeLimit kBurstEditLimit{1, 9999};
// The tide gauge's burst page: selections B1 to B5.
inline constexpr WholeLimit kTideBurstSelectionLimit{1, 5};
// Profile start point and interval as their edits take them; leaving an edit raises a
// value below kLeastProfilePoint to it.
inline constexpr DecimalLimit kProfilePointLimit{0.0, 9999.0, 1};
inline constexpr double kLeastProfilePoint = 0.1;
// The site page: the local latitude in degrees and the site text.
inline constexpr DecimalLimit kLatitudeLimit{-90.0, 90.0, 5};
inline constexpr std::size_t kSiteInfoMaxLength = 30;
// Spreadsheet lines per part of a translation.
inline constexpr WholeLimit kSpreadsheetLinesLimit{1, 99999};

// The refusals, each quoting its limit:
// "burst samples and interval must lie between 1 and 9999".
std::string BurstEditRefusal();
// "choose a burst selection from 1 to 5".
std::string TideBurstSelectionRefusal();
// "the profile start and interval must lie between 0.1 and 9999.0".
std::string ProfilePointRefusal();
// "the site information holds at most 30 characters".
std::string SiteInfoRefusal();
// "the latitude must lie between -90 and 90 degrees".
std::string LatitudeRefusal();
// "Enter the number of spreadsheet lines: a whole number from 1 to 99999".
std::string SpreadsheetLinesRefusal();

} // namespace halvane::app
