/*
 * Shows the configuration held in the program state as a column of named labels, beside a grid of
 * buttons for the next step. The constructor creates the labels empty and registers them by name;
 * Fill() then asks the application layer for a view of the state and copies its texts and flags
 * into the widgets. Fill() runs at construction and again whenever this page's frame is activated.
 * The handlers leave the page in two ways: either the controller closes it after opening the next
 * page, or the handler calls ClosePage() itself once a hook has returned.
 */
#include "halvane/wizards/summary_page.h"

#include <QAction>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include "app/summary_lines.h"
#include "halvane/wizards/wizards.h"

namespace halvane::gui {
namespace {

// These names serve as object names and as keys of lines_, and Fill() matches them against the
// names in the summary view. A view line whose name is not listed here is skipped silently, so
// both sides must be changed together. The array order is the order on the screen.
const char* const kLineNames[] = {"instrument",    "link",      "rate",          "mode",   "burstPeriod",
                                  "burstInterval", "averaging", "movingAverage", "tare",   "supply",
                                  "backupBattery", "memory",    "units",         "output", "clock"};

QPushButton* ActionButton(const QString& text, const QString& name, QStyle::StandardPixmap icon,
                          QWidget* parent) {
    auto* button = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    button->setObjectName(name);
    button->setMinimumSize(140, 30);
    return button;
}

} // namespace

TSelection2::TSelection2(TWizards& wizards)
    : WizardPage(wizards, QStringLiteral("Selection2"), QStringLiteral("Communications Established!")) {
    auto* columns = new QHBoxLayout;
    columns->setSpacing(18);

    // Left: what the instrument is and how it is set up.
    auto* settings = new QFrame(this);
    settings->setFrameShape(QFrame::StyledPanel);
    settings->setObjectName(QStringLiteral("SettingsPanel"));
    auto* left = new QVBoxLayout(settings);
    left->setSpacing(3);
    left->addWidget(MakeHeading(QStringLiteral("Communications established with:"), settings));
    for (const char* name : kLineNames) {
        auto* label = new QLabel(settings);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (QLatin1String(name) == QLatin1String("instrument")) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        left->addWidget(label);
        // The map only refers to the label; the settings frame owns it as its Qt parent.
        lines_[QString::fromLatin1(name)] = label;
    }
    left->addStretch();
    columns->addWidget(settings, 1);

    // Right: what to do next.
    auto* right = new QVBoxLayout;
    right->addWidget(MakeHeading(QStringLiteral("What do you want to do?"), this));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    grid->setHorizontalSpacing(12);
    changeSetup_ = ActionButton(QStringLiteral("Change Setup"), QStringLiteral("ChangeSetupButton"),
                                QStyle::SP_FileDialogDetailedView, this);
    upload_ = ActionButton(QStringLiteral("Upload Screen"), QStringLiteral("UploadButton"),
                           QStyle::SP_ArrowDown, this);
    run_ = ActionButton(QStringLiteral("Run"), QStringLiteral("RunButton"), QStyle::SP_MediaPlay, this);
    run_->setDefault(true);
    cancel_ = ActionButton(QStringLiteral("Cancel"), QStringLiteral("CancelButton"),
                           QStyle::SP_DialogCancelButton, this);
    changeBaud_ = ActionButton(QStringLiteral("Change Baud Rate"), QStringLiteral("ChangeBaudButton"),
                               QStyle::SP_BrowserReload, this);
    auto* setupText = new QLabel(
        QStringLiteral(
            "Change the way the instrument operates\n(The current settings are indicated to left)"),
        this);
    // Kept as a member, unlike the other explanations, because Fill() hides it together with its
    // button.
    changeBaudText_ = new QLabel(QStringLiteral("Change the instrument baud rate."), this);
    changeBaudText_->setObjectName(QStringLiteral("ChangeBaudText"));
    const std::pair<QPushButton*, QLabel*> rows[] = {
        {changeSetup_, setupText},
        {upload_, new QLabel(QStringLiteral("Extract data from instrument to PC"), this)},
        {run_, new QLabel(QStringLiteral("Prepare to deploy instrument."), this)},
        {cancel_, new QLabel(QStringLiteral("Return to opening Halvane screen"), this)},
        {changeBaud_, changeBaudText_},
    };
    int row = 0;
    for (const auto& [button, text] : rows) {
        text->setWordWrap(true);
        // Top alignment keeps the button level with the first line of an explanation that wraps.
        grid->addWidget(button, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    right->addLayout(grid);
    right->addStretch();
    columns->addLayout(right, 1);
    Body()->addLayout(columns, 1);
    setMinimumWidth(760);

    connect(changeSetup_, &QPushButton::clicked, this, [this] {
        TWizards& w = Wizards();
        TInstrumentConfig& config = w.Form().State().Instrument.Config;
        // These fields live in the shared configuration, so values left from earlier would
        // otherwise reach the setup pages. They must be zeroed before the hook opens the first of
        // them.
        config.ZeroPressureTare = 0;
        config.SetPressureTare = 0;
        config.EraseMemory = 0;
        if (!w.Hooks().ChangeSetup) {
            w.Form().SetPanelText(0, QStringLiteral("Change Setup is not part of this version"));
            return;
        }
        // The hook gets no page to close, so this page closes itself, and only after the hook has
        // returned; the next page is then already open.
        w.Hooks().ChangeSetup(w.Form());
        ClosePage();
    });
    connect(upload_, &QPushButton::clicked, this, [this] {
        if (auto* action = Wizards().Form().findChild<QAction*>(QStringLiteral("UploadScreen"))) {
            action->trigger();
        }
    });
    connect(run_, &QPushButton::clicked, this, [this] {
        TWizards& w = Wizards();
        // Without a hook the controller opens its own run page and closes this one through the
        // argument, so the early return avoids a second close.
        if (!w.Hooks().Run) {
            w.OpenRunPage(this);
            return;
        }
        w.Hooks().Run(w.Form());
        ClosePage();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        TMainForm& form = Wizards().Form();
        // The settings are read again before the start page opens. A read error only puts its text
        // in the first status panel; the start page opens all the same.
        const app::IniReadResult read = form.Settings().ReadIniFile(form);
        if (!read.Error.empty()) {
            form.SetPanelText(0, QString::fromStdString(read.Error));
        }
        Wizards().OpenStartPage(this);
    });
    connect(changeBaud_, &QPushButton::clicked, this, [this] { Wizards().OpenChangeBaud(this); });
    // Back to this page after another window read the instrument again (the erase reads the
    // memory figures back): the lines show what was read last.
    if (QMdiArea* area = Wizards().Form().MdiArea()) {
        // The page is the context object, so Qt drops the connection when the page is destroyed
        // and the handler cannot run on a dead page.
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
            // The signal carries a null frame when no window is active, and it also fires for
            // other windows' frames; both cases are ignored.
            if (frame != nullptr && frame->widget() == this) {
                Fill();
            }
        });
    }
    // Filled before the controller shows the page, so that the frame is sized to the real texts
    // and not to empty labels.
    Fill();
}

// Works from the state in memory and does not talk to the instrument, so it can be repeated at
// will. Whoever reads the instrument must have updated the state first.
void TSelection2::Fill() {
    TMainForm& form = Wizards().Form();
    const app::ProgramState& state = form.State();
    const app::SummaryView view = app::BuildSummaryView(
        state.Instrument.Config, state.Instrument.Store.PressureIndex, state.Format.ThousandSeparator,
        form.Operations().LastConnect().read.readingsVerified);
    for (const app::SummaryLine& line : view.Lines) {
        if (QLabel* label = Line(QString::fromStdString(line.Name))) {
            label->setText(QString::fromStdString(line.Text));
            // Visibility is set on every pass, so a line hidden by one configuration comes back
            // when a later one needs it.
            label->setVisible(line.Visible);
        }
    }
    upload_->setEnabled(view.UploadEnabled);
    changeBaud_->setEnabled(view.ChangeBaudEnabled);
    changeBaud_->setVisible(view.ChangeBaudVisible);
    changeBaudText_->setVisible(view.ChangeBaudVisible);
}

// Returns null for an unknown name, which Fill() relies on to skip lines that have no label.
QLabel* TSelection2::Line(const QString& name) const {
    const auto found = lines_.find(name);
    return found != lines_.end() ? found->second : nullptr;
}

} // namespace halvane::gui
