#include "translate/output_names.h"

namespace halvane {

std::filesystem::path ReplaceExtensionAfterFirstDot(const std::filesystem::path& path,
                                                    std::string_view extension) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.find('.');
    std::string replaced = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
    replaced += extension;
    return path.parent_path() / replaced;
}

std::string PartExtension(int partNumber) {
    if (partNumber < 10) {
        return "00" + std::to_string(partNumber);
    }
    if (partNumber < 100) {
        return "0" + std::to_string(partNumber);
    }
    return std::to_string(partNumber);
}

std::string OverwriteQuestion(const std::filesystem::path& path) {
    return "Do you really want to overwrite " + path.filename().string() + "?";
}

} // namespace halvane
