/*
 * Builds the program's small fixed dialogs and the version text that the About box shows. Each
 * constructor creates its widgets as children of the dialog and keeps pointers only to those that
 * are read or changed later. The buttons merely accept or reject; no result is stored, so a caller
 * reads the name or the check box from the widget itself once the dialog has closed.
 */
#include "halvane/dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/about_texts.h"
#include "halvane/sea_chart.h"

#include "halvane_build_info.h"

namespace halvane::gui {
namespace {

// The text wraps, so a long sentence makes the dialog taller instead of forcing it wide. The
// parent owns the label.
QLabel* Centred(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString ProgramVersionText() {
    // The build macros must expand to string literals, because QStringLiteral builds its data at
    // compile time.
    const QString commit = QStringLiteral(HALVANE_BUILD_COMMIT);
    const QString version = QStringLiteral("Version %1").arg(QStringLiteral(HALVANE_BUILD_VERSION));
    // A build that names no commit shows the version alone, without empty brackets or a date.
    if (commit.isEmpty()) {
        return version;
    }
    return QStringLiteral("%1 (commit %2, %3)")
        .arg(version, commit, QStringLiteral(HALVANE_BUILD_COMMIT_DATE));
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Halvane"));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    QLabel* product = Centred(QStringLiteral("Halvane"), this);
    QFont big = product->font();
    // Relative to the label's own font, so a 10 point default gives a 16 point heading and the
    // user's font size still counts.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    product->setFont(big);
    product->setObjectName(QStringLiteral("ProductName"));
    layout->addWidget(product);
    QLabel* version = Centred(ProgramVersionText(), this);
    version->setObjectName(QStringLiteral("Version"));
    layout->addWidget(version);
    layout->addWidget(Centred(QStringLiteral("Correction for Salinity Calculation."), this));
    auto* form = new QFormLayout;
    // These two labels are members because ShowInstrument replaces their texts; the placeholders
    // stand until its first call.
    firmware_ = new QLabel(QStringLiteral("Not interrogated"), this);
    firmware_->setObjectName(QStringLiteral("FirmwareVersion"));
    loggerFirmware_ = new QLabel(QStringLiteral("Not fitted"), this);
    loggerFirmware_->setObjectName(QStringLiteral("LoggerFirmwareVersion"));
    form->addRow(QStringLiteral("Firmware Version: "), firmware_);
    form->addRow(QStringLiteral("Logger Firmware Version:"), loggerFirmware_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// Both labels are rewritten at each call, so nothing of a previously shown instrument stays
// behind. The wording comes from app::AboutInstrument and is shown unchanged.
void TAboutBox::ShowInstrument(const TInstrumentConfig& config) {
    const app::AboutInstrumentTexts texts = app::AboutInstrument(config);
    firmware_->setText(QString::fromStdString(texts.Firmware));
    loggerFirmware_->setText(QString::fromStdString(texts.LoggerFirmware));
}

// The dialog neither clears nor checks its text: what was typed last is still there at the next
// showing unless the caller sets it, and an empty name is accepted like any other.
TDisplayNameDlg::TDisplayNameDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DisplayNameDlg"));
    setWindowTitle(QStringLiteral("Display Name Dialog"));
    // Set while the dialog is still hidden, since changing the window flags of a visible widget
    // hides it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter New Display Name:"), this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Edit1"));
    // The limit holds for pasted text and for setText as well, which cut anything longer to 60
    // characters.
    edit_->setMaxLength(60);
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

// OK is the only button, but Esc closes the notice too. The check box keeps its state either way,
// so it can be read however the dialog ended.
TSelection3::TSelection3(const QString& setupFolder, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Selection3"));
    setWindowTitle(QStringLiteral("Halvane Ready?"));
    auto* layout = new QVBoxLayout(this);
    QLabel* question = Centred(QStringLiteral("Is your instrument Halvane Ready?"), this);
    QFont bold = question->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    question->setFont(bold);
    layout->addWidget(question);
    layout->addWidget(
        Centred(QStringLiteral("If it is not, or you are not sure then run Halvane Setup."), this));
    // On Windows a folder given as "C:/Tools/Setup" is shown with backslashes; elsewhere the path
    // stays as it is.
    layout->addWidget(Centred(
        QStringLiteral("Halvane Setup can be found in %1.").arg(QDir::toNativeSeparators(setupFolder)),
        this));
    layout->addSpacing(8);
    layout->addWidget(Centred(QStringLiteral("For support contact Ostrevan Software."), this));
    showNextTime_ = new QCheckBox(QStringLiteral("Show Next Time?"), this);
    showNextTime_->setObjectName(QStringLiteral("ShowNextTime"));
    // Checked at construction whatever was chosen in an earlier run; a stored choice has to be set
    // by the caller.
    showNextTime_->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(showNextTime_);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    setMinimumWidth(420);
}

} // namespace halvane::gui
