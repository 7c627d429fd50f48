#pragma once
// The frame of the instrument program: an MDI parent with the sea chart behind its
// children, the status bar (what is being done / the line or file / the PC clock), the
// main menu, the start-up dialogue, the clock, the settings file and the user displays.
// Display windows, wizard pages and the upload window are added through the factories
// and hooks below.

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data_watch.h"
#include "app/file_menu.h"
#include "app/instrument_operations.h"
#include "app/link_monitor.h"
#include "app/program_settings.h"
#include "app/program_state.h"
#include "app/repaint_pacer.h"
#include "app/user_display.h"
#include "halvane/dialogs.h"
#include "halvane/display_window.h"
#include "halvane/operator_dialogs.h"
#include "platform/qt_event_pump.h"
#include "platform/qt_serial_link.h"
#include "settings/program_folders.h"

class QDockWidget;
class QMdiArea;
class QMdiSubWindow;

namespace halvane::gui {

class SeaChartArea;
class TChartScaleDlg;
class TCommsMonitor;

struct MainFormOptions {
    ProgramFolders Folders;
    // Ports named with --port or HALVANE_PORTS, listed before the ones found.
    std::vector<std::string> NamedPorts;
    bool ScanPorts = true;
    // Timer5: the start-up dialogue runs this long after the window is first shown.
    int StartDelayMs = 1000;
    // A data file to open once the start-up dialogue is done (the command line's FILE).
    QString FileToOpen;
    // The protocol's waits (the command line's --reply-timeout and the like).
    ProtocolBounds Bounds;
    // --verify-reads: "Verify readings" starts on, whatever the settings file says.
    bool VerifyReadings = false;
};

// What later parts of the program plug in. An unset hook leaves a status text.
struct MainFormHooks {
    std::function<void(class TMainForm&)> CommsWizard; // "Exit Display Screen Warning!" first
    std::function<void(class TMainForm&)> StartPage;   // "What Would You Like To Do?"
    std::function<void(class TMainForm&, const QString& file)> ModifyFile; // "File Conversion"
    std::function<void(class TMainForm&)> UploadScreen;
    // The window is asked to close: true when an upload is still running and has been asked
    // to stop; the close waits and is made again once the upload has ended.
    std::function<bool(class TMainForm&)> StopBeforeClose;
    // Each clock tick, after InstrumentClock has moved on (the "Time Setup" page shows it).
    std::function<void(class TMainForm&)> ClockTick;
};

class TMainForm final : public QMainWindow, public app::DisplayHost {
public:
    explicit TMainForm(MainFormOptions options, QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- plugging in --------------------------------------------------------------
    void SetDialogs(OperatorDialogs dialogs) { dialogs_ = std::move(dialogs); }
    const OperatorDialogs& Dialogs() const { return dialogs_; }
    void SetHooks(MainFormHooks hooks) { hooks_ = std::move(hooks); }
    void RegisterDisplay(app::DisplayKind kind, DisplayFactory factory);
    // Adds a child window that is not a display (a wizard page, the upload window); it
    // keeps its object name as its form name.
    QMdiSubWindow* AddChildWindow(QWidget* page);

    // --- shared state -------------------------------------------------------------
    app::ProgramState& State() { return state_; }
    // Every instrument operation of the windows runs through this one session.
    app::InstrumentOperations& Operations() { return *operations_; }
    QtSerialLink& Port() { return port_; }
    Pump& EventPump() { return pump_; }
    app::ProgramSettings& Settings() { return *settings_; }
    app::FileMenu& Files() { return *fileMenu_; }
    Ui& OperatorUi() { return *ui_; }
    const ProgramFolders& Folders() const { return options_.Folders; }
    QMdiArea* MdiArea() const;

    // --- status bar ---------------------------------------------------------------
    // Panel 0 shows what fits and keeps the full text as its tooltip; PanelText gives the
    // full text.
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    // How an operation ended, or an error, in full in the message bar above the child
    // windows (and in panel 0), until dismissed or replaced.
    void ShowOutcome(const QString& text, bool error = false);
    class MessageBar* Messages() const {
        return messageBar_;
    }
    // The fields beside the panels: whether the data on screen are current (or what the
    // instrument does behind a displayed file), and the recording under way.
    QLabel* DataStateField() const { return dataStateField_; }
    QLabel* RecordingField() const { return recordingField_; }

    // --- what is on screen ----------------------------------------------------------
    const app::DataWatch& Watch() const { return watch_; }
    // Looks whether the data are current at `tickMs` (the pump's clock; the clock tick
    // passes the time now) and marks the status bar and every display window.
    void CheckDataState(std::int64_t tickMs);
    // A run ended by itself: the windows keep its last values, marked as not current.
    void NoteRunEnded(app::RunEnd end);
    // The status fields, the title and the windows' stale notices, from the state.
    void RefreshDataView();

    // --- commands (the menu's actions call these) --------------------------------
    void OpenFileNamed(const QString& path);
    void LoadUserDisplay(int index);
    void SaveUserDisplay(int index);
    void RenameUserDisplay(int index);
    void OpenManual(std::size_t entry);
    void ShowAboutBox();
    // OpenedFromMenu set: the "Display Type" items.
    void OpenDisplayFromMenu(app::DisplayKind kind);
    // The first entry into the display screens finds no saved user display: a last-data
    // window, a scroll window and a graph of pressure and temperature, tiled. Returns the
    // number of windows opened.
    int OpenDefaultLayout();
    // The fan-out after each counted sample reaches display windows back to front; they
    // take the sample and are shown at the pace of RepaintPacer: tables and charts each at
    // their own interval.
    void UpdateDisplays();
    // Shows what the display windows took since they were last shown (the paced repaint).
    void ShowDisplayChanges();
    // Sets the enabled state of the file and display commands from the state (after a
    // configuration read or anything else that changes it outside the menu).
    void RefreshCommands();
    // An instrument operation other than a run holds the line (or a transfer does): the
    // commands that would disturb it wait.
    bool InstrumentBusy();

    // True once the start-up dialogue (settings, notice, start page) has run.
    bool StartUpDone() const { return startUpDone_; }
    TAboutBox& AboutBox();
    TDisplayNameDlg& DisplayNameDialog() { return *displayNameDlg_; }
    TSelection3& ReadyNotice() { return *readyNotice_; }
    TCommsMonitor& CommsMonitor() { return *commsMonitor_; }
    QDockWidget* CommsMonitorDock() const { return commsDock_; }
    app::MonitoredLink& MonitoredPort() { return *monitoredPort_; }

    // --- DisplayHost ----------------------------------------------------------------
    void CloseDisplayWindows() override;
    void OpenDisplayWindow(app::DisplayKind kind) override;
    std::vector<app::ChildWindowInfo> ChildWindowsBackToFront() const override;
    std::string UserDisplayCaption(int index) const override;
    void SetUserDisplayCaption(int index, const std::string& caption) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens a display window of the kind (a restore or a menu item, by OpenedFromMenu) and
    // returns its frame; nullptr when the kind cannot be opened.
    QMdiSubWindow* OpenDisplayChild(app::DisplayKind kind);

    class DisplayFanOut;

    void BuildStatusBar();
    void BuildMenus();
    QAction* MakeAction(const char* name, const QString& text, const QString& hint,
                        std::function<void()> onTrigger);
    void StartUp(); // Timer5
    void ScanPortsOnce();
    void ClockTick(); // Timer1
    void OpenFileCommand();
    void SaveFileCommand();
    void ModifyFileCommand();
    void ShowStatusHint(const QString& hint);
    // Puts `text` into `panel`'s label, elided to its width, the full text as tooltip.
    void ShowInPanel(int panel, const QString& text);
    bool CommandRefused();
    void TileHorizontally();
    std::vector<QMdiSubWindow*> Children() const;
    QString UniqueFormName(const QString& base) const;
    QMdiSubWindow* WrapChild(QWidget* widget);
    static QRect NormalGeometry(const QMdiSubWindow* child);
    void SampleTaken(const ChannelStore& store);
    // Notes a run that started or stopped since the last look.
    void TrackRun();

    MainFormOptions options_;
    OperatorDialogs dialogs_;
    MainFormHooks hooks_;
    DisplayFactories factories_;
    TChartScaleDlg* scaleDlg_ = nullptr; // "Chart Scale", shared by every graph and profile window

    app::ProgramState state_;
    SystemClock clock_;
    QtEventPump pump_;
    QtSerialLink port_;
    std::unique_ptr<app::MonitoredLink> monitoredPort_; // what the engine talks through
    std::unique_ptr<DialogUi> ui_;
    std::unique_ptr<app::InstrumentOperations> operations_;
    std::unique_ptr<DisplayFanOut> displayFanOut_;
    std::unique_ptr<app::ProgramSettings> settings_;
    std::unique_ptr<app::FileMenu> fileMenu_;

    SeaChartArea* mdi_ = nullptr;
    class MessageBar* messageBar_ = nullptr;
    std::array<QLabel*, 3> panels_{};
    std::array<QString, 3> panelTexts_; // in full
    QLabel* dataStateField_ = nullptr;
    QLabel* recordingField_ = nullptr;
    app::DataWatch watch_;
    bool runSeen_ = false;
    QString staleNotice_;    // what every display window shows now
    QString instrumentLine_; // the running instrument's last line while a file is displayed
    QString statusBeforeHint_;
    QString hintText_;
    bool hintShown_ = false;
    QTimer timer1_;
    QTimer timer5_;
    // The windows of one repaint lane, shown at its interval.
    struct PacedLane {
        explicit PacedLane(app::RepaintLane lane) : Lane(lane), Pacer(app::RepaintIntervalMs(lane)) {}
        app::RepaintLane Lane;
        app::RepaintPacer Pacer;
        QTimer Timer;
    };
    std::array<PacedLane, app::kRepaintLanes> repaintLanes_{PacedLane(app::RepaintLane::Tables),
                                                            PacedLane(app::RepaintLane::Charts)};
    void ShowLane(PacedLane& lane);
    bool shownOnce_ = false;
    bool portsScanned_ = false;
    bool startUpDone_ = false;
    bool closing_ = false;

    std::string userDisplayCaptions_[2] = {"User Display 1", "User Display 2"};
    QMenu* userDisplayMenus_[2] = {nullptr, nullptr};
    QAction* openFile_ = nullptr;
    QAction* saveFile_ = nullptr;
    QAction* stopSavingFile_ = nullptr;
    QAction* realTimeDisplay_ = nullptr;
    QAction* commsWizard_ = nullptr;
    std::array<QAction*, 5> displayActions_{}; // by DisplayKind

    TAboutBox* aboutBox_ = nullptr;
    TDisplayNameDlg* displayNameDlg_ = nullptr;
    TSelection3* readyNotice_ = nullptr;
    TCommsMonitor* commsMonitor_ = nullptr;
    QDockWidget* commsDock_ = nullptr;
};

} // namespace halvane::gui
