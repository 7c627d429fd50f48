/*
 * Builds the main window in code and serves as the CalculatorView that the calculation reads from
 * and writes to. The constructor lays out three columns, choices, entries and results, and the
 * build methods store the widgets needed later in member pointers. Pressing the button leads to
 * calculate(), which passes the window itself to Calculate; that calls back through the view
 * methods. Entries and result panels sit in arrays indexed by the enums of the view, so table
 * order and enum order must agree. Qt's parent links own the widgets.
 */
#include "brinewise/main_form.h"

#include "brinewise/about_box.h"
#include "brinewise/locale_numbers.h"
#include "seawater/sound_speed.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

namespace brinewise {
namespace {

constexpr int kClientWidth = 522;
constexpr int kClientHeight = 311;

// Hints show as tool tips and, through the status tip, in status panel 0.
void SetHint(QWidget* widget, const char* hint) {
    // The status tip reaches the window as an event when the mouse enters the widget; event() puts
    // it into the panel.
    widget->setToolTip(QString::fromLatin1(hint));
    widget->setStatusTip(QString::fromLatin1(hint));
}

QLabel* MakeCaption(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The caption "Pressure" or "Latitude" beside its entry: a plain label, in line with the
// drop-down lists that name the other two entries, so it is not taken for a button.
QLabel* MakeCaptionPanel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = MakeCaption(text, name, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(60);
    return label;
}

// The first item is selected before the caller connects any signal, so building a list triggers no
// handler.
QComboBox* MakeDropDown(const QString& name, const QStringList& items, const char* hint, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setCurrentIndex(0);
    SetHint(combo, hint);
    return combo;
}

} // namespace

// The formula starts from the default constant, not from the drop-down list. As the list opens on
// its first item, that item and the constant have to name the same formula.
TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), soundVelocityFormula_(halvane::kDefaultSoundVelocityFormula) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Brinewise"));
    setFont(QFont(QStringLiteral("Arial"), 8));

    // Capturing this is fine because the reporter is a member and does not outlive the window by
    // itself. The message box blocks until it is closed, so the calculation waits there.
    errorReporter_ = [this](const QString& message) {
        QMessageBox::critical(this, QStringLiteral("Brinewise"), message);
    };

    // One grey panel fills the client area and holds every control.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("MainPanel"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Window);
    auto* columns = new QHBoxLayout(panel);
    // These three calls set the member pointers that the view methods dereference without a null
    // check, so they must all run before the first calculation.
    columns->addWidget(buildChoices());
    columns->addWidget(buildEntries());
    columns->addWidget(buildResults());
    setCentralWidget(panel);

    buildStatusBar();
    buildMenu();
    // Created once and reused each time the menu item is chosen. The menu's handler reads the
    // pointer only when triggered, so building the menu first does no harm.
    aboutBox_ = new TAboutBox(this);

    // Comes after buildMenu so that the height hint takes the Help menu into account; the height
    // is added on top of the client height so the menu does not eat into it.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

TMainForm::~TMainForm() = default;

QWidget* TMainForm::buildChoices() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);

    QStringList formulas;
    for (std::string_view name : halvane::kSoundVelocityFormulas) {
        // A string_view need not end in a null character, so the length is passed along.
        formulas << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    formulaCombo_ = MakeDropDown(QStringLiteral("FormulaComboBox"), formulas,
                                 "Select speed of sound formula to use.", box);
    // The list is filled from kSoundVelocityFormulas in order, which lets onFormulaChanged use the
    // index directly.
    connect(formulaCombo_, &QComboBox::currentIndexChanged, this,
            [this](int index) { onFormulaChanged(index); });

    // Item order matters: inputKind() takes index 1 to mean Salinity.
    inputKindCombo_ = MakeDropDown(QStringLiteral("InputKindComboBox"),
                                   {QStringLiteral("Conductivity"), QStringLiteral("Salinity")},
                                   "Select conductivity or salinity from drop down list.", box);
    // Here too the position counts: temperatureScale() takes index 1 to mean IPTS-68.
    temperatureScaleCombo_ =
        MakeDropDown(QStringLiteral("TemperatureScaleComboBox"),
                     {QStringLiteral("Temperature IPTS-90"), QStringLiteral("Temperature IPTS-68")},
                     "Select IPTS-90 or IPTS-68 temperature scale.", box);

    layout->addWidget(
        MakeCaption(QStringLiteral("Select Speed of Sound Formula"), QStringLiteral("FormulaLabel"), box));
    layout->addWidget(formulaCombo_);
    layout->addSpacing(8);
    layout->addWidget(MakeCaption(QStringLiteral("Select Conductivity or Salinity"),
                                  QStringLiteral("InputKindLabel"), box));
    layout->addWidget(inputKindCombo_);
    layout->addSpacing(8);
    layout->addWidget(MakeCaption(QStringLiteral("Select Temperature Scale"),
                                  QStringLiteral("TemperatureScaleLabel"), box));
    layout->addWidget(temperatureScaleCombo_);
    layout->addStretch();
    return box;
}

