#include "brinewise/about_box.h"

#include "brinewise/program_icon.h"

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

    auto* texts = new QVBoxLayout;
    for (const char* text :
         {"Product Name: Brinewise", "Version: 3815/7470/B2 05/11/2007", "Comments", "Build 1"}) {
        texts->addWidget(new QLabel(QString::fromLatin1(text), this));
    }

    auto* details = new QHBoxLayout;
    details->addWidget(icon, 0, Qt::AlignTop);
    details->addSpacing(12);
    details->addLayout(texts);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(details);
    layout->addSpacing(12);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
}

} // namespace brinewise
