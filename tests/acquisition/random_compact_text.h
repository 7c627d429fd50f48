#pragma once
// Random compact-series data lines for the tests that compare ways of reading them.

#include <random>
#include <string>

namespace halvane::test {

// Random compact text: lines as the instruments write them, near misses of every kind,
// lines around the 16- and 64-byte steps and longer, any line end or none at the end.
inline std::string RandomCompactText(std::mt19937& random, int lines) {
    static const std::string kNumberChars = "0123456789";
    static const std::string kOddChars = std::string("+eE :>x,\t.-\0\x80\xff\r\n", 16);
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::string text;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        const int fields = static_cast<int>(random() % 7);
        const int width = random() % 8 == 0 ? 1 + static_cast<int>(random() % 18) : 3;
        for (int f = 0; f < fields; ++f) {
            if (random() % 3 == 0) {
                line += '-';
            }
            const int digits = static_cast<int>(random() % static_cast<unsigned>(width + 2));
            const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2));
            for (int d = 0; d < digits; ++d) {
                if (d == point) {
                    line += '.';
                }
                line += kNumberChars[random() % kNumberChars.size()];
            }
            if (f + 1 < fields || random() % 2 == 0) {
                line += '\t';
            }
        }
        if (random() % 2 == 0) { // as the instruments write them
            line.clear();
            for (int f = 0; f < 3; ++f) {
                line += (random() % 4 == 0 ? "-" : "") + std::to_string(random() % 2000) + "." +
                        std::to_string(random() % 1000) + "\t";
            }
        }
        if (random() % 16 == 0) {
            line = std::string(55 + random() % 20, '1'); // around the 64-byte window
            for (std::size_t t = 10; t < line.size(); t += 11) {
                line[t] = '\t';
            }
        }
        if (random() % 24 == 0) {
            line += std::string(100 + random() % 200, '7');
        }
        if (random() % 10 == 0 && !line.empty()) {
            line[random() % line.size()] = kOddChars[random() % kOddChars.size()];
        }
        text += line;
        if (i + 1 < lines || random() % 2 == 0) {
            text += ends[random() % 3];
        }
    }
    return text;
}

} // namespace halvane::test
