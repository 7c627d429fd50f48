#include "translate/output_choice.h"

#include <system_error>

#include "translate/output_names.h"
#include "translate/translate_questions.h"

namespace halvane {

OutputChoice ChooseOutputName(std::filesystem::path& output, const std::filesystem::path& dataFolder,
                              TranslateQuestions& questions, const std::vector<std::filesystem::path>& inputs,
                              std::string& error) {
    std::error_code ec;
    while (std::filesystem::exists(output, ec)) {
        for (const auto& input : inputs) {
            if (std::filesystem::equivalent(output, input, ec)) {
                error = output.string() + " is an input of this operation and cannot be its output";
                return OutputChoice::Failed;
            }
        }
        if (questions.ConfirmOverwrite(OverwriteQuestion(output))) {
            if (!std::filesystem::remove(output, ec)) {
                error = "Cannot delete " + output.string() + ": " + ec.message();
                return OutputChoice::Failed;
            }
            continue;
        }
        questions.SetBusy(false);
        const auto chosen = questions.ChooseSaveName(dataFolder, output);
        if (!chosen) {
            return OutputChoice::Cancelled;
        }
        questions.SetBusy(true);
        output = *chosen;
    }
    return OutputChoice::Free;
}

OutputChoice ChooseTranslationOutput(std::filesystem::path& output, const std::filesystem::path& dataFolder,
                                     TranslateQuestions& questions,
                                     const std::vector<std::filesystem::path>& inputs, std::string& error,
                                     std::filesystem::path& lastAsked) {
    for (;;) {
        // A translation killed while its parts took their names is finished first, so the
        // question is about whole outputs.
        FinishInterruptedCommit(output);
        std::error_code ec;
        std::vector<std::filesystem::path> existing;
        if (std::filesystem::exists(output, ec)) {
            existing.push_back(output);
        }
        for (auto& part : ExistingParts(output)) {
            existing.push_back(std::move(part));
        }
        if (existing.empty()) {
            return OutputChoice::Free;
        }
        for (const auto& input : inputs) {
            if (std::filesystem::equivalent(output, input, ec)) {
                error = output.string() + " is an input of this operation and cannot be its output";
                return OutputChoice::Failed;
            }
        }
        lastAsked = existing.front();
        if (questions.ConfirmOverwrite(OverwriteQuestion(lastAsked))) {
            return OutputChoice::Free;
        }
        questions.SetBusy(false);
        const auto chosen = questions.ChooseSaveName(dataFolder, output);
        if (!chosen) {
            return OutputChoice::Cancelled;
        }
        questions.SetBusy(true);
        output = *chosen;
    }
}

} // namespace halvane
