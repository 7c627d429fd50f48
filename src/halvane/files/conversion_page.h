#pragma once
// The "File Conversion" page: one data file of a sound-velocity instrument converted to
// a survey format (Reson SVP, Simplified Reson, Neptune, Hypack), down-cast, up-cast or
// all records; and "Conversion Complete !", which says where the result went.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>

#include "app/conversion_page_rules.h"

namespace halvane::gui {

class TConvertComplete final : public QDialog {
public:
    explicit TConvertComplete(QWidget* parent);
    // Shows "Data Saved in " + `folder` (the dialog stays on top; OK hides it).
    void ShowFor(const std::filesystem::path& folder);
    QLabel* SavedIn() const { return savedIn_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QLabel* savedIn_;
    QPushButton* ok_;
};

class TSetup9 final : public QWidget {
public:
    // `onConvert` runs the conversion with the page's stored values; it returns true
    // when the page is done (converted) and false to keep it open (refused, cancelled
    // or failed, so the operator can change something and try again).
    using ConvertHandler = std::function<bool(TSetup9& page, const app::ConversionPageValues& values)>;

    TSetup9(const std::filesystem::path& file, ConvertHandler onConvert, QWidget* parent = nullptr);

    const std::filesystem::path& File() const { return file_; }
    app::ConversionPageValues Values() const;
    // "New Data Format" chosen: enables the fields the format uses.
    void ChooseFormat(SurveyFormat format);
    bool Converting() const { return converting_; }

    QRadioButton* FormatButton(SurveyFormat format) const {
        return formats_[static_cast<std::size_t>(format)];
    }
    QRadioButton* CastButton(CastDirection cast) const { return casts_[static_cast<std::size_t>(cast)]; }
    QLineEdit* CastStart() const { return castStart_; }
    QLineEdit* Vessel() const { return vessel_; }
    QLineEdit* Location() const { return location_; }
    QLineEdit* Message() const { return message_; }
    QLineEdit* Latitude() const { return latitude_; }
    QLineEdit* Longitude() const { return longitude_; }
    QPushButton* ConvertButton() const { return convert_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Convert();

    std::filesystem::path file_;
    ConvertHandler onConvert_;
    bool converting_ = false;
    std::array<QRadioButton*, 4> formats_{};
    std::array<QRadioButton*, 3> casts_{};
    QLineEdit* castStart_;
    QLineEdit* vessel_;
    QLineEdit* location_;
    QLineEdit* message_;
    QLineEdit* latitude_;
    QLineEdit* longitude_;
    QPushButton* convert_;
};

} // namespace halvane::gui
