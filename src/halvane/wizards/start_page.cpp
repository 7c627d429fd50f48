/*
 * Builds the opening page as a two-column grid of buttons and explanations and passes the clicks
 * on to the wizard controller or the main window. The constructor does it all: it creates the
 * widgets, lays them out from one table, then connects the handlers. The page keeps no state
 * beyond its button pointers, so it can be opened afresh whenever the program returns to the
 * start.
 */
#include "halvane/wizards/start_page.h"

#include <QAction>
#include <QGridLayout>
#include <QStyle>

#include "halvane/wizards/wizards.h"

namespace halvane::gui {
namespace {

QPushButton* TaskButton(const QString& text, const QString& name, QStyle::StandardPixmap icon,
                        QWidget* parent) {
    auto* button = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    button->setObjectName(name);
    button->setMinimumSize(130, 34);
    return button;
}

} // namespace

TSelection1::TSelection1(TWizards& wizards)
    : WizardPage(wizards, QStringLiteral("Selection1"), QStringLiteral("What Would You Like To Do?")) {
    AddHeading(QStringLiteral("Use this to setup, extract / translate data or view data in real time."));
    Body()->addSpacing(6);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    communicate_ = TaskButton(QStringLiteral("Communicate"), QStringLiteral("CommunicateButton"),
                              QStyle::SP_DriveNetIcon, this);
    // DefaultButton() looks for this flag, so Return presses Communicate when no button has the
    // focus, and the first focus lands here.
    communicate_->setDefault(true);
    openFile_ = TaskButton(QStringLiteral("Open File"), QStringLiteral("OpenFileButton"),
                           QStyle::SP_DialogOpenButton, this);
    openFile_->setToolTip(QStringLiteral("Open"));
    openFile_->setStatusTip(QStringLiteral("Opens an existing file"));
    translate_ = TaskButton(QStringLiteral("Translate"), QStringLiteral("TranslateButton"),
                            QStyle::SP_FileDialogDetailedView, this);
    about_ = TaskButton(QStringLiteral("About"), QStringLiteral("AboutButton"),
                        QStyle::SP_MessageBoxInformation, this);
    exit_ =
        TaskButton(QStringLiteral("Exit"), QStringLiteral("ExitButton"), QStyle::SP_DialogCloseButton, this);
    // The table order is the grid order: Communicate gets row 0 and Exit row 4. An entry with an
    // empty explanation still takes its row but gets no label.
    const std::pair<QPushButton*, QString> rows[] = {
        {communicate_, QStringLiteral("Click this button to establish communications with your instrument.")},
        {openFile_, QStringLiteral("Click this button to open data files you have previously uploaded.")},
        {translate_, QString()},
        {about_, QStringLiteral("Click this button to see the software version number.")},
        {exit_, QStringLiteral("Click this button to exit Halvane now.")},
    };
    int row = 0;
    for (const auto& [button, explanation] : rows) {
        grid->addWidget(button, row, 0);
        if (!explanation.isEmpty()) {
            auto* label = new QLabel(explanation, this);
            label->setWordWrap(true);
            grid->addWidget(label, row, 1);
        }
        ++row;
    }
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    setMinimumWidth(560);

    // Passing this page as the one to leave makes the controller open the next page first and
    // close this one afterwards.
    connect(communicate_, &QPushButton::clicked, this, [this] { Wizards().OpenSetupComPort(this); });
    connect(openFile_, &QPushButton::clicked, this, [this] {
        // The page goes first so the file's display windows are not covered by it.
        TMainForm& form = Wizards().Form();
        // The form reference was fetched beforehand, so nothing below needs the closing page. If
        // the action is not found, the page has still closed.
        ClosePage();
        if (auto* action = form.findChild<QAction*>(QStringLiteral("FileOpen1"))) {
            action->trigger();
        }
    });
    connect(translate_, &QPushButton::clicked, this, [this] {
        TWizards& w = Wizards();
        // An empty std::function throws when called, hence the test. The page stays open on both
        // branches.
        if (w.Hooks().Translate) {
            w.Hooks().Translate(w.Form());
        } else {
            w.Form().SetPanelText(0, QStringLiteral("Translate is not part of this version"));
        }
    });
    connect(about_, &QPushButton::clicked, this, [this] { Wizards().Form().ShowAboutBox(); });
    connect(exit_, &QPushButton::clicked, this, [this] { Wizards().Form().close(); });
}

} // namespace halvane::gui
