/*
 * Builds the modal-style "About" dialog entirely in its constructor: icon on the left, product and
 * version lines beside it, and a centred OK button below. Every widget has the dialog as parent,
 * so Qt deletes them with it. Object names are set on the dialog and its widgets so that they can
 * be looked up by name.
 */
#include "brinewise/about_box.h"

#include "brinewise/program_icon.h"
#include "halvane_build_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brinewise {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(ProgramIcon().pixmap(32, 32));

    // The version is the build's: the project's version and the commit it was built from.
    QString version = QStringLiteral("Version: %1").arg(QStringLiteral(HALVANE_BUILD_VERSION));
    // The commit part is added only when the build supplies a commit; otherwise the version stands
    // alone.
    if (!QStringLiteral(HALVANE_BUILD_COMMIT).isEmpty()) {
        version += QStringLiteral(" (commit %1, %2)")
                       .arg(QStringLiteral(HALVANE_BUILD_COMMIT), QStringLiteral(HALVANE_BUILD_COMMIT_DATE));
    }
    auto* texts = new QVBoxLayout;
    auto* product = new QLabel(QStringLiteral("Product Name: Brinewise"), this);
    product->setObjectName(QStringLiteral("ProductName"));
    auto* versionLabel = new QLabel(version, this);
    versionLabel->setObjectName(QStringLiteral("Version"));
    texts->addWidget(product);
    texts->addWidget(versionLabel);

    auto* details = new QHBoxLayout;
    details->addWidget(icon, 0, Qt::AlignTop);
    details->addSpacing(12);
    details->addLayout(texts);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    // Makes Enter press this button, which ends the dialog through accept().
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(details);
    layout->addSpacing(12);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
}

} // namespace brinewise
