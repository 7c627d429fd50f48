#include "halvane/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <cmath>

#include "acquisition/file_io.h"
#include "app/clock_reading.h"
#include "app/display_opening.h"
#include "app/manuals.h"
#include "halvane/comms_monitor.h"
#include "halvane/sea_chart.h"
#include "platform/port_discovery.h"

namespace halvane::gui {

using app::DisplayKind;

namespace {

constexpr std::array<DisplayKind, 5> kMenuDisplayKinds = {DisplayKind::Simple, DisplayKind::Scroll,
                                                          DisplayKind::Graph, DisplayKind::Profile,
                                                          DisplayKind::LastData};

QString DisplayActionText(DisplayKind kind) {
    switch (kind) {
    case DisplayKind::Simple:
        return QStringLiteral("Simple Display");
    case DisplayKind::Scroll:
        return QStringLiteral("Scroll Display");
    case DisplayKind::Graph:
        return QStringLiteral("Graph Display");
    case DisplayKind::Profile:
        return QStringLiteral("Profile Display");
    case DisplayKind::LastData:
        return QStringLiteral("Last Data Display");
    }
    return {};
}

// A menu text shows "&" as the mnemonic mark; a name typed by the operator is shown as is.
QString MenuText(const std::string& caption) {
    return QString::fromStdString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString FromPath(const std::filesystem::path& path) {
    return QString::fromStdString(PathText(path));
}

} // namespace

// Reaches the display windows after each counted sample, from the one furthest back to
// the front one; the recorder has been served before.
class TMainForm::DisplayFanOut final : public SampleSink {
public:
    explicit DisplayFanOut(TMainForm& form) : form_(form) {}
    void OnSample(const ChannelStore&) override { form_.UpdateDisplays(); }

private:
    TMainForm& form_;
};

TMainForm::TMainForm(MainFormOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), dialogs_(StandardDialogs(this)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Halvane"));
    setWindowIcon(ProgramIcon());

    ui_ = std::make_unique<DialogUi>(
        [this](int panel, const std::string& text) { SetPanelText(panel, QString::fromStdString(text)); },
        dialogs_);
    monitoredPort_ = std::make_unique<app::MonitoredLink>(port_);
    engine_ =
        std::make_unique<ProtocolEngine>(state_.Instrument, pump_, pump_, *monitoredPort_, *ui_, clock_);
    chain_ = std::make_unique<RealTimeChain>(state_.Instrument.Store, state_.Instrument.Config,
                                             state_.Acquisition, clock_, *ui_);
    dataLines_ = std::make_unique<DataLineAdapter<DataLineHandler>>(*chain_);
    engine_->SetDataLineHandler(dataLines_.get());
    displayFanOut_ = std::make_unique<DisplayFanOut>(*this);
    chain_->FanOut().AddDisplay(displayFanOut_.get());
    chain_->FanOut().SetMessagePump([this] {
        RefreshCommands();
        QCoreApplication::processEvents();
    });
    chain_->Recording().SetMessagePump([] { QCoreApplication::processEvents(); });
    settings_ = std::make_unique<app::ProgramSettings>(options_.Folders.SettingsFile(), state_.Window,
                                                       state_.Instrument.Config, [this] {
                                                           const DateTime now = clock_.Now();
                                                           const double day = std::floor(now);
                                                           state_.Instrument.Store.Empty(day, now - day);
                                                       });
    fileMenu_ = std::make_unique<app::FileMenu>(state_, *settings_, *this, chain_->Recording(), clock_, *ui_);

    mdi_ = new SeaChartArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    BuildStatusBar();
    BuildMenus();
    RefreshCommands();

    // The reused dialogs exist from the start and are only shown and hidden.
    aboutBox_ = new TAboutBox(this);
    displayNameDlg_ = new TDisplayNameDlg(this);
    connect(displayNameDlg_, &QDialog::accepted, this, [this] {
        SetUserDisplayCaption(state_.Window.UserDisplayIndex, displayNameDlg_->Edit1()->text().toStdString());
    });
    readyNotice_ = new TSelection3(this);
    commsMonitor_ = new TCommsMonitor(*monitoredPort_, this);
    connect(readyNotice_->ShowNextTime(), &QCheckBox::toggled, this,
            [this](bool checked) { state_.Window.HalvaneReady = checked ? 1 : 0; });

    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, [this] { ClockTick(); });
    timer1_.start();
    timer5_.setSingleShot(true);
    connect(&timer5_, &QTimer::timeout, this, [this] { StartUp(); });
    ClockTick();
}

TMainForm::~TMainForm() {
    timer1_.stop();
    timer5_.stop();
    // Children go before the engines they may use.
    delete commsMonitor_;
    commsMonitor_ = nullptr;
    delete mdi_;
    mdi_ = nullptr;
    chain_->FanOut().RemoveDisplay(displayFanOut_.get());
}

QMdiArea* TMainForm::MdiArea() const {
    return mdi_;
}

void TMainForm::RegisterDisplay(DisplayKind kind, DisplayFactory factory) {
    factories_[kind] = std::move(factory);
}

// --- status bar -----------------------------------------------------------------------

void TMainForm::BuildStatusBar() {
    const int widths[3] = {300, 300, 50};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        if (i < 2) {
            label->setFixedWidth(widths[i]);
            statusBar()->addWidget(label);
        } else {
            // The last panel runs to the right edge, so the clock always fits.
            label->setMinimumWidth(widths[i]);
            statusBar()->addWidget(label, 1);
        }
        panels_[static_cast<std::size_t>(i)] = label;
    }
    statusBar()->setSizeGripEnabled(true);
}

