#include "halvane/main_form.h"
#include "halvane/message_bar.h"

#include "halvane/displays/chart_scale_dialog.h"
#include "halvane/displays/display_factories.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include <cmath>

#include "acquisition/file_io.h"
#include "app/clock_reading.h"
#include "app/display_opening.h"
#include "app/manuals.h"
#include "app/status_bar_texts.h"
#include "halvane/comms_monitor.h"
#include "halvane/menu_texts.h"
#include "halvane/sea_chart.h"
#include "platform/port_discovery.h"

namespace halvane::gui {

using app::DisplayKind;

// Reaches the display windows after each counted sample, from the one furthest back to
// the front one; the recorder has been served before.
class TMainForm::DisplayFanOut final : public SampleSink {
public:
    explicit DisplayFanOut(TMainForm& form) : form_(form) {}
    void OnSample(const ChannelStore& store) override {
        form_.SampleTaken(store);
        form_.UpdateDisplays();
    }

private:
    TMainForm& form_;
};

TMainForm::TMainForm(MainFormOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), dialogs_(StandardDialogs(this)),
      port_(std::string(), &clock_) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Halvane"));
    setWindowIcon(ProgramIcon());

    ui_ = std::make_unique<DialogUi>(
        [this](int panel, const std::string& text) { SetPanelText(panel, QString::fromStdString(text)); },
        dialogs_);
    monitoredPort_ = std::make_unique<app::MonitoredLink>(port_);
    operations_ = std::make_unique<app::InstrumentOperations>(
        state_, app::InstrumentSeams{*monitoredPort_, pump_, pump_, clock_, *ui_}, options_.Folders,
        options_.Bounds);
    state_.Window.VerifyReadings = options_.VerifyReadings;
    operations_->SetVerifyReadings(options_.VerifyReadings);
    RealTimeChain& chain = operations_->Chain();
    displayFanOut_ = std::make_unique<DisplayFanOut>(*this);
    chain.FanOut().AddDisplay(displayFanOut_.get());
    // The data line's handling runs no event loop of its own: a menu command or a dialog
    // never starts inside it, and the windows are painted once it has returned.
    chain.FanOut().SetMessagePump([this] { RefreshCommands(); });
    settings_ = std::make_unique<app::ProgramSettings>(options_.Folders.SettingsFile(), state_.Window,
                                                       state_.Instrument.Config, [this] {
                                                           const DateTime now = clock_.Now();
                                                           const double day = std::floor(now);
                                                           state_.Instrument.Store.Empty(day, now - day);
                                                       });
    fileMenu_ = std::make_unique<app::FileMenu>(state_, *settings_, *this, chain.Recording(), clock_, *ui_);

    mdi_ = new SeaChartArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    messageBar_ = new MessageBar(this);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(messageBar_);
    centralLayout->addWidget(mdi_, 1);
    setCentralWidget(central);
    BuildStatusBar();
    BuildMenus();
    RefreshCommands();
    operations_->Gate().SetObserver([this](app::Operation) { RefreshCommands(); });

    // The reused dialogs exist from the start and are only shown and hidden; the About box
    // is made when first asked for, as the first frame does not need it.
    scaleDlg_ = new TChartScaleDlg(this);
    for (auto& [kind, factory] :
         MakeDisplayFactories({state_.Instrument.Store, state_.Instrument.Config, state_.Window, scaleDlg_,
                               options_.Folders.Setup(), options_.Folders.Data()})) {
        RegisterDisplay(kind, std::move(factory));
    }
    displayNameDlg_ = new TDisplayNameDlg(this);
    connect(displayNameDlg_, &QDialog::accepted, this, [this] {
        SetUserDisplayCaption(state_.Window.UserDisplayIndex, displayNameDlg_->Edit1()->text().toStdString());
    });
#ifdef _WIN32
    const QString setupFolder = QStringLiteral("C:\\Program Files\\Halvane\\Setup");
#else
    // Elsewhere Halvane Setup belongs in the program folder's own "Setup" folder.
    const QString setupFolder = FromPath(options_.Folders.Setup());
#endif
    readyNotice_ = new TSelection3(setupFolder, this);
    commsMonitor_ = new TCommsMonitor(*monitoredPort_, this);
    // Docked below the child windows, so it never covers the menu bar or a display.
    commsDock_ = new QDockWidget(QStringLiteral("Communications Monitor"), this);
    commsDock_->setObjectName(QStringLiteral("CommsMonitorDock"));
    commsDock_->setWidget(commsMonitor_);
    commsDock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, commsDock_);
    commsDock_->hide();
    connect(readyNotice_->ShowNextTime(), &QCheckBox::toggled, this,
            [this](bool checked) { state_.Window.HalvaneReady = checked ? 1 : 0; });

    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, [this] { ClockTick(); });
    timer1_.start();
    for (PacedLane& lane : repaintLanes_) {
        lane.Timer.setSingleShot(true);
        connect(&lane.Timer, &QTimer::timeout, this, [this, &lane] { ShowLane(lane); });
    }
    timer5_.setSingleShot(true);
    connect(&timer5_, &QTimer::timeout, this, [this] { StartUp(); });
    ClockTick();
}

