// What the main window shows about the data on screen: live or a file, current or not,
// recorded or not. The texts and the rules come from the application layer.
#include "halvane/main_form.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/status_bar_texts.h"
#include "core/open_file.h"

namespace halvane::gui {

// Brings the watch up to date with the run first, so that a start is known to it before the first
// sample is handed over.
void TMainForm::SampleTaken(const ChannelStore& store) {
    TrackRun();
    const int newest = store.SampleCount() - 1;
    // An empty store gives newest = -1, and the clock's present time then stands in for the
    // missing sample time.
    const bool changed =
        watch_.SampleTaken(pump_.TickMs(), newest >= 0 ? store.SampleTime(newest) : clock_.Now());
    // While recording, the count of written samples in the recording field has to follow, so the
    // view is refreshed even when the data state stays the same.
    if (changed || operations_->Run().Recording()) {
        RefreshDataView();
    }
}

// Finds starts and stops by comparing the run with runSeen_, so calling it again without a change
// does nothing. A state of Ended is kept when the run stops, because a reset would wipe out how it
// ended.
void TMainForm::TrackRun() {
    const bool running = operations_ != nullptr && operations_->Run().Running();
    if (running && !runSeen_) {
        watch_.RunStarted(pump_.TickMs(), clock_.Now());
    } else if (!running && runSeen_ && watch_.State() != app::DataState::Ended) {
        watch_.Reset(); // stopped on purpose
    }
    runSeen_ = running;
}

void TMainForm::CheckDataState(std::int64_t tickMs) {
    TrackRun();
    watch_.Check(tickMs, state_.Instrument.Config);
    RefreshDataView();
}

void TMainForm::NoteRunEnded(app::RunEnd end) {
    // TrackRun may reset the watch, so it comes before RunEnded, whose result then stands.
    TrackRun();
    watch_.RunEnded(end, clock_.Now());
    RefreshDataView();
}

void TMainForm::RefreshDataView() {
    if (dataStateField_ == nullptr) {
        return;
    }
    TrackRun();
    const bool fileDisplayed = state_.Acquisition.FileDisplayMode == 1;

    const app::InstrumentFieldText field = app::InstrumentField(watch_, fileDisplayed);
    dataStateField_->setText(QString::fromStdString(field.Text));
    const QString look = field.Warning ? QStringLiteral("QLabel { background: #ffd866; color: #3a2a00; "
                                                        "font-weight: bold; }")
                                       : QString();
    // Setting a style sheet makes Qt style the label anew, so an unchanged one is left alone.
    if (dataStateField_->styleSheet() != look) {
        dataStateField_->setStyleSheet(look);
    }
    dataStateField_->setVisible(!field.Text.empty());

    const Recorder& recorder = operations_->Chain().Recording();
    if (recorder.IsActive()) {
        const std::string path = PathText(recorder.FileName());
        // The label is given rich text, so the path is escaped; a "<" or "&" in a file name would
        // otherwise be read as markup.
        recordingField_->setText(
            QStringLiteral("<span style=\"color:#d00000; font-size:large;\">&#9679;</span>&nbsp;<b>%1</b>")
                .arg(QString::fromStdString(app::RecordingFieldText(path, recorder.SamplesWritten()))
                         .toHtmlEscaped()));
        recordingField_->setToolTip(QStringLiteral("Recording to ") + QString::fromStdString(path));
        recordingField_->show();
        setWindowTitle(QString::fromStdString(app::MainWindowTitle(path)));
    } else {
        recordingField_->hide();
        setWindowTitle(QString::fromStdString(app::MainWindowTitle(std::nullopt)));
    }

    const QString notice = QString::fromStdString(app::StaleNotice(watch_, fileDisplayed));
    // The display windows are told only when the notice changes, which includes the change back to
    // an empty one.
    if (notice != staleNotice_) {
        staleNotice_ = notice;
        for (QMdiSubWindow* child : Children()) {
            if (auto* display = dynamic_cast<DisplayWindow*>(child->widget())) {
                display->ShowStale(staleNotice_);
            }
        }
    }
}

} // namespace halvane::gui