void TMainForm::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel > 2) {
        return;
    }
    if (panel == 0 && hintShown_) {
        statusBeforeHint_ = text; // shown again when the hint goes
        return;
    }
    QLabel* label = panels_[static_cast<std::size_t>(panel)];
    label->setText(text);
    label->setToolTip(text);
}

QString TMainForm::PanelText(int panel) const {
    return panel >= 0 && panel <= 2 ? panels_[static_cast<std::size_t>(panel)]->text() : QString();
}

// Hints of menu items and controls: the long part goes to panel 0 while the pointer is on
// the item; the message that was there comes back afterwards.
void TMainForm::ShowStatusHint(const QString& hint) {
    if (!hint.isEmpty()) {
        if (!hintShown_) {
            statusBeforeHint_ = panels_[0]->text();
            hintShown_ = true;
        }
        panels_[0]->setText(hint);
    } else if (hintShown_) {
        hintShown_ = false;
        panels_[0]->setText(statusBeforeHint_);
    }
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        ShowStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// --- menus ----------------------------------------------------------------------------

QAction* TMainForm::MakeAction(const char* name, const QString& text, const QString& hint,
                               std::function<void()> onTrigger) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    connect(action, &QAction::triggered, this, [onTrigger = std::move(onTrigger)] { onTrigger(); });
    return action;
}

void TMainForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    openFile_ = MakeAction("FileOpen1", QStringLiteral("Open File"),
                           QStringLiteral("Open|Opens an existing file"), [this] { OpenFileCommand(); });
    openFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveFile_ =
        MakeAction("FileSaveAs1", QStringLiteral("Save File"),
                   QStringLiteral("Save File|Records the data to a file"), [this] { SaveFileCommand(); });
    stopSavingFile_ = MakeAction("StopSavingFile", QStringLiteral("Stop Saving File"),
                                 QStringLiteral("Stop Saving File|Ends the recording"), [this] {
                                     if (CommandRefused()) {
                                         return;
                                     }
                                     fileMenu_->StopSavingFile();
                                     RefreshCommands();
                                 });
    realTimeDisplay_ =
        MakeAction("RealTimeDisplay", QStringLiteral("RealTime Display"),
                   QStringLiteral("RealTime Display|Leaves the file display for real-time data"), [this] {
                       fileMenu_->RealTimeDisplay();
                       RefreshCommands();
                   });
    QAction* modify = MakeAction("FileRun1", QStringLiteral("Modify File"),
                                 QStringLiteral("Modify File|Translates an existing file"),
                                 [this] { ModifyFileCommand(); });
    file->addActions({openFile_, saveFile_, stopSavingFile_, realTimeDisplay_, modify});

    QAction* comms =
        MakeAction("CommsWizard", QStringLiteral("&Comms Wizard"),
                   QStringLiteral("Comms Wizard|Communicate with an instrument"), [this] {
                       if (hooks_.CommsWizard) {
                           hooks_.CommsWizard(*this);
                       } else {
                           SetPanelText(0, QStringLiteral("The Comms Wizard is not part of this version"));
                       }
                   });
    menuBar()->addAction(comms);

    QMenu* displays = menuBar()->addMenu(QStringLiteral("&Display Type"));
    displays->setObjectName(QStringLiteral("DisplayTypeMenu"));
    for (const DisplayKind kind : kMenuDisplayKinds) {
        const QString text = DisplayActionText(kind);
        const std::string name = text.toStdString();
        QAction* action =
            MakeAction(name.c_str(), text,
                       text + QStringLiteral("|Opens a ") + text.toLower() + QStringLiteral(" window"),
                       [this, kind] { OpenDisplayFromMenu(kind); });
        action->setObjectName(text.simplified().remove(QLatin1Char(' ')));
        displayActions_[static_cast<std::size_t>(kind)] = action;
        displays->addAction(action);
    }

    QMenu* userDisplays = menuBar()->addMenu(QStringLiteral("&User Display"));
    userDisplays->setObjectName(QStringLiteral("UserDisplayMenu"));
    for (int index = 1; index <= 2; ++index) {
        QMenu* menu = userDisplays->addMenu(MenuText(userDisplayCaptions_[index - 1]));
        menu->setObjectName(QStringLiteral("UserDisplay%1").arg(index));
        userDisplayMenus_[index - 1] = menu;
        const std::string prefix = "UserDisplay" + std::to_string(index);
        menu->addAction(MakeAction((prefix + "Load").c_str(), QStringLiteral("Load"),
                                   QStringLiteral("Load|Opens the windows of this user display"),
                                   [this, index] { LoadUserDisplay(index); }));
        menu->addAction(MakeAction((prefix + "Save").c_str(), QStringLiteral("Save"),
                                   QStringLiteral("Save|Stores the open windows as this user display"),
                                   [this, index] { SaveUserDisplay(index); }));
        menu->addAction(MakeAction((prefix + "Rename").c_str(), QStringLiteral("Rename"),
                                   QStringLiteral("Rename|Renames this user display"),
                                   [this, index] { RenameUserDisplay(index); }));
    }

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("WindowMenu"));
    window->addAction(MakeAction("WindowClose1", QStringLiteral("Close"),
                                 QStringLiteral("Close|Closes the active window"),
                                 [this] { mdi_->closeActiveSubWindow(); }));
    window->addAction(MakeAction("WindowTileHorizontal1", QStringLiteral("Tile"),
                                 QStringLiteral("Tile|Arranges the windows one above the other"),
                                 [this] { TileHorizontally(); }));
    window->addAction(MakeAction("WindowMinimizeAll1", QStringLiteral("Minimize All"),
                                 QStringLiteral("Minimize All|Minimizes all windows"), [this] {
                                     for (QMdiSubWindow* child : Children()) {
                                         child->showMinimized();
                                     }
                                 }));
    window->addSeparator();
    window->addAction(MakeAction(
        "CommsMonitor", QStringLiteral("Communications Monitor"),
        QStringLiteral("Communications Monitor|Shows what is sent to and received from the instrument"),
        [this] {
            commsMonitor_->show();
            commsMonitor_->raise();
            commsMonitor_->activateWindow();
        }));

    QMenu* manuals = menuBar()->addMenu(QStringLiteral("&Manuals"));
    manuals->setObjectName(QStringLiteral("ManualsMenu"));
    for (std::size_t i = 0; i < app::kManuals.size(); ++i) {
        const app::ManualEntry& entry = app::kManuals[i];
        manuals->addAction(MakeAction(entry.Action, QString::fromLatin1(entry.MenuText),
                                      QString::fromLatin1(entry.Hint), [this, i] { OpenManual(i); }));
    }

    // Executed by the summary page's "Upload Screen" button; no menu item.
    addAction(MakeAction(
        "UploadScreen", QStringLiteral("Upload Screen"),
        QStringLiteral("Upload Screen|Lists and uploads the files in the instrument's memory"), [this] {
            if (hooks_.UploadScreen) {
                hooks_.UploadScreen(*this);
            } else {
                SetPanelText(0, QStringLiteral("The upload window is not part of this version"));
            }
        }));
}