TMainForm::~TMainForm() {
    timer1_.stop();
    timer5_.stop();
    for (PacedLane& lane : repaintLanes_) {
        lane.Timer.stop();
    }
    // Children go before the engines they may use.
    delete commsMonitor_;
    commsMonitor_ = nullptr;
    delete mdi_;
    mdi_ = nullptr;
    operations_->Gate().SetObserver(nullptr);
    operations_->Chain().FanOut().RemoveDisplay(displayFanOut_.get());
}

QMdiArea* TMainForm::MdiArea() const {
    return mdi_;
}

void TMainForm::RegisterDisplay(DisplayKind kind, DisplayFactory factory) {
    factories_[kind] = std::move(factory);
}

// --- status bar -----------------------------------------------------------------------

void TMainForm::BuildStatusBar() {
    const auto makeLabel = [this](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        return label;
    };
    const int widths[3] = {300, 300, 50};
    for (int i = 0; i < 2; ++i) {
        QLabel* label = makeLabel(QStringLiteral("StatusPanel%1").arg(i));
        label->setFixedWidth(widths[i]);
        statusBar()->addWidget(label);
        panels_[static_cast<std::size_t>(i)] = label;
    }
    // Whether the data on screen are current, and what is being recorded: always in view.
    dataStateField_ = makeLabel(QStringLiteral("DataStateField"));
    dataStateField_->setMinimumWidth(240);
    statusBar()->addWidget(dataStateField_);
    dataStateField_->hide();
    recordingField_ = makeLabel(QStringLiteral("RecordingField"));
    recordingField_->setTextFormat(Qt::RichText);
    statusBar()->addWidget(recordingField_);
    recordingField_->hide();
    // The last panel runs to the right edge, so the clock always fits.
    QLabel* clock = makeLabel(QStringLiteral("StatusPanel2"));
    clock->setMinimumWidth(widths[2]);
    statusBar()->addWidget(clock, 1);
    panels_[2] = clock;
    statusBar()->setSizeGripEnabled(true);
}

void TMainForm::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel > 2) {
        return;
    }
    // A running instrument keeps reporting while a file is displayed: its lines go to the
    // instrument's field, never beside the file's values.
    if (app::RouteStatus(panel, text.toStdString(), state_.Acquisition.FileDisplayMode == 1,
                         operations_ != nullptr && operations_->Run().Running()) ==
        app::StatusTarget::InstrumentField) {
        instrumentLine_ = text;
        if (dataStateField_ != nullptr) {
            dataStateField_->setToolTip(QStringLiteral("Last line from the instrument: ") + text);
        }
        return;
    }
    panelTexts_[static_cast<std::size_t>(panel)] = text;
    if (panel == 0 && hintShown_) {
        statusBeforeHint_ = text; // shown again when the hint goes
        return;
    }
    ShowInPanel(panel, text);
}

void TMainForm::ShowInPanel(int panel, const QString& text) {
    QLabel* label = panels_[static_cast<std::size_t>(panel)];
    if (panel == 0) {
        // A fixed panel: what does not fit is elided, the tooltip has it all.
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->contentsRect().width()));
    } else {
        label->setText(text);
    }
    label->setToolTip(text);
}

QString TMainForm::PanelText(int panel) const {
    if (panel == 0 && hintShown_) {
        return hintText_;
    }
    return panel >= 0 && panel <= 2 ? panelTexts_[static_cast<std::size_t>(panel)] : QString();
}

void TMainForm::ShowOutcome(const QString& text, bool error) {
    SetPanelText(0, text);
    messageBar_->Show(text, error ? MessageBar::Kind::Error : MessageBar::Kind::Outcome);
}

// Hints of menu items and controls: the long part goes to panel 0 while the pointer is on
// the item; the message that was there comes back afterwards.
void TMainForm::ShowStatusHint(const QString& hint) {
    if (!hint.isEmpty()) {
        if (!hintShown_) {
            statusBeforeHint_ = panelTexts_[0];
            hintShown_ = true;
        }
        hintText_ = hint;
        ShowInPanel(0, hint);
    } else if (hintShown_) {
        // The pointer left what the hint was about.
        hintShown_ = false;
        ShowInPanel(0, statusBeforeHint_);
    }
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        ShowStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// --- start-up, clock and close ----------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    // Numbers and dates keep "." "/" ":" whatever the locale; only grouping follows it.
    const QString group = QLocale().groupSeparator();
    state_.Format = ProgramFormat{};
    if (group.size() == 1 && group.at(0).unicode() < 0x80) {
        state_.Format.ThousandSeparator = static_cast<char>(group.at(0).unicode());
    }
    // Looking at every serial device takes a while: it waits until the window has been
    // painted, and the start-up dialogue (Timer5) makes sure it has been done.
    mdi_->AfterFirstPaint([this] { ScanPortsOnce(); });
    timer5_.start(options_.StartDelayMs);
}

