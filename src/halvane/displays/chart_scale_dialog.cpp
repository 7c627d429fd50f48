/*
 * Asks for the fixed limits of a chart axis, or for automatic scaling. Ask runs the dialog
 * modally, and the caller then reads Automatic, Minimum and Maximum. Accept is the one path that
 * stores limits and clears the automatic flag; a rejection sets the flag and leaves the stored
 * limits alone.
 */
#include "halvane/displays/chart_scale_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/chart_view_rules.h"

namespace halvane::gui {

TChartScaleDlg::TChartScaleDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChartScaleDlg"));
    setWindowTitle(QStringLiteral("Chart Scale"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // Ask replaces this text with 0 before it shows the dialog, while the maximum's text carries
    // over from one showing to the next.
    minimumEdit_ = new QLineEdit(QStringLiteral("-9999"), this);
    minimumEdit_->setObjectName(QStringLiteral("VrNumEdit1"));
    maximumEdit_ = new QLineEdit(QStringLiteral("25"), this);
    maximumEdit_->setObjectName(QStringLiteral("VrNumEdit2"));
    for (QLineEdit* edit : {minimumEdit_, maximumEdit_}) {
        edit->setAlignment(Qt::AlignRight);
        edit->setMaxLength(6);
    }
    axis_ = new QLabel(this);
    axis_->setObjectName(QStringLiteral("AxisName"));
    axis_->setWordWrap(true);
    message_ = new QLabel(this);
    message_->setStyleSheet(QStringLiteral("color: #b00000"));
    message_->setWordWrap(true);
    message_->hide();

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKBtn"));
    okButton_->setDefault(true);
    autoButton_ = new QPushButton(QStringLiteral("Auto"), this);
    autoButton_->setObjectName(QStringLiteral("CancelBtn"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Minimum Value"), minimumEdit_);
    form->addRow(QStringLiteral("Maximum Value"), maximumEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(autoButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(axis_);
    layout->addLayout(form);
    layout->addWidget(message_);
    layout->addLayout(buttons);

    connect(okButton_, &QPushButton::clicked, this, [this] { Accept(); });
    // "Auto" is the cancel button: Esc and closing the dialog give the axis back its scaling.
    connect(autoButton_, &QPushButton::clicked, this, [this] { reject(); });
    // Tied to the signal and not to the button, because Esc calls reject() without a click.
    connect(this, &QDialog::rejected, this, [this] { automatic_ = true; });
}

void TChartScaleDlg::Ask(const QString& axisTitle) {
    axis_->setText(axisTitle.isEmpty() ? QString() : QStringLiteral("Axis: %1").arg(axisTitle));
    axis_->setVisible(!axisTitle.isEmpty());
    minimumEdit_->setText(QStringLiteral("0"));
    message_->hide();
    minimumEdit_->setFocus();
    minimumEdit_->selectAll();
    exec();
}

void TChartScaleDlg::Accept() {
    // Each result is empty when its text cannot be used. Both are tested before either is stored,
    // so one bad entry leaves the old pair whole.
    const auto minimum = app::ReadScaleNumber(minimumEdit_->text().toStdString());
    const auto maximum = app::ReadScaleNumber(maximumEdit_->text().toStdString());
    if (!minimum || !maximum) {
        message_->setText(QStringLiteral("Enter whole numbers from %1 to %2.")
                              .arg(app::kScaleLowest)
                              .arg(app::kScaleHighest));
        // The dialog stays open, with the focus on the minimum if that is bad, otherwise on the
        // maximum.
        message_->show();
        (minimum ? maximumEdit_ : minimumEdit_)->setFocus();
        return;
    }
    // The order is not checked here: 30 and 10 are stored as entered, and ChartWindow::AxisClicked
    // swaps them. It also widens equal values, so 10 and 10 become 10 to 11.
    minimum_ = *minimum;
    maximum_ = *maximum;
    automatic_ = false;
    accept();
}

} // namespace halvane::gui
