// Turns the Markdown user guide into the PDF the "Manuals" menu opens:
//   halvane-guide-pdf GUIDE.md OUT.pdf [FIRST-PAGE.png]
// Pictures are shrunk to the width of the text; the optional PNG shows the first page,
// for checking the layout without a PDF viewer.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <cstdio>

namespace {

// Loads the pictures the guide names (beside the guide); Markdown cannot size a picture,
// and a screenshot wider than the page would be cut off.
void LoadPictures(QTextDocument& document, const QString& folder, double maxWidth) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (!format.isValid()) {
                continue;
            }
            const QImage picture(folder + QLatin1Char('/') + format.name());
            if (picture.isNull()) {
                continue;
            }
            document.addResource(QTextDocument::ImageResource, QUrl(format.name()), picture);
            const QSize size = picture.size();
            if (size.width() <= maxWidth) {
                continue;
            }
            format.setWidth(maxWidth);
            format.setHeight(maxWidth * size.height() / size.width());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 4) {
        std::fputs("usage: halvane-guide-pdf GUIDE.md OUT.pdf [FIRST-PAGE.png]\n", stderr);
        return 2;
    }
    QFile source(arguments.at(1));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "halvane-guide-pdf: cannot read %s: %s\n", qPrintable(arguments.at(1)),
                     qPrintable(source.errorString()));
        return 1;
    }
    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(source).absolutePath() + QLatin1Char('/')));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(source.readAll()));

    LoadPictures(document, QFileInfo(source).absolutePath(), 460.0);

    QPdfWriter writer(arguments.at(2));
    writer.setTitle(QStringLiteral("Halvane User Guide"));
    writer.setCreator(QStringLiteral("Halvane"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    document.print(&writer);
    if (!QFileInfo::exists(arguments.at(2))) {
        std::fprintf(stderr, "halvane-guide-pdf: cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    if (arguments.size() == 4) {
        // The page at the writer's layout, as the PDF has it.
        QTextDocument& page = document;
        QImage image(595 * 2, 842 * 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(2, 2);
        painter.translate(40, 40);
        page.setTextWidth(515);
        page.drawContents(&painter, QRectF(0, 0, 515, 762));
        painter.end();
        image.save(arguments.at(3));
    }
    return 0;
}
