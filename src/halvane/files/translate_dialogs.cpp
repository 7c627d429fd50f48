/*
 * Builds the "Select File Size" and "Set Date / Time" dialogs and checks what is typed into them.
 * Both follow the same order: Prepare forgets the last answer and fills the field, OK checks the
 * text, and only a valid entry is stored and closes the dialog. An invalid one goes to the refusal
 * sink, if one is set, and the dialog stays open. An empty answer afterwards therefore means that
 * no OK was accepted.
 */
#include "halvane/files/translate_dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/translate_dialog_rules.h"

namespace halvane::gui {
namespace {

QLabel* Panel(QWidget* parent, const char* name, const QString& hint) {
    auto* panel = new QLabel(QStringLiteral("0"), parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumWidth(110);
    panel->setToolTip(hint);
    return panel;
}

// CustomizeWindowHint drops the default title-bar buttons and only the title is added back, which
// leaves the dialogs without a close button.
constexpr Qt::WindowFlags kNoBorderIcons =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;

} // namespace

TSelectFileSize::TSelectFileSize(QWidget* parent)
    : QDialog(parent, kNoBorderIcons | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SelectFileSize"));
    setWindowTitle(QStringLiteral("Select File Size"));

    total_ = Panel(this, "TotalFileSize", QStringLiteral("Displays Estimated Translated File Size In Bytes"));
    lines_ = new QLineEdit(this);
    lines_->setObjectName(QStringLiteral("SpreadsheetLines"));
    // With a limit of 5 digits the mask would be "99999; ": digits only, and a space for each
    // unfilled place. It limits the typing; whether the number is acceptable is left to
    // ParseSpreadsheetLines.
    lines_->setInputMask(QString(app::kSpreadsheetLinesLimit.MostDigits(), QLatin1Char('9')) +
                         QStringLiteral("; "));
    lines_->setText(QStringLiteral("16360"));
    lines_->setToolTip(QStringLiteral("Enter Required Number Of Spreadsheet Lines"));
    lines_->setMaximumWidth(80);
    time_ = Panel(
        this, "TimeSeconds",
        QStringLiteral("Displays Estimated Time Span In Seconds For Selected Number Of Spreadsheet Lines"));
    split_ = Panel(this, "FileSizeBytes",
                   QStringLiteral("Displays Split File Size For Selected Number Of Spreadsheet Lines"));
    set_ = new QPushButton(QStringLiteral("Set"), this);
    set_->setObjectName(QStringLiteral("SetButton"));
    // An auto-default button takes over Enter while it has the focus; switching this off keeps
    // Enter on OK.
    set_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OkButton"));
    ok_->setDefault(true);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Total File Size"), this), 0, 0);
    top->addWidget(total_, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Spreadsheet lines"), this), 1, 0);
    auto* edit = new QHBoxLayout;
    edit->addWidget(lines_);
    edit->addWidget(set_);
    edit->addStretch();
    top->addLayout(edit, 1, 1);

    auto* group = new QGroupBox(QStringLiteral("For full spreadsheet"), this);
    auto* panels = new QGridLayout(group);
    panels->addWidget(new QLabel(QStringLiteral("Time, Seconds"), group), 0, 0);
    // Created as children of the dialog, time_ and split_ are reparented to the group when its
    // layout takes them.
    panels->addWidget(time_, 0, 1);
    panels->addWidget(new QLabel(QStringLiteral("File Size, Bytes"), group), 1, 0);
    panels->addWidget(split_, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The dialog keeps to its size hint, so it grows with longer panel texts and cannot be resized
    // by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(set_, &QPushButton::clicked, this, [this] {
        // Set only refreshes the panels. After a refusal Recompute finds the same unusable text
        // and returns, so the earlier figures stay.
        if (!app::ParseSpreadsheetLines(lines_->text().toStdString()) && refuse_) {
            refuse_(QString::fromStdString(app::SpreadsheetLinesRefusal()));
        }
        Recompute();
    });
    connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
}

// The estimate and the text must be in place before Recompute, which reads both. Clearing chosen_
// keeps an earlier choice from being taken for the new answer.
void TSelectFileSize::Prepare(const FileSizeEstimate& estimate, int lines) {
    estimate_ = estimate;
    chosen_.reset();
    lines_->setText(QString::number(lines));
    Recompute();
    ok_->setFocus();
}

void TSelectFileSize::Recompute() {
    const auto lines = app::ParseSpreadsheetLines(lines_->text().toStdString());
    // No estimate exists until Prepare has run, and the typed text may be unusable; the panels are
    // then left as they are.
    if (!estimate_ || !lines) {
        return;
    }
    const app::FileSizePanels panels = app::ComputeFileSizePanels(*estimate_, *lines);
    total_->setText(QString::fromStdString(panels.totalFileSize));
    split_->setText(QString::fromStdString(panels.fileSizeBytes));
    if (panels.timeSeconds) {
        time_->setText(QString::fromStdString(*panels.timeSeconds));
    }
}

void TSelectFileSize::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Repeated at each show, so that the panels agree with the field and the focus starts on OK
    // even if Prepare ran while the dialog was hidden.
    Recompute();
    ok_->setFocus();
}

void TSelectFileSize::Ok() {
    const auto lines = app::ParseSpreadsheetLines(lines_->text().toStdString());
    if (!lines) {
        if (refuse_) {
            refuse_(QString::fromStdString(app::SpreadsheetLinesRefusal()));
        }
        lines_->setFocus();
        return;
    }
    // Stored only once the text has parsed, and ahead of accept(), so the number is ready when the
    // modal call returns.
    chosen_ = *lines;
    accept();
}

TSetDateTime::TSetDateTime(QWidget* parent) : QDialog(parent, kNoBorderIcons) {
    setObjectName(QStringLiteral("SetDateTime"));
    setWindowTitle(QStringLiteral("Set Date / Time"));
    warning_ = new QLabel(
        QStringLiteral("WARNING !\nDate / Time in file\nis missing.\nSet Date / Time required."), this);
    warning_->setObjectName(QStringLiteral("Warning"));
    warning_->setAlignment(Qt::AlignCenter);
    warning_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("DateTimeEdit"));
    edit_->setMinimumWidth(180);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OkButton"));
    ok_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning_);
    layout->addWidget(new QLabel(QStringLiteral("Date / Time"), this));
    layout->addWidget(edit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
}

void TSetDateTime::Prepare(const QString& prefilled) {
    // Without the reset, an unanswered dialog would return the date accepted for an earlier file
    // instead of the prefilled one.
    accepted_.reset();
    edit_->setText(prefilled);
    ok_->setFocus();
}

void TSetDateTime::Ok() {
    const QString text = edit_->text();
    const app::StartTimeCheck check = app::CheckStartTimeText(text.toStdString());
    if (!check.value) {
        if (refuse_) {
            refuse_(QString::fromStdString(check.message));
        }
        edit_->setFocus();
        return;
    }
    // The text is kept as typed rather than the checked value, since AskStartTime hands a string
    // back.
    accepted_ = text;
    accept();
}

} // namespace halvane::gui
