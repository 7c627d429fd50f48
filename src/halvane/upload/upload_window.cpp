/*
 * Lists the instrument's files, receives the highlighted ones and erases the instrument's memory.
 * ShowFileTable fills rows_ and the table in the same order, so a table row number is also an
 * index into rows_. UploadFiles checks the input, then blocks in the instrument's Upload call
 * while the Observer feeds the bar, the tally and the "Protocol Status" window. EraseMemory works
 * in the same way with a timer-driven bar. Both set running_ around the call; a close request
 * during that time is put off, because the blocked method still uses this object.
 */
#include "halvane/upload/upload_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "app/upload_operation.h"
#include "app/upload_window_rules.h"
#include "transfer/upload_names.h"

namespace halvane::gui {
namespace {

QLabel* MakePanel(QWidget* parent, const QString& name, const QString& hint) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumHeight(24);
    panel->setMargin(3);
    panel->setToolTip(hint);
    panel->setStatusTip(hint);
    return panel;
}

void SetHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

QString ToQ(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// Follows one upload: "Protocol Status" while a file is received, the window's bar, and
// how the upload ended.
class TMDIUpload::Observer final : public UploadObserver {
public:
    // The observer lives on the stack of UploadFiles, so the window it refers to outlasts it.
    explicit Observer(TMDIUpload& window) : window_(window) {}

    void OnFileStarting(const UploadFileReport& file) override {
        // The tally has to move on before ShowPosition, which builds both of its texts from it.
        window_.tally_.FileStarting(file.row);
        window_.bar_->setValue(0);
        if (window_.status_ != nullptr) {
            window_.status_->StartFile(ToQ(file.file.filename().string()));
            ShowPosition();
        }
    }
    void OnProgress(std::uint64_t received, std::optional<std::uint64_t> total) override {
        window_.tally_.Received(received);
        if (total && *total > 0) {
            window_.bar_->setValue(static_cast<int>(std::min<std::uint64_t>(100, received * 100 / *total)));
        }
        if (window_.status_ != nullptr) {
            window_.status_->ShowProgress(received, total);
            ShowPosition();
        }
    }
    void OnTransmissionErrors(int errors) override {
        if (window_.status_ != nullptr) {
            window_.status_->ShowErrors(errors);
        }
    }
    void OnTransferEnded(const UploadFileReport&) override {
        window_.tally_.FileEnded();
        // The translation that follows has dialogs of its own.
        if (window_.status_ != nullptr) {
            // This only hides the window; StartFile shows it again for the next file.
            window_.status_->Finish();
        }
    }
    // True means the operator has been told here, while false leaves the notice to the engine.
    bool OnUploadFinished(const UploadResult& result) override {
        // Tested first, because a cancelled upload may also look like a failed or incomplete one
        // in the result.
        if (window_.cancelled_) {
            window_.services_.SetStatus(0, QStringLiteral("Upload cancelled"));
            return true; // the operator knows; no failure notice for what was asked for
        }
        if (app::UploadSucceeded(result)) {
            window_.services_.ShowComplete(result.folder);
            return true;
        }
        if (result.failedFiles == 0) {
            // Every file arrived but a translation did not complete: no "Upload Complete !".
            const int failed = app::FailedTranslations(result);
            // With one failure this reads "of 1 file failed", with three "of 3 files failed". The
            // folder is filled in last, so a path that itself contains "%1" is not altered.
            window_.services_.ShowError(
                QStringLiteral("Upload incomplete: the translation of %1 %2 failed. Data Saved in %3")
                    .arg(failed)
                    .arg(failed == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                    .arg(ToQ(result.folder.string())));
            return true;
        }
        return false; // the engine names the files that failed
    }

private:
    void ShowPosition() {
        window_.status_->ShowUploadPosition(ToQ(app::FileOfText(window_.tally_)),
                                            ToQ(app::OverallBytesText(window_.tally_)));
    }

    TMDIUpload& window_;
};

TMDIUpload::TMDIUpload(UploadWindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("MDIUpload"));
    setWindowTitle(QStringLiteral("Upload Screen"));
    // An accepted close deletes the window, which is why closeEvent refuses while UploadFiles or
    // EraseMemory is still running.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    // A starting value only; EraseMemory sets the interval the engine asks for before it starts
    // the timer.
    timer1_.setInterval(40);
    connect(&timer1_, &QTimer::timeout, this, [this] {
        // A smooth bar with step 1 that starts again once full.
        bar_->setValue(bar_->value() >= bar_->maximum() ? bar_->minimum() : bar_->value() + 1);
    });
}

TMDIUpload::~TMDIUpload() {
    // The status window's parent is the top-level window, not this widget, so it would not go with
    // this widget by itself. Outside an upload the pointer is null and the delete does nothing.
    delete status_;
}

void TMDIUpload::BuildControls() {
    auto* label1 = new QLabel(QStringLiteral("File Table, highlight files to upload"), this);
    label1->setObjectName(QStringLiteral("Label1"));

    list_ = new QTableWidget(0, 4, this);
    list_->setObjectName(QStringLiteral("ListView1"));
    list_->setHorizontalHeaderLabels({QStringLiteral("File Name"), QStringLiteral("File Size"),
                                      QStringLiteral("File Date"), QStringLiteral("File Time")});
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setAlternatingRowColors(false);
    list_->verticalHeader()->setVisible(false);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 8);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    list_->setWordWrap(false);
    list_->setMinimumSize(420, 220);
    list_->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetHint(list_, QStringLiteral("Displays instrument file table."));
    connect(list_, &QTableWidget::currentCellChanged, this, [this] { ShowSiteOfFocusedRow(); });
    // A click on the cell that is already current changes no current cell, so the click is
    // connected as well.
    connect(list_, &QTableWidget::cellClicked, this, [this] { ShowSiteOfFocusedRow(); });

    auto* label2 = new QLabel(QStringLiteral("Site Information"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    site_ = MakePanel(this, QStringLiteral("Panel1"),
                      QStringLiteral("Displays site information for highlighted file."));
    site_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* label10 = new QLabel(QStringLiteral("Progress Bar"), this);
    label10->setObjectName(QStringLiteral("Label10"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    auto* label3 = new QLabel(QStringLiteral("File Prefix"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    prefix_ = new QLineEdit(QString::fromLatin1(kDefaultFilePrefix), this);
    prefix_->setObjectName(QStringLiteral("Edit1"));
    // This limits only the length while typing; the content is checked in UploadFiles.
    prefix_->setMaxLength(static_cast<int>(kMaxFilePrefixLength));
    SetHint(prefix_, QStringLiteral("Replaces the first four characters of each uploaded file's name."));

    upload_ = new QPushButton(QStringLiteral("Upload Files"), this);
    upload_->setObjectName(QStringLiteral("BitBtn1"));
    upload_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    upload_->setMinimumHeight(32);
    SetHint(upload_, QStringLiteral("Select to upload files from instrument to PC."));
    connect(upload_, &QPushButton::clicked, this, [this] { UploadFiles(); });

    auto* sizeGroup = new QGroupBox(QStringLiteral("Translate File Size"), this);
    sizeGroup->setObjectName(QStringLiteral("RadioGroup2"));
    auto* sizeLayout = new QVBoxLayout(sizeGroup);
    sizeChoice_ = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("Default 16360 Lines"),
                             QStringLiteral("Select Lines For All Files"),
                             QStringLiteral("Select Lines For Each File")};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(items[i], sizeGroup);
        item->setObjectName(QStringLiteral("SizeChoice%1").arg(i));
        // The button id equals the index, and that id is what is stored as the size choice.
        sizeChoice_->addButton(item, i);
        sizeLayout->addWidget(item);
    }
    const int choice = services_.State ? services_.State->Translate.sizeChoice : 0;
    // button() returns null for an unknown id, so a stored 7 is taken as 2 and a stored -1 as 0.
    // One button is therefore checked from the start.
    sizeChoice_->button(std::clamp(choice, 0, 2))->setChecked(true);
    // idClicked comes from the operator's click and not from setChecked, so preselecting a button
    // above does not write to the state.
    connect(sizeChoice_, &QButtonGroup::idClicked, this, [this](int index) {
        if (services_.State != nullptr) {
            services_.State->Translate.sizeChoice = index; // TranslateSizeChoice
        }
    });

    auto* memoryGroup = new QGroupBox(QStringLiteral("Memory Management"), this);
    memoryGroup->setObjectName(QStringLiteral("GroupBox2"));
    auto* memoryLayout = new QGridLayout(memoryGroup);
    erase_ = new QPushButton(QStringLiteral("Erase Memory"), memoryGroup);
    erase_->setObjectName(QStringLiteral("BitBtn4"));
    erase_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    erase_->setMinimumHeight(32);
    SetHint(erase_, QStringLiteral("Select to erase memory in instrument."));
    connect(erase_, &QPushButton::clicked, this, [this] { EraseMemory(); });
    auto* label4 = new QLabel(QStringLiteral("Memory Free"), memoryGroup);
    label4->setObjectName(QStringLiteral("Label4"));
    memoryFree_ = MakePanel(memoryGroup, QStringLiteral("Panel2"),
                            QStringLiteral("Displays memory free in instrument."));
    auto* label5 = new QLabel(QStringLiteral("Memory Fitted"), memoryGroup);
    label5->setObjectName(QStringLiteral("Label5"));
    memoryFitted_ = MakePanel(memoryGroup, QStringLiteral("Panel3"),
                              QStringLiteral("Displays memory fitted to instrument."));
    memoryFree_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    memoryFitted_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    memoryLayout->addWidget(erase_, 0, 0, 1, 2);
    memoryLayout->addWidget(label4, 1, 0);
    memoryLayout->addWidget(memoryFree_, 1, 1);
    memoryLayout->addWidget(label5, 2, 0);
    memoryLayout->addWidget(memoryFitted_, 2, 1);
    memoryLayout->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(label1);
    left->addWidget(list_, 1);
    left->addSpacing(6);
    left->addWidget(label2);
    left->addWidget(site_);
    left->addSpacing(6);
    left->addWidget(label10);
    left->addWidget(bar_);

    auto* right = new QVBoxLayout;
    right->addWidget(label3);
    right->addWidget(prefix_);
    right->addSpacing(4);
    right->addWidget(upload_);
    right->addSpacing(8);
    right->addWidget(sizeGroup);
    right->addSpacing(8);
    right->addWidget(memoryGroup);
    right->addStretch();

    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(240);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    layout->addLayout(left, 1);
    layout->addWidget(rightBox);
}

void TMDIUpload::ShowFileTable() {
    // The old content goes first, so that without an instrument the table and rows_ are both empty
    // rather than out of step.
    list_->clearSelection();
    list_->setRowCount(0);
    rows_.clear();
    if (services_.Instrument == nullptr) {
        return;
    }
    TInstrumentConfig& config = services_.Instrument->Config();
    rows_ = BuildUploadList(config);
    list_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const UploadListRow& row = rows_[static_cast<std::size_t>(r)];
        const std::string cells[] = {row.name, row.size, row.date, row.time};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(ToQ(cells[c]));
            if (c == 1) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The table takes ownership of the item.
            list_->setItem(r, c, item);
        }
    }
    // No row starts as the current one, so the site panel names no file until the operator picks
    // one.
    list_->setCurrentCell(-1, -1);
    memoryFree_->setText(ToQ(app::MemoryPanelText(config.MemoryFree)));
    memoryFitted_->setText(ToQ(app::MemoryPanelText(config.MemoryTotal)));
    // Called directly, because setCurrentCell gives no signal when there was no current cell
    // before.
    ShowSiteOfFocusedRow();
}

void TMDIUpload::ShowSiteOfFocusedRow() {
    const int row = list_->currentRow();
    // currentRow() is -1 when nothing is focused, which is passed on as "no row" and not as an
    // index.
    site_->setText(ToQ(app::SiteInformationText(rows_, row >= 0 ? std::optional<int>(row) : std::nullopt)));
}

std::vector<int> TMDIUpload::SelectedRows() const {
    std::vector<int> rows;
    // selectedRows() gives one index for each fully selected row, not one for each of its four
    // cells. Whole rows are selected in this table, so no highlighted row is left out.
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    return rows;
}

// Returns true when the work must not start. Without an instrument that happens silently;
// otherwise the reason is shown first.
bool TMDIUpload::RefusedByInstrument() {
    if (services_.Instrument == nullptr) {
        return true;
    }
    const std::string refusal =
        app::LoggerMemoryRefusal(services_.Instrument->Config(), services_.Instrument->FileTableUnread());
    if (refusal.empty()) {
        return false;
    }
    QString text = ToQ(refusal);
    // The refusal is known not to be empty here, so there is a first character to change.
    text[0] = text[0].toUpper();
    services_.ShowError(text);
    return true;
}

void TMDIUpload::SetRunning(bool running) {
    // The flag guards against a second start and makes closeEvent wait; the disabled buttons only
    // show it. The Running callback is optional.
    running_ = running;
    upload_->setEnabled(!running);
    erase_->setEnabled(!running);
    if (services_.Running) {
        services_.Running(running);
    }
}

void TMDIUpload::UploadFiles() {
    // Events are still handled while an upload or erase blocks further down the stack, so this can
    // be reached again before the first call has returned.
    if (running_) {
        return;
    }
    // The result is a set, so rows highlighted in the order 3, 1 are walked as 1, 3.
    const std::set<int> selected = app::RowsToUpload(rows_, SelectedRows());
    if (selected.empty()) {
        return; // an empty list or nothing highlighted
    }
    const std::string prefix = prefix_->text().toStdString();
    // An empty string means the prefix is fine. On a problem nothing has been changed yet, and the
    // focus goes to the field to be corrected.
    if (const std::string problem = app::FilePrefixProblem(prefix); !problem.empty()) {
        services_.ShowError(QStringLiteral("File Prefix ") + ToQ(problem));
        prefix_->setFocus();
        return;
    }
    if (RefusedByInstrument()) {
        return;
    }
    UploadState* const state = services_.State;
    if (state == nullptr) {
        // Without the upload's state there is no folder to receive into.
        services_.ShowError(QStringLiteral("The upload cannot start: the program gave this window no upload "
                                           "folder"));
        return;
    }
    SetRunning(true);
    // Cleared for each run, or an earlier Cancel would make OnUploadFinished report this upload as
    // cancelled.
    cancelled_ = false;
    tally_ = app::UploadTally(rows_, selected);
    bar_->setValue(0);
    // Upload gets the prefix and the size choice only through the state, so both are written
    // before the call.
    state->FilePrefix = prefix;
    state->Translate.sizeChoice = sizeChoice_->checkedId();
    // The callback sets the flag before it asks for the stop, so OnUploadFinished can tell a
    // cancelled upload from a failed one.
    status_ = new TProtocolStatus(window(), [this] {
        cancelled_ = true;
        services_.Instrument->RequestStop();
    });
    Observer observer(*this);
    DialogUploadQuestions dialogQuestions(services_.Instrument->Operator());
    // The same object goes to Upload and to batchQuestions, so both work with one set of answers.
    // These locals refer to each other and must all live until Upload returns.
    app::RememberingUploadQuestions questions(dialogQuestions);
    const std::unique_ptr<TranslateQuestions> translateQuestions = services_.MakeTranslateQuestions();
    app::BatchTranslateQuestions batchQuestions(*translateQuestions, questions);
    // Blocks until the whole upload is over; the observer's methods are called from inside it.
    services_.Instrument->Upload(rows_, selected, *state, questions, batchQuestions, observer);
    // A Cancel that came after the last transfer must not stop the next sequence.
    services_.Instrument->ClearStopRequest();
    status_->Finish();
    // Deletion waits for the event loop, since events for the dialog may still be under way. The
    // pointer is cleared at once, because the observer and the destructor take a non-null status_
    // for a live window.
    status_->deleteLater();
    status_ = nullptr;
    if (cancelled_) {
        bar_->setValue(0);
    }
    // Must come before CloseFrame, because closeEvent refuses while running_ is set and the window
    // would stay open.
    SetRunning(false);
    if (closeWhenDone_) {
        CloseFrame();
    }
}

void TMDIUpload::EraseMemory() {
    if (running_ || RefusedByInstrument()) {
        return;
    }
    class BarProgress final : public EraseProgress {
    public:
        explicit BarProgress(TMDIUpload& window) : window_(window) {}
        void OnEraseStarted(int tickIntervalMs) override {
            window_.bar_->setValue(0);
            // The engine chooses the tick, so the bar's pace can fit the expected length of the
            // erase.
            window_.timer1_.setInterval(tickIntervalMs);
            window_.timer1_.start();
        }
        void OnEraseFinished() override {
            window_.timer1_.stop();
            window_.bar_->setValue(100);
        }

    private:
        TMDIUpload& window_;
    } progress(*this);

    SetRunning(true);
    const EraseResult result = services_.Instrument->Erase(progress);
    // Stopped once more in case the erase ended without OnEraseFinished; otherwise the bar would
    // go on moving.
    timer1_.stop();
    // Read after the erase, so the panels show the figures the configuration holds now.
    TInstrumentConfig& config = services_.Instrument->Config();
    memoryFree_->setText(ToQ(app::MemoryPanelText(config.MemoryFree)));
    memoryFitted_->setText(ToQ(app::MemoryPanelText(config.MemoryTotal)));
    // A problem is shown as an error and a completed erase in the status bar; a result that is
    // neither passes without a message.
    if (const std::string problem = app::EraseProblem(result); !problem.empty()) {
        QString text = ToQ(problem);
        text[0] = text[0].toUpper();
        services_.ShowError(text);
    } else if (result.Erased()) {
        services_.SetStatus(0, QStringLiteral("Memory erased"));
    }
    SetRunning(false);
    // The file table shown is gone or unchanged; the next "Upload Screen" shows the new one.
    CloseFrame();
}

void TMDIUpload::CloseFrame() {
    // Inside the main window the frame goes with the window; closing only this widget
    // would leave an empty frame behind.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->close();
    } else {
        close();
    }
}

void TMDIUpload::RequestStop() {
    // Without a running operation there is nothing to stop, and a request left standing could stop
    // the next one.
    if (running_ && services_.Instrument != nullptr) {
        cancelled_ = true;
        services_.Instrument->RequestStop();
    }
}

void TMDIUpload::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The upload is on the stack below: it ends first (removing its partial file) and
        // then closes the window.
        closeWhenDone_ = true;
        // This also sets cancelled_, so closing the window during an upload is reported as a
        // cancellation and not as a failure.
        RequestStop();
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace halvane::gui