QWidget* TMainForm::buildEntries() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(MakeCaption(QStringLiteral("Enter Values"), QStringLiteral("EnterValuesHeading"), box), 0,
                    0, 1, 3, Qt::AlignHCenter);

    struct EntryLayout {
        const char* name;
        const char* caption; // caption panel, or nullptr when the drop-down list names it
        const char* unit;
        const char* hint;
    };
    // Rows follow the order of Entry, because the edit made for each row is later found by its
    // enum value. Swapping two rows would make the calculation read the wrong field.
    const EntryLayout entryLayouts[] = {
        {"ConductivityEdit", nullptr, "mS/cm", "Enter Conductivity or Salinity as required."},
        {"PressureEdit", "Pressure", "dBar", "Enter pressure in dBar."},
        {"TemperatureEdit", nullptr, "deg. C", "Enter temperature in degrees C."},
        {"LatitudeEdit", "Latitude", "degrees", "Enter latitude in degrees."},
    };
    // The first entry starts at the standard conductivity, written in the user's format.
    const QLocale locale;
    // Same row order as the table above. The default locale is also what calculate() reads with,
    // so the starting texts parse again.
    const QString defaults[] = {WriteLocaleNumber(42.914, locale), WriteLocaleNumber(0.0, locale),
                                WriteLocaleNumber(0.0, locale), WriteLocaleNumber(0.0, locale)};
    for (int row = 0; row < 4; ++row) {
        const EntryLayout& entry = entryLayouts[row];
        // The other object names derive from this one: "PressureEdit" gives "PressureCaption" and
        // "PressureUnit".
        const QString name = QString::fromLatin1(entry.name);
        if (entry.caption != nullptr) {
            grid->addWidget(
                MakeCaptionPanel(QString::fromLatin1(entry.caption),
                                 QString(name).replace(QStringLiteral("Edit"), QStringLiteral("Caption")),
                                 box),
                row + 1, 0);
        }
        auto* edit = new QLineEdit(defaults[row], box);
        edit->setObjectName(name);
        SetHint(edit, entry.hint);
        entries_[static_cast<std::size_t>(row)] = edit;
        // The heading occupies grid row 0, so entry 0 goes into row 1 and entry 3 into row 4,
        // leaving row 5 for the button.
        grid->addWidget(edit, row + 1, 1);
        auto* unit = MakeCaption(QString::fromLatin1(entry.unit),
                                 QString(name).replace(QStringLiteral("Edit"), QStringLiteral("Unit")), box);
        grid->addWidget(unit, row + 1, 2);
        // Only this unit is kept, because setInputCaptions switches it between mS/cm and PSU. That
        // happens during a calculation, not when the drop-down list changes.
        if (row == 0) {
            firstEntryUnit_ = unit;
        }
    }

    auto* calculateButton = new QPushButton(QStringLiteral("Calculate"), box);
    calculateButton->setObjectName(QStringLiteral("CalculateButton"));
    SetHint(calculateButton, "Select to perform required calculation.");
    connect(calculateButton, &QPushButton::clicked, this, [this] { calculate(); });
    grid->addWidget(calculateButton, 5, 1);
    // The empty row below the button takes up spare height, which keeps the entries together at
    // the top.
    grid->setRowStretch(6, 1);
    return box;
}

