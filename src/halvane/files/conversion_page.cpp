/*
 * Builds the page that collects the options for converting one file, and the notice shown when
 * data has been saved. The page does no converting itself: Convert gathers the fields through
 * Values and hands them to the handler given at construction, whose result decides whether the
 * page closes or stays open. Choosing a format enables or disables the fields that go with it.
 * While the handler runs, converting_ blocks a second start and any attempt to close the page.
 */
#include "halvane/files/conversion_page.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "acquisition/file_io.h"
#include "core/number_format.h"
#include "halvane/files/file_dialogs.h"

namespace halvane::gui {
namespace {

// Numbers are typed with "." whatever the system's locale.
QLineEdit* NumericEdit(QWidget* parent, const char* name, const app::NumericFieldRule& rule) {
    auto* edit = new QLineEdit(QString::fromStdString(FormatGeneral(rule.initial)), parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The validator belongs to the edit and goes with it. It restrains typing only: an empty or
    // half-typed number can still be in the field when Values reads it.
    auto* validator = new QDoubleValidator(rule.minimum, rule.maximum, rule.decimals, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    edit->setMaximumWidth(100);
    return edit;
}

QLineEdit* TextEdit(QWidget* parent, const char* name, const std::string& text) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(300);
    return edit;
}

} // namespace

// With only the title hint asked for, the title bar carries no close button. OK hides the dialog
// rather than destroying it, so ShowFor can be used again on the same object.
TConvertComplete::TConvertComplete(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ConvertComplete"));
    setWindowTitle(QStringLiteral("Conversion Complete !"));
    auto* title = new QLabel(QStringLiteral("Conversion Complete !"), this);
    title->setObjectName(QStringLiteral("Title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: red; font-size: 20pt; font-weight: bold;"));
    savedIn_ = new QLabel(this);
    savedIn_->setObjectName(QStringLiteral("SavedIn"));
    savedIn_->setAlignment(Qt::AlignCenter);
    savedIn_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OkButton"));
    ok_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(savedIn_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::hide);
}

void TConvertComplete::ShowFor(const std::filesystem::path& folder) {
    savedIn_->setText(QString::fromStdString(app::DataSavedText(PathText(folder))));
    show();
    raise();
    activateWindow();
}

TSetup9::TSetup9(const std::filesystem::path& file, ConvertHandler onConvert, QWidget* parent)
    : QWidget(parent), file_(file), onConvert_(std::move(onConvert)) {
    setObjectName(QStringLiteral("Setup9"));
    setWindowTitle(QStringLiteral("File Conversion"));
    // Once a close is accepted the page is deleted, so nothing outside may keep using a pointer to
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    const app::ConversionPageValues defaults;

    auto* fileLabel = new QLabel(QStringLiteral("File to convert: ") + PathToQString(file), this);
    fileLabel->setObjectName(QStringLiteral("FileName"));
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* formatGroup = new QGroupBox(QStringLiteral("New Data Format"), this);
    formatGroup->setObjectName(QStringLiteral("NewDataFormat"));
    auto* formatLayout = new QVBoxLayout(formatGroup);
    // The position in this list becomes the SurveyFormat value: the third button, index 2, stands
    // for static_cast<SurveyFormat>(2). Reordering the texts without the enumeration would convert
    // to the wrong format.
    const std::array<const char*, 4> formatTexts = {"Reson SVP Format", "Simplified Reson Format",
                                                    "Neptune Format", "Hypack Format"};
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        formats_[i] = new QRadioButton(QString::fromLatin1(formatTexts[i]), formatGroup);
        formatLayout->addWidget(formats_[i]);
        const auto format = static_cast<SurveyFormat>(i);
        // Only the operator's choice changes the fields: until then all are enabled.
        connect(formats_[i], &QRadioButton::clicked, this, [this, format] { ChooseFormat(format); });
    }
    // setChecked does not emit clicked, so ChooseFormat is not run here and the fields stay
    // enabled.
    formats_[0]->setChecked(true);

