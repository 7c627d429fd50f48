#include "translate/output_choice.h"

#include <system_error>

#include "core/open_file.h"
#include "translate/output_names.h"
#include "translate/translate_questions.h"

namespace halvane {

namespace {

// "No" to overwriting: the save dialog proposes another name; false when it is cancelled.
bool AskForAnotherName(std::filesystem::path& output, const std::filesystem::path& dataFolder,
                       TranslateQuestions& questions) {
    questions.SetBusy(false);
    const auto chosen = questions.ChooseSaveName(dataFolder, output);
    if (!chosen) {
        return false;
    }
    questions.SetBusy(true);
    output = *chosen;
    return true;
}

// An output that is one of the operation's inputs is never replaced.
bool IsOneOfTheInputs(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs,
                      std::string& error) {
    std::error_code ec;
    for (const auto& input : inputs) {
        if (std::filesystem::equivalent(output, input, ec)) {
            error = PathText(output) + " is an input of this operation and cannot be its output";
            return true;
        }
    }
    return false;
}

} // namespace

OutputChoice ChooseOutputName(std::filesystem::path& output, const std::filesystem::path& dataFolder,
                              TranslateQuestions& questions, const std::vector<std::filesystem::path>& inputs,
                              std::string& error) {
    std::error_code ec;
    while (std::filesystem::exists(output, ec)) {
        if (IsOneOfTheInputs(output, inputs, error)) {
            return OutputChoice::Failed;
        }
        if (questions.ConfirmOverwrite(OverwriteQuestion(output))) {
            // The old file stays until the new one, written beside it, is whole.
            return OutputChoice::Free;
        }
        if (!AskForAnotherName(output, dataFolder, questions)) {
            return OutputChoice::Cancelled;
        }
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
        if (IsOneOfTheInputs(output, inputs, error)) {
            return OutputChoice::Failed;
        }
        lastAsked = existing.front();
        if (questions.ConfirmOverwrite(OverwriteQuestion(lastAsked))) {
            return OutputChoice::Free;
        }
        if (!AskForAnotherName(output, dataFolder, questions)) {
            return OutputChoice::Cancelled;
        }
    }
}

} // namespace halvane
