#pragma once
// The operator seen from the command line: status texts are kept (and shown on the error
// stream with --verbose), errors are always shown, and questions get a preset answer
// because nobody is there to click.

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "core/ui.h"

namespace halvane::cli {

class CliUi final : public Ui {
public:
    explicit CliUi(std::ostream& err) : err_(err) {}

    // Shows what the engine is doing (status panel 0) as it changes.
    void SetVerbose(bool verbose) { verbose_ = verbose; }
    // The answer every question gets; a Yes/No question answered Cancel gets No.
    void SetAnswer(Answer answer) { answer_ = answer; }

    void SetStatus(int panel, const std::string& text) override;
    void SetBusy(bool) override {}
    Answer Ask(const std::string& caption, const std::string& text, Buttons buttons) override;
    void ShowError(const std::string& text) override;
    void ShowMessage(const std::string& caption, const std::string& text) override;

    // The last text of a status panel (0, 1 or 2).
    const std::string& Status(int panel) const;
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    std::ostream& err_;
    bool verbose_ = false;
    Answer answer_ = Answer::Cancel;
    std::array<std::string, 3> status_;
    std::vector<std::string> errors_;
};

} // namespace halvane::cli
