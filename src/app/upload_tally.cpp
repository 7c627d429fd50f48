/*
 * Follows an upload file by file and carries its "Yes to All" over to the translations. The
 * constructor fixes the rows and the byte total; after that each file goes through FileStarting,
 * Received and FileEnded. BatchTranslateQuestions reads the remembered answer through a reference,
 * so the RememberingUploadQuestions object must outlive it.
 */
#include "app/upload_tally.h"

#include <algorithm>

#include "transfer/upload_names.h"

namespace halvane::app {

UploadTally::UploadTally(const std::vector<UploadListRow>& rows, const std::set<int>& selected) {
    // A std::set iterates in ascending order, which puts rows_ in list order; FileStarting takes
    // the file number from that position.
    for (const int row : selected) {
        if (row < 0 || row >= static_cast<int>(rows.size())) {
            continue;
        }
        long long size = 0;
        if (ParseFileSize(rows[static_cast<std::size_t>(row)].size, size) && size > 0) {
            rows_.push_back(row);
            total_ += static_cast<std::uint64_t>(size);
        }
    }
}

void UploadTally::FileStarting(int row) {
    FileEnded(); // a file whose end was not told still keeps its bytes
    const auto found = std::find(rows_.begin(), rows_.end(), row);
    // With rows_ holding 2 and 5, row 5 becomes file 2; a row not in rows_ just moves the number
    // on by one.
    number_ = found == rows_.end() ? number_ + 1 : static_cast<int>(found - rows_.begin()) + 1;
}

void UploadTally::Received(std::uint64_t bytes) {
    // Replaces rather than adds, since `bytes` is the running count of the current file.
    current_ = bytes;
}

void UploadTally::FileEnded() {
    done_ += current_;
    // Zeroing lets FileStarting call this again after a normal end without counting the bytes
    // twice.
    current_ = 0;
}

std::string FileOfText(const UploadTally& tally) {
    return "file " + std::to_string(tally.FileNumber()) + " of " + std::to_string(tally.FileCount());
}

std::string OverallBytesText(const UploadTally& tally) {
    return std::to_string(tally.OverallReceived()) + " of " + std::to_string(tally.OverallTotal()) + " bytes";
}

std::string StopUploadQuestion(const UploadTally& tally) {
    return "Stop the upload (" + FileOfText(tally) + ") and exit?";
}

ExistingFileChoice RememberingUploadQuestions::AskExistingFile(const std::string& fileName) {
    const ExistingFileChoice choice = inner_.AskExistingFile(fileName);
    if (choice == ExistingFileChoice::OverwriteAll) {
        overwriteAll_ = true;
    }
    return choice;
}

bool BatchTranslateQuestions::ConfirmOverwrite(const std::string& question) {
    return upload_.OverwriteAll() || Inner().ConfirmOverwrite(question);
}

} // namespace halvane::app
