#pragma once
// What the upload asks when a file it is about to receive already exists. The window asks
// the operator with the program's dialogs (DialogUploadQuestions); the command line
// answers from its options.

#include <string>

#include "core/ui.h"

namespace halvane {

enum class ExistingFileChoice {
    Overwrite,    // keep the old file as ".BAK" and receive a new one
    Append,       // keep the old file and add what is received to it
    Skip,         // leave the file alone and go on with the next one
    Cancel,       // end the whole upload
    OverwriteAll, // replace this file and every later one without asking
};

class UploadQuestions {
public:
    virtual ~UploadQuestions() = default;
    // `fileName` is the local name of the file that exists.
    virtual ExistingFileChoice AskExistingFile(const std::string& fileName) = 0;
};

// The operator's dialogs: "Do you really want to overwrite file NAME?" (Yes, No, Cancel,
// Yes to All); No asks "Do you really want to append to file NAME?" (Yes, No), and No
// there asks the first question again.
class DialogUploadQuestions final : public UploadQuestions {
public:
    explicit DialogUploadQuestions(Ui& ui) : ui_(ui) {}
    ExistingFileChoice AskExistingFile(const std::string& fileName) override;

private:
    Ui& ui_;
};

} // namespace halvane
