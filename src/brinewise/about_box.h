#pragma once

#include <QDialog>

namespace brinewise {

// "About": product name, version and build, closed with its default "OK" button.
class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

} // namespace brinewise