QWidget* TMainForm::buildResults() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    struct ResultLayout {
        const char* name;
        const char* heading;
        const char* hint;
    };
    // In the order of ResultPanel.
    const ResultLayout resultLayouts[] = {
        {"DensityAnomaly", "Density Anomaly [kg/m3]", "Displays Density Anomaly in kg/m3."},
        {"Salinity", "Salinity [PSU]", "Displays Salinity or Conductivity."},
        {"SoundSpeed", "Sound Speed [m/s]", "Displays speed of sound in m/s"},
        {"Depth", "UNESCO Standard Depth [m]", "Displays UNESCO standard depth in m."},
    };
    // The loop runs over resultPanels_, so the table above needs a row for each of its elements.
    for (std::size_t i = 0; i < resultPanels_.size(); ++i) {
        const QString name = QString::fromLatin1(resultLayouts[i].name);
        auto* heading =
            MakeCaption(QString::fromLatin1(resultLayouts[i].heading), name + QStringLiteral("Heading"), box);
        auto* result = new QLabel(box);
        result->setObjectName(name + QStringLiteral("Panel"));
        result->setFrameShape(QFrame::Panel);
        result->setFrameShadow(QFrame::Sunken);
        result->setAlignment(Qt::AlignCenter);
        result->setMinimumWidth(130);
        SetHint(result, resultLayouts[i].hint);
        layout->addWidget(heading);
        layout->addWidget(result);
        resultPanels_[i] = result;
        // This heading changes with the input kind, so it is kept for setInputCaptions; the other
        // headings stay fixed.
        if (i == static_cast<std::size_t>(ResultPanel::SalinityOrConductivity)) {
            changingHeading_ = heading;
        }
    }
    warning_ = new QLabel(box);
    warning_->setObjectName(QStringLiteral("WarningLabel"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: #a00000"));
    // Stays hidden until showWarning gets a text that is not empty.
    warning_->hide();
    layout->addWidget(warning_);
    layout->addStretch();
    return box;
}

void TMainForm::buildStatusBar() {
    // One width for each element of statusPanels_; the loop indexes this array by panel number.
    const int widths[] = {210, 210, 50};
    for (std::size_t i = 0; i < statusPanels_.size(); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFixedWidth(widths[i]);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(label);
        statusPanels_[i] = label;
    }
}

void TMainForm::buildMenu() {
    aboutAction_ = new QAction(QStringLiteral("About"), this);
    aboutAction_->setObjectName(QStringLiteral("AboutAction"));
    // exec() runs the dialog modally and returns once it is closed.
    connect(aboutAction_, &QAction::triggered, this, [this] { aboutBox_->exec(); });
    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(aboutAction_);
}

void TMainForm::onFormulaChanged(int index) {
    // QComboBox reports -1 when nothing is selected; the chosen formula is then left as it was.
    if (index < 0 || index >= static_cast<int>(halvane::kSoundVelocityFormulas.size())) {
        return;
    }
    // Stored as an own string, which stays in place while the calculation holds a view of it.
    soundVelocityFormula_ = std::string(halvane::kSoundVelocityFormulas[static_cast<std::size_t>(index)]);
}

void TMainForm::setErrorReporter(ErrorReporter reporter) {
    errorReporter_ = std::move(reporter);
}

void TMainForm::calculate() {
    // The locale is built afresh on each run, so it follows the application's current default. The
    // returned flag is not needed here, since failures have already gone through reportError.
    Calculate(*this, soundVelocityFormula_, QLocale());
}

InputKind TMainForm::inputKind() const {
    // Any index other than 1, including -1 for no selection, counts as conductivity.
    return inputKindCombo_->currentIndex() == 1 ? InputKind::Salinity : InputKind::Conductivity;
}

TemperatureScale TMainForm::temperatureScale() const {
    return temperatureScaleCombo_->currentIndex() == 1 ? TemperatureScale::Ipts68 : TemperatureScale::Its90;
}

QString TMainForm::entryText(Entry entry) const {
    return entries_[static_cast<std::size_t>(entry)]->text();
}

void TMainForm::setEntryText(Entry entry, const QString& text) {
    entries_[static_cast<std::size_t>(entry)]->setText(text);
}

void TMainForm::setInputCaptions(const QString& resultHeading, const QString& entryUnit) {
    changingHeading_->setText(resultHeading);
    firstEntryUnit_->setText(entryUnit);
}

void TMainForm::showResult(ResultPanel panel, const QString& text) {
    resultPanels_[static_cast<std::size_t>(panel)]->setText(text);
}

void TMainForm::reportError(const QString& message) {
    // Calling an empty std::function would throw, so with no reporter set the message is dropped.
    if (errorReporter_) {
        errorReporter_(message);
    }
}

void TMainForm::showWarning(const QString& text) {
    warning_->setText(text);
    warning_->setVisible(!text.isEmpty());
}

bool TMainForm::event(QEvent* event) {
    // Handled here instead of in QMainWindow, which would show the tip as a temporary status bar
    // message and cover the panels. Leaving a widget sends an empty tip, which clears the panel.
    if (event->type() == QEvent::StatusTip) {
        statusPanels_[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

} // namespace brinewise
