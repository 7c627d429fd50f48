#pragma once
// The question about an output file that already exists, shared by translation and
// conversion: overwrite it, or choose another name in the data folder.

#include <filesystem>
#include <string>

namespace halvane {

class TranslateQuestions;

enum class OutputChoice { Free, Cancelled, Failed };

// Asks until `output` names no existing file: Yes deletes the file, No opens the save
// dialog (whose name is checked again). Cancelled when the dialog is cancelled; Failed
// with `error` set when an existing file cannot be deleted.
OutputChoice ChooseOutputName(std::filesystem::path& output, const std::filesystem::path& dataFolder,
                              TranslateQuestions& questions, std::string& error);

} // namespace halvane