void TMainForm::RefreshCommands() {
    const FileCommands& c = state_.Acquisition.Commands;
    openFile_->setEnabled(c.OpenFile);
    saveFile_->setEnabled(c.SaveFile);
    stopSavingFile_->setEnabled(c.StopSavingFile);
    realTimeDisplay_->setEnabled(c.RealTimeDisplay);
    const bool plain =
        state_.Acquisition.PlainDisplaysEnabled && state_.Instrument.Flags.TimeSeriesDisplaysEnabled;
    for (const DisplayKind kind : {DisplayKind::Simple, DisplayKind::Graph, DisplayKind::LastData}) {
        displayActions_[static_cast<std::size_t>(kind)]->setEnabled(plain);
    }
}

// A file or user-display command that comes while another one, or an instrument
// sequence, is still running (they let messages run) waits for the operator to try again.
bool TMainForm::CommandRefused() {
    if (fileMenu_->Busy() || engine_->SequenceRunning()) {
        SetPanelText(0, QStringLiteral("Busy: wait until the current operation has finished"));
        return true;
    }
    return false;
}

// Each window the full width of the area, one above the other, front window on top.
void TMainForm::TileHorizontally() {
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* child : Children()) {
        if (!child->isMinimized() && child->isVisible()) {
            shown.push_back(child);
        }
    }
    if (shown.empty()) {
        return;
    }
    const QSize area = mdi_->viewport()->size();
    const int count = static_cast<int>(shown.size());
    const int height = std::max(1, area.height() / count);
    int top = 0;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        (*it)->showNormal();
        (*it)->setGeometry(0, top, area.width(), height);
        top += height;
    }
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
    if (options_.ScanPorts) {
        state_.Window.AvailablePorts = ScanComPorts(options_.NamedPorts);
    } else {
        state_.Window.AvailablePorts = options_.NamedPorts;
    }
    state_.Instrument.Link.AvailablePorts = state_.Window.AvailablePorts;
    timer5_.start(options_.StartDelayMs);
}

void TMainForm::StartUp() {
    timer5_.stop();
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
    closing_ = true;
    timer1_.stop();
    timer5_.stop();
    state_.Instrument.Link.ExchangeStep = kStepStopped; // no handler re-arms the reply matcher
    engine_->DisableMatchers();
    engine_->KeepAlive().Stop();
    engine_->ReplyGuard().Stop();
    engine_->InterruptTick().Stop();
    if (chain_->Recording().IsActive()) {
        chain_->Recording().StopRecording(); // the recording ends complete
    }
    const std::string error = settings_->WriteIniFile(*this);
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
    RefreshCommands();
}

