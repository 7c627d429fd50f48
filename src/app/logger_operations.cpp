// The logger-memory operations of an instrument session: listing, upload and erase.

#include "app/logger_operations.h"

#include "app/instrument_operations.h"
#include "protocol/link_operations.h"

namespace halvane::app {

// Passes every report on to the caller's observer and keeps the line marked as
// transferring between the files of one upload (each reception hands it back as idle).
class LoggerOperations::UploadWatch final : public UploadObserver {
public:
    UploadWatch(UploadObserver& inner, TLinkState& link) : inner_(inner), link_(link) {}

    void OnFileStarting(const UploadFileReport& file) override { inner_.OnFileStarting(file); }
    void OnProgress(std::uint64_t received, std::optional<std::uint64_t> total) override {
        inner_.OnProgress(received, total);
    }
    void OnTransferEnded(const UploadFileReport& file) override {
        // Marked again before the observer is told, so its handler already finds the line held.
        HoldLineForUpload(link_);
        inner_.OnTransferEnded(file);
    }
    void OnTransmissionErrors(int errors) override { inner_.OnTransmissionErrors(errors); }
    void OnFileDone(const UploadFileReport& file) override { inner_.OnFileDone(file); }
    bool OnUploadFinished(const UploadResult& result) override { return inner_.OnUploadFinished(result); }

private:
    UploadObserver& inner_;
    TLinkState& link_;
};

std::string LoggerOperations::LoggerMemoryRefusal() const {
    // The `app::` is needed: inside the class the plain name finds this member, not the free
    // function. An empty text means the memory may be used.
    return app::LoggerMemoryRefusal(link_.State().Instrument.Config,
                                    link_.State().FieldsNotRead.count("FileTable") != 0);
}

bool LoggerOperations::MemoryFiguresRead() const {
    // Judged by absence from the list of missed fields, so an empty list also gives true.
    return link_.State().FieldsNotRead.count("MemoryFree") == 0;
}

std::vector<UploadListRow> LoggerOperations::LoggerFiles() {
    // Rebuilt from the stored configuration on each call, so the rows are only as current as that
    // configuration.
    return BuildUploadList(link_.State().Instrument.Config);
}

LoggerUploadOutcome LoggerOperations::Upload(const std::vector<UploadListRow>& rows,
                                             const std::set<int>& selected, UploadState& upload,
                                             UploadQuestions& questions,
                                             TranslateQuestions& translateQuestions,
                                             UploadObserver& observer) {
    LoggerUploadOutcome outcome;
    OperationScope operation(link_.Gate(), Operation::Upload);
    if (!operation.Granted()) {
        return outcome;
    }
    outcome.refusal = LoggerMemoryRefusal();
    // The prefix is checked in either case, but its problem is reported only when the memory
    // itself gave no refusal. The problem text completes the sentence begun here, so it has to
    // read on from the quoted prefix.
    if (const std::string problem = FilePrefixProblem(upload.FilePrefix);
        outcome.refusal.empty() && !problem.empty()) {
        outcome.refusal = "the file prefix \"" + upload.FilePrefix + "\" " + problem;
    }
    if (!outcome.refusal.empty()) {
        return outcome;
    }
    TLinkState& link = link_.State().Instrument.Link;
    if (link_.AbortRequested() || link_.PortLost()) {
        // Asked to stop before it began: nothing is sent.
        outcome.detail.outcome = UploadOutcome::Cancelled;
        outcome.detail.message = "Upload cancelled";
        outcome.status = link_.StoppedStatus();
        return outcome;
    }

    // From here the line is marked as transferring, and the way out leads through EndUpload below;
    // the returns above come before the mark and need no such call.
    HoldLineForUpload(link);
    // Declared before `run`, which is given its address, so it is destroyed after it.
    UploadWatch watch(observer, link);
    MemoryUpload run(engine_, upload, questions, translateQuestions, &watch);
    outcome.detail = run.Run(rows, selected);

    // Tested first, so a port that went away is reported as a lost link even when the upload
    // itself ended as cancelled.
    if (link_.PortLost()) {
        outcome.status = OperationStatus::LinkLost;
    } else if (outcome.detail.outcome == UploadOutcome::Cancelled) {
        // RequestAbort(), the deadline, or the operator's Cancel to an existing file.
        outcome.status = link_.AbortRequested() ? link_.StoppedStatus() : OperationStatus::Aborted;
    } else {
        // Whatever is not a cancellation lands here, so Done says the upload ran to its end, and
        // `detail.outcome` says how it went.
        outcome.status = OperationStatus::Done;
    }
    EndUpload(link, outcome.status == OperationStatus::Done);
    return outcome;
}

EraseOutcome LoggerOperations::Erase(EraseProgress* progress) {
    EraseOutcome outcome;
    // A named local, so the gate stays taken until the function returns, through both the erase
    // and its read-back.
    OperationScope operation(link_.Gate(), Operation::Erase);
    if (!operation.Granted()) {
        return outcome;
    }
    outcome.refusal = LoggerMemoryRefusal();
    if (!outcome.refusal.empty()) {
        return outcome;
    }
    outcome.detail = EraseInstrumentMemory(engine_, progress);
    // The status is drawn from both sequences, the write that erases and the read after it, so a
    // link lost or a stop in either one shows in the result.
    outcome.status = link_.WriteReadStatus(outcome.detail.write, outcome.detail.read);
    return outcome;
}

} // namespace halvane::app
