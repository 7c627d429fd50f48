#pragma once
// Answers to the translator's questions that always let a translation go ahead: overwrite,
// the proposed names, the prefilled start time and the current part size. Users link the
// translate library.

#include <filesystem>
#include <optional>
#include <string>

#include "translate/translate_questions.h"

namespace halvane::test {

class AgreeingTranslateQuestions final : public TranslateQuestions {
public:
    bool ConfirmOverwrite(const std::string&) override { return true; }
    std::optional<std::filesystem::path> ChooseSaveName(const std::filesystem::path&,
                                                        const std::filesystem::path&) override {
        return std::nullopt;
    }
    std::string AskStartTime(const std::string& prefilled) override { return prefilled; }
    int ChooseLinesPerFile(const FileSizeEstimate&, int currentLines) override { return currentLines; }
};

} // namespace halvane::test