void TMainForm::ScanPortsOnce() {
    if (portsScanned_) {
        return;
    }
    portsScanned_ = true;
    if (options_.ScanPorts) {
        state_.Window.AvailablePorts = ScanComPorts(options_.NamedPorts);
    } else {
        state_.Window.AvailablePorts = options_.NamedPorts;
    }
    state_.Window.NamedPorts = options_.NamedPorts;
}

void TMainForm::StartUp() {
    timer5_.stop();
    ScanPortsOnce();
    const app::IniReadResult read = settings_->ReadIniFile(*this);
    if (!read.Error.empty()) {
        dialogs_.ShowError(QString::fromStdString(read.Error));
    }
    if (state_.Window.HalvaneReady == 1) {
        readyNotice_->ShowNextTime()->setChecked(true);
        dialogs_.RunModal(*readyNotice_);
        if (closing_) {
            return; // the program was closed while the notice was up
        }
    }
    if (hooks_.StartPage) {
        hooks_.StartPage(*this);
    } else {
        SetPanelText(0, QStringLiteral("Ready"));
    }
    startUpDone_ = true;
    if (!options_.FileToOpen.isEmpty()) {
        OpenFileNamed(options_.FileToOpen);
    }
}

void TMainForm::ClockTick() {
    const app::ClockReading reading = app::ReadClocks(clock_.Now(), state_.Instrument.Config.ClockOffsetMs);
    SetPanelText(2, QString::fromStdString(reading.PanelText));
    CheckDataState(pump_.TickMs());
    state_.PcClockMs = reading.PcClockMs;
    state_.Instrument.Config.InstrumentClock = reading.InstrumentClock;
    if (hooks_.ClockTick) {
        hooks_.ClockTick(*this);
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // An upload below us on the stack removes its partial file and gives the instrument
    // its line back before the port goes.
    if (hooks_.StopBeforeClose && hooks_.StopBeforeClose(*this)) {
        event->ignore();
        return;
    }
    closing_ = true;
    timer1_.stop();
    timer5_.stop();
    operations_->Halt();
    if (operations_->Run().Recording()) {
        operations_->Run().StopRecording(); // the recording ends complete
    }
    // The layout kept is the display windows': a wizard page open at this moment is none.
    const std::string error = settings_->WriteIniFile(*this, app::UserDisplayWrite::AtClose);
    if (!error.empty()) {
        dialogs_.ShowError(QString::fromStdString(error));
    }
    if (port_.IsOpen()) {
        port_.Close();
    }
    state_.Window.AvailablePorts.clear();
    event->accept();
}

// --- file menu --------------------------------------------------------------------------

void TMainForm::OpenFileCommand() {
    if (CommandRefused()) {
        return;
    }
    FileDialogRequest request;
    request.Caption = QStringLiteral("Open File");
    request.Folder = FromPath(options_.Folders.Data());
    request.Filters = {QStringLiteral("KORVA / RUNDA Data Files (*.0*)"),
                       QStringLiteral("Vesk Data Files (*.txt)")};
    const QString chosen = dialogs_.ChooseFile(request);
    if (!chosen.isEmpty()) {
        OpenFileNamed(chosen);
    }
}

void TMainForm::OpenFileNamed(const QString& path) {
    if (CommandRefused()) {
        return;
    }
    openFile_->setEnabled(false);
    const app::OpenFileResult result =
        fileMenu_->OpenFile(PathFromText(path.toStdString()), [] { QCoreApplication::processEvents(); });
    if (!result.Restore.Error.empty()) {
        SetPanelText(0, QString::fromStdString(result.Restore.Error));
    }
    if (!result.Refused && state_.Acquisition.FileDisplayMode == 1) {
        // As the first entry into the display screens from a run: a layout to start from.
        if (result.Restore.Restore.NeverSaved && result.Restore.Restore.WindowsOpened == 0) {
            OpenDefaultLayout();
        }
        panelTexts_[1] = QString::fromStdString(
            app::FileViewText(state_.Acquisition.OpenedFileName, state_.Instrument.Store.SampleCount()));
        panels_[1]->setText(panelTexts_[1]);
        panels_[1]->setToolTip(QString::fromStdString(state_.Acquisition.OpenedFileName));
        if (operations_->Run().Running() && panelTexts_[0] == QStringLiteral("Instrument Running")) {
            SetPanelText(0, QString());
        }
    }
    RefreshCommands();
}

void TMainForm::SaveFileCommand() {
    if (CommandRefused()) {
        return;
    }
    if (const std::string refusal = fileMenu_->SaveRefusal(); !refusal.empty()) {
        dialogs_.ShowError(QString::fromStdString(refusal));
        return;
    }
    FileDialogRequest request;
    request.Save = true;
    request.Caption = QStringLiteral("Save File");
    request.Folder = FromPath(options_.Folders.Data());
    request.Filters = {QStringLiteral("Data Files (*.000)")};
    request.DefaultSuffix = QStringLiteral("000");
    const std::string proposal = fileMenu_->ProposeSaveName();
    if (proposal.empty()) {
        return; // the reason has been shown
    }
    request.ProposedName = FromPath(options_.Folders.Data() / PathFromText(proposal));
    const QString chosen = dialogs_.ChooseFile(request);
    if (chosen.isEmpty()) {
        return;
    }
    fileMenu_->SaveFile(PathFromText(chosen.toStdString()));
    RefreshCommands();
}

void TMainForm::ModifyFileCommand() {
    FileDialogRequest request;
    request.Caption = QStringLiteral("Modify File");
    request.Folder = FromPath(options_.Folders.Data());
    request.Filters = {QStringLiteral("Data Files (*.*)")};
    const QString chosen = dialogs_.ChooseFile(request);
    if (chosen.isEmpty()) {
        return;
    }
    if (hooks_.ModifyFile) {
        hooks_.ModifyFile(*this, chosen);
    } else {
        SetPanelText(0, QStringLiteral("File Conversion is not part of this version"));
    }
}

// --- user displays ----------------------------------------------------------------------

void TMainForm::LoadUserDisplay(int index) {
    if (CommandRefused()) {
        return;
    }
    state_.Window.UserDisplayIndex = index == 2 ? 2 : 1;
    state_.Window.LoadUserDisplayPending = 1;
    const app::IniReadResult read = settings_->ReadIniFile(*this);
    if (!read.Error.empty()) {
        dialogs_.ShowError(QString::fromStdString(read.Error));
    } else if (read.Restore.EntriesIgnored > 0) {
        SetPanelText(0, QStringLiteral("Only the first %1 windows of the user display were opened")
                            .arg(app::kMaxRestoredWindows));
    }
}

void TMainForm::SaveUserDisplay(int index) {
    state_.Window.UserDisplayIndex = index == 2 ? 2 : 1;
    const std::string error = settings_->WriteIniFile(*this);
    if (!error.empty()) {
        dialogs_.ShowError(QString::fromStdString(error));
    }
}

void TMainForm::RenameUserDisplay(int index) {
    state_.Window.UserDisplayIndex = index == 2 ? 2 : 1;
    displayNameDlg_->Edit1()->setText(QString::fromStdString(UserDisplayCaption(index)));
    displayNameDlg_->Edit1()->selectAll();
    displayNameDlg_->show();
    displayNameDlg_->move(geometry().center() - displayNameDlg_->rect().center());
    displayNameDlg_->raise();
    displayNameDlg_->activateWindow();
}

std::string TMainForm::UserDisplayCaption(int index) const {
    return userDisplayCaptions_[index == 2 ? 1 : 0];
}

void TMainForm::SetUserDisplayCaption(int index, const std::string& caption) {
    const int i = index == 2 ? 1 : 0;
    userDisplayCaptions_[i] = caption;
    userDisplayMenus_[i]->setTitle(MenuText(caption));
}

// --- manuals and about ------------------------------------------------------------------

void TMainForm::OpenManual(std::size_t entry) {
    if (entry >= app::kManuals.size()) {
        return;
    }
    const app::ManualLocation manual = app::LocateManual(options_.Folders, app::kManuals[entry]);
    if (!manual.Error.empty()) {
        dialogs_.ShowError(QString::fromStdString(manual.Error));
        return;
    }
    const QString path = FromPath(manual.Path);
    if (!dialogs_.OpenUrl(QUrl::fromLocalFile(path))) {
        dialogs_.ShowError(QStringLiteral("No program to show \"%1\" could be started.").arg(path));
    }
}

TAboutBox& TMainForm::AboutBox() {
    if (aboutBox_ == nullptr) {
        aboutBox_ = new TAboutBox(this);
    }
    return *aboutBox_;
}

void TMainForm::ShowAboutBox() {
    AboutBox().ShowInstrument(state_.Instrument.Config);
    dialogs_.RunModal(*aboutBox_);
}

} // namespace halvane::gui
