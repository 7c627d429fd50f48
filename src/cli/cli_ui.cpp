/*
 * Stands in for an operator: texts reach the error stream through EscapeControls, while status
 * texts and errors are also kept unescaped for the caller to read back.
 */
#include "cli/cli_ui.h"

#include "core/text_escape.h"

namespace halvane::cli {

void CliUi::SetStatus(int panel, const std::string& text) {
    if (panel < 0 || panel >= static_cast<int>(status_.size())) {
        return;
    }
    // The comparison must come before the new text is stored. "A", "A" prints once, but "A", "",
    // "A" prints twice, because the empty text is stored too.
    if (verbose_ && panel == 0 && !text.empty() && text != status_[0]) {
        err_ << EscapeControls(text) << '\n';
    }
    status_[static_cast<std::size_t>(panel)] = text;
}

Answer CliUi::Ask(const std::string& caption, const std::string& text, Buttons buttons) {
    Answer answer = answer_;
    // Callers asking a Yes/No question therefore need no branch for Cancel, which is also the
    // preset until SetAnswer changes it.
    if (answer == Answer::Cancel && (buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo)) {
        answer = Answer::No;
    }
    if (verbose_) {
        err_ << EscapeControls(caption) << ": " << EscapeControls(text) << '\n';
    }
    return answer;
}

void CliUi::ShowError(const std::string& text) {
    errors_.push_back(text);
    err_ << "Error: " << EscapeControls(text) << '\n';
}

void CliUi::ShowMessage(const std::string& caption, const std::string& text) {
    err_ << EscapeControls(caption) << ": " << EscapeControls(text) << '\n';
}

const std::string& CliUi::Status(int panel) const {
    static const std::string none;
    return panel >= 0 && panel < static_cast<int>(status_.size()) ? status_[static_cast<std::size_t>(panel)]
                                                                  : none;
}

} // namespace halvane::cli
