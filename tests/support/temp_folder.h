#pragma once
// A fresh folder of its own under the system's temporary folder, removed with everything
// in it when the object goes.

#include <atomic>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace halvane::test {

class TempFolder {
public:
    explicit TempFolder(std::string_view stem = "halvane-test") : path_(MakeFresh(stem)) {}
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    // create_directory succeeds only for a folder that was not there, so tests running at
    // the same time never share one.
    static std::filesystem::path MakeFresh(std::string_view stem) {
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::filesystem::path candidate =
                base / (std::string(stem) + "-" + std::to_string(random()) + "-" + std::to_string(counter++));
            if (std::filesystem::create_directory(candidate)) {
                return candidate;
            }
        }
        throw std::runtime_error("no fresh temporary folder for " + std::string(stem));
    }

    std::filesystem::path path_;
};

} // namespace halvane::test
