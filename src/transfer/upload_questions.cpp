/*
 * Turns the operator's answers into one choice, looping until a dialog gives a definite one; Skip
 * is never returned from here.
 */
#include "transfer/upload_questions.h"

namespace halvane {

ExistingFileChoice DialogUploadQuestions::AskExistingFile(const std::string& fileName) {
    while (true) {
        switch (ui_.Ask("Confirm", "Do you really want to overwrite file " + fileName + "?",
                        Buttons::YesNoCancelYesToAll)) {
        case Answer::Yes:
            return ExistingFileChoice::Overwrite;
        case Answer::YesToAll:
            return ExistingFileChoice::OverwriteAll;
        case Answer::No:
            if (ui_.Ask("Confirm", "Do you really want to append to file " + fileName + "?",
                        Buttons::YesNo) == Answer::Yes) {
                return ExistingFileChoice::Append;
            }
            // Leaves only the switch, so the loop asks about overwriting again; closing the append
            // question without Yes ends up here too.
            break;
        default:
            // Cancel, or the dialog closed without a choice.
            return ExistingFileChoice::Cancel;
        }
    }
}

} // namespace halvane