    // Radio buttons exclude each other within one parent, so a group box for each set lets format
    // and cast be chosen independently.
    auto* castGroup = new QGroupBox(QStringLiteral("Cast Data"), this);
    castGroup->setObjectName(QStringLiteral("CastData"));
    auto* castLayout = new QVBoxLayout(castGroup);
    // As with the formats, the order has to match CastDirection, because Values casts the index
    // back.
    const std::array<const char*, 3> castTexts = {"Down", "Up", "All"};
    for (std::size_t i = 0; i < casts_.size(); ++i) {
        casts_[i] = new QRadioButton(QString::fromLatin1(castTexts[i]), castGroup);
        castLayout->addWidget(casts_[i]);
    }
    casts_[0]->setChecked(true);

    castStart_ = NumericEdit(this, "CastStart", app::kCastStartField);
    vessel_ = TextEdit(this, "Vessel", defaults.vessel);
    location_ = TextEdit(this, "Location", defaults.location);
    message_ = TextEdit(this, "Message", defaults.message);
    vessel_->setPlaceholderText(QStringLiteral("vessel name"));
    location_->setPlaceholderText(QStringLiteral("position or area"));
    message_->setPlaceholderText(QStringLiteral("header message"));
    latitude_ = NumericEdit(this, "Latitude", app::kLatitudeField);
    longitude_ = NumericEdit(this, "Longitude", app::kLongitudeField);
    convert_ = new QPushButton(QStringLiteral("Convert"), this);
    convert_->setObjectName(QStringLiteral("Convert"));
    convert_->setDefault(true);
    connect(convert_, &QPushButton::clicked, this, [this] { Convert(); });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Cast Start"), castStart_);
    fields->addRow(QStringLiteral("Vessel"), vessel_);
    fields->addRow(QStringLiteral("Location"), location_);
    fields->addRow(QStringLiteral("Message"), message_);
    fields->addRow(QStringLiteral("Latitude"), latitude_);
    fields->addRow(QStringLiteral("Longitude"), longitude_);

    auto* groups = new QVBoxLayout;
    groups->addWidget(formatGroup);
    groups->addWidget(castGroup);
    groups->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(groups);
    middle->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(convert_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addLayout(middle);
    layout->addLayout(buttons);
}

// Starts from the default values, so a format or cast with no button checked keeps its default.
// Numbers are passed on as the text typed, without parsing.
app::ConversionPageValues TSetup9::Values() const {
    app::ConversionPageValues v;
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        if (formats_[i]->isChecked()) {
            v.format = static_cast<SurveyFormat>(i);
        }
    }
    for (std::size_t i = 0; i < casts_.size(); ++i) {
        if (casts_[i]->isChecked()) {
            v.cast = static_cast<CastDirection>(i);
        }
    }
    v.castStart = castStart_->text().toStdString();
    v.vessel = vessel_->text().toStdString();
    v.location = location_->text().toStdString();
    v.message = message_->text().toStdString();
    v.latitude = latitude_->text().toStdString();
    v.longitude = longitude_->text().toStdString();
    return v;
}

void TSetup9::ChooseFormat(SurveyFormat format) {
    // After a click the button is already checked; this keeps the buttons right when the method is
    // called from code.
    FormatButton(format)->setChecked(true);
    const app::FormatFieldStates states = app::FieldStatesFor(format);
    vessel_->setEnabled(states.vesselAndLocation);
    location_->setEnabled(states.vesselAndLocation);
    message_->setEnabled(states.message);
    latitude_->setEnabled(states.latitudeAndLongitude);
    longitude_->setEnabled(states.latitudeAndLongitude);
    // Formats without a text of their own leave what the operator typed; the others replace it.
    if (states.messageText) {
        message_->setText(QString::fromStdString(*states.messageText));
    }
}

void TSetup9::Convert() {
    // A second call while the handler is running returns here, as does a page made without a
    // handler.
    if (converting_ || !onConvert_) {
        return;
    }
    converting_ = true;
    setEnabled(false);
    const bool done = onConvert_(*this, Values());
    // Fields that ChooseFormat disabled one by one stay disabled, because Qt enables with the
    // parent only children not explicitly disabled.
    setEnabled(true);
    converting_ = false;
    if (!done) {
        return;
    }
    // The MDI frame is the window around this page, so it is the frame that is closed. converting_
    // must already be false, because closeEvent ignores the request while it is set.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->close();
    } else {
        close();
    }
}

void TSetup9::closeEvent(QCloseEvent* event) {
    if (converting_) {
        event->ignore(); // the conversion holds this page's values and file
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace halvane::gui
