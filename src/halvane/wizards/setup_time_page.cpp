/*
 * Runs the page that shows the instrument clock and takes the synchronise and delayed start
 * choices. The constructor fills the controls from rules_, and user actions send changes back to
 * it. Delay changes are passed on at once together with the live configuration, while "Next" goes
 * through Store. RefreshClock just rereads the clock from the program state, so it can be called
 * repeatedly without disturbing the other controls.
 */
#include "halvane/wizards/setup_time_page.h"

#include <QGridLayout>

#include "halvane/wizards/wizards.h"

namespace halvane::gui {
namespace {

// Keeps nothing finer than a minute, matching the picker's format: 14:05:37 becomes 14:05, and
// FromQt then gives 14:05:00.
QDateTime ToQt(DateTime value) {
    const CivilDateTime c = DecodeDateTime(value);
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute));
}

DateTime FromQt(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return EncodeDateTime({date.year(), date.month(), date.day(), time.hour(), time.minute(), 0, 0});
}

} // namespace

TSetup3::TSetup3(TWizards& wizards)
    : SetupWizardPage(wizards, app::SetupPage::Time),
      rules_(wizards.Form().State().Instrument.Config, wizards.Form().State().Window.BurstChosen) {
    clock_ = new QLabel(this);
    clock_->setObjectName(QStringLiteral("ClockLine"));
    QFont bold = clock_->font();
    bold.setBold(true);
    clock_->setFont(bold);
    Body()->addWidget(clock_);

    sync_ = new QCheckBox(QStringLiteral("Synchronise instrument to PC when setting instrument."), this);
    sync_->setObjectName(QStringLiteral("SyncBox"));
    sync_->setChecked(rules_.SyncClock());
    Body()->addWidget(sync_);
    Body()->addSpacing(6);

    auto* delayRow = new QHBoxLayout;
    delay_ = new QCheckBox(QStringLiteral("Delay Start Time"), this);
    delay_->setObjectName(QStringLiteral("DelayBox"));
    delay_->setChecked(rules_.DelayStart());
    picker_ = new QDateTimeEdit(ToQt(rules_.DelayStartTime()), this);
    picker_->setObjectName(QStringLiteral("DelayPicker"));
    picker_->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    picker_->setCalendarPopup(true);
    delayRow->addWidget(delay_);
    delayRow->addWidget(picker_);
    delayRow->addStretch();
    Body()->addLayout(delayRow);
    pickerText_ = MakeExplanation(QStringLiteral(
        "If checked, the instrument will not start taking measurements until this date / time. "
        "When you run the instrument it will sleep until this time."));
    pickerText_->setObjectName(QStringLiteral("PickerExplanation"));
    Body()->addWidget(pickerText_);
    Body()->addStretch();

    // Visibility is decided once, when the page is built; ticking the delay box does not change
    // it.
    delay_->setVisible(rules_.DelayBoxVisible());
    picker_->setVisible(rules_.PickerVisible());
    pickerText_->setVisible(rules_.PickerVisible());

    connect(sync_, &QCheckBox::clicked, this, [this](bool checked) { rules_.SetSyncClock(checked); });
    connect(delay_, &QCheckBox::clicked, this, [this] { DelayChanged(); });
    // editingFinished comes on Enter or when focus leaves, so a partly typed date is not stored.
    connect(picker_, &QDateTimeEdit::editingFinished, this, [this] { DelayChanged(); });
    AddFlowButtons();
    // Fills the label, which was created empty, before the first outside refresh.
    RefreshClock();
}

void TSetup3::RefreshClock() {
    const DateTime clock = Wizards().Form().State().Instrument.Config.InstrumentClock;
    clock_->setText(QString::fromStdString(app::TimePage::InstrumentTimeText(clock)));
}

void TSetup3::DelayChanged() {
    TInstrumentConfig& config = Config();
    // The time goes in before the flag, so that the rules already hold the picker's time when the
    // delay is switched on. Either control sends both values, which keeps the pair in step.
    rules_.SetDelayStartTime(FromQt(picker_->dateTime()), config);
    rules_.SetDelayStart(delay_->isChecked(), config);
    // Comes last, so the wait begins after both values have been handed over.
    Wizards().Form().EventPump().WaitWithMessages(200);
}

app::PageNext TSetup3::Store() {
    app::SetupSubject subject = Subject();
    return rules_.Next(subject);
}

} // namespace halvane::gui
