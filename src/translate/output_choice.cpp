#include "translate/output_choice.h"

#include <system_error>

#include "translate/output_names.h"
#include "translate/translate_questions.h"

namespace halvane {

OutputChoice ChooseOutputName(std::filesystem::path& output, const std::filesystem::path& dataFolder,
                              TranslateQuestions& questions, std::string& error) {
    std::error_code ec;
    while (std::filesystem::exists(output, ec)) {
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

} // namespace halvane
