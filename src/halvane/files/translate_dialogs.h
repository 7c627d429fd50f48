#pragma once
// The two dialogs a translation may stop at: "Select File Size" (lines per part, with the
// estimated sizes and time span) and "Set Date / Time" (a file without its start time).
// Both are made once and only shown and hidden; neither can be closed other than by OK.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

#include "translate/file_size_estimate.h"

namespace halvane::gui {

class TSelectFileSize final : public QDialog {
public:
    explicit TSelectFileSize(QWidget* parent);

    // Fills the dialog for one file: the estimate and the lines the edit starts with.
    void Prepare(const FileSizeEstimate& estimate, int lines);
    // The lines stored by OK; nullopt until OK accepted a number.
    std::optional<int> ChosenLines() const { return chosen_; }
    // Where a refused number is explained (a message box in the program).
    void SetRefusalSink(std::function<void(const QString&)> sink) { refuse_ = std::move(sink); }

    QLineEdit* SpreadsheetLines() const { return lines_; }
    QLabel* TotalFileSize() const { return total_; }
    QLabel* TimeSeconds() const { return time_; }
    QLabel* FileSizeBytes() const { return split_; }
    QPushButton* SetButton() const { return set_; }
    QPushButton* OkButton() const { return ok_; }

    // Recomputes the panels from the edit (on show and on "Set").
    void Recompute();
    void reject() override {} // only OK leaves the dialog

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Ok();

    std::optional<FileSizeEstimate> estimate_;
    std::optional<int> chosen_;
    std::function<void(const QString&)> refuse_;
    QLabel* total_;
    QLineEdit* lines_;
    QLabel* time_;
    QLabel* split_;
    QPushButton* set_;
    QPushButton* ok_;
};

class TSetDateTime final : public QDialog {
public:
    explicit TSetDateTime(QWidget* parent);

    // The edit shows `prefilled` (the current date and time) and OK has the focus.
    void Prepare(const QString& prefilled);
    // The text OK accepted; nullopt until then.
    std::optional<QString> AcceptedText() const { return accepted_; }
    void SetRefusalSink(std::function<void(const QString&)> sink) { refuse_ = std::move(sink); }

    QLineEdit* Edit() const { return edit_; }
    QLabel* Warning() const { return warning_; }
    QPushButton* OkButton() const { return ok_; }
    void reject() override {}

private:
    void Ok();

    std::optional<QString> accepted_;
    std::function<void(const QString&)> refuse_;
    QLabel* warning_;
    QLineEdit* edit_;
    QPushButton* ok_;
};

} // namespace halvane::gui
