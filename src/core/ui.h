#pragma once
// How engines talk to the operator without owning a window. The GUI answers with dialogs,
// the command line with options and prompts, tests with scripted answers.

#include <string>

namespace halvane {

// The main window's status bar: panel 0 what is being done and messages such as
// "Calculation Error"; panel 1 the command sent, "Waiting For Reply", the reply received;
// panel 2 the PC date and time.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void SetStatus(int panel, const std::string& text) = 0;
};

enum class Answer { Yes, No, Cancel, YesToAll, Ok };

// Which buttons a question offers.
// YesNoDefaultNo: Yes and No with No the default, for questions whose Yes loses data.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoCancelYesToAll, YesNoDefaultNo };

class Ui : public StatusSink {
public:
    // The hourglass while a sequence runs.
    virtual void SetBusy(bool busy) = 0;
    virtual Answer Ask(const std::string& caption, const std::string& text, Buttons buttons) = 0;
    // Errors such as a file that cannot be written: the text names the file and the reason.
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
};

} // namespace halvane