void TMainForm::SaveFileCommand() {
    if (CommandRefused()) {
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

void TMainForm::ShowAboutBox() {
    aboutBox_->ShowInstrument(state_.Instrument.Config);
    dialogs_.RunModal(*aboutBox_);
}

// --- child windows ----------------------------------------------------------------------

std::vector<QMdiSubWindow*> TMainForm::Children() const {
    std::vector<QMdiSubWindow*> children;
    if (mdi_ != nullptr) {
        for (QMdiSubWindow* child : mdi_->subWindowList(QMdiArea::StackingOrder)) {
            children.push_back(child);
        }
    }
    return children;
}

QString TMainForm::UniqueFormName(const QString& base) const {
    QStringList names;
    for (QMdiSubWindow* child : Children()) {
        if (child->widget() != nullptr) {
            names << child->widget()->objectName();
        }
    }
    if (!names.contains(base)) {
        return base;
    }
    for (int n = 1;; ++n) {
        const QString candidate = base + QStringLiteral("_%1").arg(n);
        if (!names.contains(candidate)) {
            return candidate;
        }
    }
}

// A minimised or maximised child is stored with the size it has when restored; Qt keeps
// that for top-level windows only, so the main window notes it while the child is normal.
namespace {
constexpr const char* kNormalGeometry = "halvaneNormalGeometry";
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(watched);
            child != nullptr && !child->isMinimized() && !child->isMaximized()) {
            child->setProperty(kNormalGeometry, child->geometry());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QRect TMainForm::NormalGeometry(const QMdiSubWindow* child) {
    if (child->isMinimized() || child->isMaximized()) {
        const QRect noted = child->property(kNormalGeometry).toRect();
        if (noted.isValid()) {
            return noted;
        }
    }
    return child->geometry();
}

QMdiSubWindow* TMainForm::WrapChild(QWidget* widget) {
    QMdiSubWindow* child = mdi_->addSubWindow(widget);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->installEventFilter(this);
    return child;
}

QMdiSubWindow* TMainForm::AddChildWindow(QWidget* page) {
    page->setObjectName(UniqueFormName(page->objectName()));
    QMdiSubWindow* child = WrapChild(page);
    child->show();
    return child;
}

void TMainForm::OpenDisplayFromMenu(DisplayKind kind) {
    if (factories_.find(kind) == factories_.end()) {
        SetPanelText(0, DisplayActionText(kind) + QStringLiteral(" is not part of this version"));
        return;
    }
    state_.Window.OpenedFromMenu = 1;
    OpenDisplayWindow(kind);
    state_.Window.OpenedFromMenu = 0;
}

void TMainForm::OpenDisplayWindow(DisplayKind kind) {
    const auto factory = factories_.find(kind);
    if (factory == factories_.end() || mdi_ == nullptr) {
        return;
    }
    DisplayWindow* window = factory->second(*this);
    if (window == nullptr) {
        return;
    }
    window->setObjectName(UniqueFormName(
        QString::fromLatin1(app::FormName(kind).data(), static_cast<qsizetype>(app::FormName(kind).size()))));
    QMdiSubWindow* child = WrapChild(window);
    const QSize area = mdi_->viewport()->size();
    const app::WindowGeometry g =
        app::FitIntoArea(app::GeometryForOpening(state_.Window, kind), area.width(), area.height());
    child->setGeometry(g.Left, g.Top, g.Width, g.Height);
    child->show();
    mdi_->setActiveSubWindow(child);
    app::FinishOpening(state_.Window);
}

void TMainForm::CloseDisplayWindows() {
    std::vector<QMdiSubWindow*> children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (dynamic_cast<DisplayWindow*>((*it)->widget()) != nullptr) {
            mdi_->removeSubWindow(*it);
            delete *it;
        }
    }
}

std::vector<app::ChildWindowInfo> TMainForm::ChildWindowsBackToFront() const {
    std::vector<app::ChildWindowInfo> result;
    for (QMdiSubWindow* child : Children()) {
        app::ChildWindowInfo info;
        QWidget* widget = child->widget();
        if (const auto* display = dynamic_cast<const DisplayWindow*>(widget)) {
            info.Kind = display->Kind();
            info.Values = display->StoredValues();
        }
        info.FormName = (widget != nullptr ? widget->objectName() : child->objectName()).toStdString();
        const QRect g = NormalGeometry(child);
        info.Values.Top = g.top();
        info.Values.Left = g.left();
        info.Values.Height = g.height();
        info.Values.Width = g.width();
        result.push_back(std::move(info));
    }
    return result;
}

void TMainForm::UpdateDisplays() {
    // A window may close while an earlier one lets messages run.
    std::vector<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow* child : Children()) {
        children.emplace_back(child);
    }
    for (const QPointer<QMdiSubWindow>& child : children) {
        if (child == nullptr) {
            continue;
        }
        if (auto* display = dynamic_cast<DisplayWindow*>(child->widget())) {
            display->DataUpdate();
        }
    }
}

} // namespace halvane::gui
