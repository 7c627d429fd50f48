#pragma once
// The question about an output file that already exists, shared by translation and
// conversion: overwrite it, or choose another name in the data folder.

#include <filesystem>
#include <string>
#include <vector>

namespace halvane {

class TranslateQuestions;

enum class OutputChoice { Free, Cancelled, Failed };

// Asks while `output` names an existing file: Yes keeps the file until the new output
// replaces it (the caller writes beside it and renames when whole), No opens the save
// dialog (whose name is checked again). Cancelled when the dialog is cancelled; Failed
// with `error` set when the output would be one of the `inputs` (an input named like its
// own output is never replaced).
OutputChoice ChooseOutputName(std::filesystem::path& output, const std::filesystem::path& dataFolder,
                              TranslateQuestions& questions, const std::vector<std::filesystem::path>& inputs,
                              std::string& error);

// The same question for a translation, which writes `output` and its numbered parts:
// it is asked while any of them exists (naming the first that does). Yes keeps the old
// files until the new translation takes their place; No and the save dialog work as above.
// `lastAsked` receives the file the last question named.
OutputChoice ChooseTranslationOutput(std::filesystem::path& output, const std::filesystem::path& dataFolder,
                                     TranslateQuestions& questions,
                                     const std::vector<std::filesystem::path>& inputs, std::string& error,
                                     std::filesystem::path& lastAsked);

} // namespace halvane
