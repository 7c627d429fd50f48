// The logger-memory operations of InstrumentOperations: listing, upload and erase.

#include "app/instrument_operations.h"
#include "protocol/link_operations.h"

namespace halvane::app {

// Passes every report on to the caller's observer and keeps the line marked as
// transferring between the files of one upload (each reception hands it back as idle).
class InstrumentOperations::UploadWatch final : public UploadObserver {
public:
    UploadWatch(UploadObserver& inner, TLinkState& link) : inner_(inner), link_(link) {}

    void OnFileStarting(const UploadFileReport& file) override { inner_.OnFileStarting(file); }
    void OnProgress(std::uint64_t received, std::optional<std::uint64_t> total) override {
        inner_.OnProgress(received, total);
    }
    void OnTransferEnded(const UploadFileReport& file) override {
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

std::string InstrumentOperations::LoggerMemoryRefusal() const {
    return app::LoggerMemoryRefusal(state_.Instrument.Config, state_.FieldsNotRead.count("FileTable") != 0);
}

bool InstrumentOperations::MemoryFiguresRead() const {
    return state_.FieldsNotRead.count("MemoryFree") == 0;
}

std::vector<UploadListRow> InstrumentOperations::LoggerFiles() {
    return BuildUploadList(state_.Instrument.Config);
}

LoggerUploadOutcome InstrumentOperations::Upload(const std::vector<UploadListRow>& rows,
                                                 const std::set<int>& selected, UploadState& upload,
                                                 UploadQuestions& questions,
                                                 TranslateQuestions& translateQuestions,
                                                 UploadObserver& observer) {
    LoggerUploadOutcome outcome;
    OperationScope operation(gate_, Operation::Upload);
    if (!operation.Granted()) {
        return outcome;
    }
    outcome.refusal = LoggerMemoryRefusal();
    if (const std::string problem = FilePrefixProblem(upload.FilePrefix);
        outcome.refusal.empty() && !problem.empty()) {
        outcome.refusal = "the file prefix \"" + upload.FilePrefix + "\" " + problem;
    }
    if (!outcome.refusal.empty()) {
        return outcome;
    }
    TLinkState& link = state_.Instrument.Link;
    if (stop_.Requested() || PortLost()) {
        // Asked to stop before it began: nothing is sent.
        outcome.detail.outcome = UploadOutcome::Cancelled;
        outcome.detail.message = "Upload cancelled";
        outcome.status = StoppedStatus();
        return outcome;
    }

    HoldLineForUpload(link);
    UploadWatch watch(observer, link);
    MemoryUpload run(engine_, upload, questions, translateQuestions, &watch);
    outcome.detail = run.Run(rows, selected);

    if (PortLost()) {
        outcome.status = OperationStatus::LinkLost;
    } else if (outcome.detail.outcome == UploadOutcome::Cancelled) {
        // RequestAbort(), the deadline, or the operator's Cancel to an existing file.
        outcome.status = stop_.Requested() ? StoppedStatus() : OperationStatus::Aborted;
    } else {
        outcome.status = OperationStatus::Done;
    }
    EndUpload(link, outcome.status == OperationStatus::Done);
    return outcome;
}

EraseOutcome InstrumentOperations::Erase(EraseProgress* progress) {
    EraseOutcome outcome;
    OperationScope operation(gate_, Operation::Erase);
    if (!operation.Granted()) {
        return outcome;
    }
    outcome.refusal = LoggerMemoryRefusal();
    if (!outcome.refusal.empty()) {
        return outcome;
    }
    outcome.detail = EraseInstrumentMemory(engine_, progress);
    outcome.status = WriteReadStatus(outcome.detail.write, outcome.detail.read);
    return outcome;
}

} // namespace halvane::app
