// Turns the Markdown user guide into the PDF the "Manuals" menu opens:
//   halvane-guide-pdf GUIDE.md OUT.pdf [--images DIR]
// Pictures are found beside the guide, or by their file name in DIR. The guide is laid
// out on A4 pages with a footer; a picture that is missing, or anything that would run
// past the edge of the page (a table, a long line of a command example), is reported and
// no PDF is written, so a guide that does not fit never reaches the program.
#include <QAbstractTextDocumentLayout>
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
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cstdio>

namespace {

// The page at 96 units to the inch (the document's own unit): A4 with 20 mm margins.
constexpr double kUnitsPerMm = 96.0 / 25.4;
constexpr double kPageWidth = 210.0 * kUnitsPerMm;
constexpr double kPageHeight = 297.0 * kUnitsPerMm;
constexpr double kMargin = 20.0 * kUnitsPerMm;
constexpr double kFooter = 8.0 * kUnitsPerMm;
constexpr double kBodyWidth = kPageWidth - 2 * kMargin;
constexpr double kBodyHeight = kPageHeight - 2 * kMargin - kFooter;
// A screenshot is shown at this share of its pixel size (so its texts read about as the
// guide's own), never wider than the text nor taller than half a page.
constexpr double kPictureScale = 0.72;

void SelectFragment(QTextCursor& cursor, const QTextFragment& fragment) {
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
}

// Loads the pictures the guide names and sizes them for the page; returns the names of
// those that cannot be read.
QStringList LoadPictures(QTextDocument& document, const QString& guideFolder, const QString& imageFolder) {
    QStringList missing;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (!format.isValid()) {
                continue;
            }
            QImage picture(guideFolder + QLatin1Char('/') + format.name());
            if (!imageFolder.isEmpty()) {
                picture = QImage(imageFolder + QLatin1Char('/') + QFileInfo(format.name()).fileName());
            }
            if (picture.isNull()) {
                missing << format.name();
                continue;
            }
            // The document looks a picture up by its name resolved against the guide's folder.
            document.addResource(QTextDocument::ImageResource,
                                 document.baseUrl().resolved(QUrl(format.name())), picture);
            double width = picture.width() * kPictureScale;
            double height = picture.height() * kPictureScale;
            const double shrink = std::min({1.0, kBodyWidth / width, kBodyHeight * 0.55 / height});
            format.setWidth(width * shrink);
            format.setHeight(height * shrink);
            QTextCursor cursor(&document);
            SelectFragment(cursor, fragment);
            cursor.setCharFormat(format);
        }
    }
    return missing;
}

// Chapters start on a new page; command examples in a smaller fixed font; tables as wide
// as the text with light rules, so their columns wrap inside the page.
void Style(QTextDocument& document) {
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        // Air above a section's heading and below a picture.
        const bool picture = block.text() == QString(QChar::ObjectReplacementCharacter);
        if (blockFormat.headingLevel() == 2 && block.position() > 0) {
            blockFormat.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            blockFormat.setTopMargin(0);
        } else if (blockFormat.headingLevel() == 3) {
            blockFormat.setTopMargin(14);
        } else if (picture) {
            blockFormat.setTopMargin(4);
            blockFormat.setBottomMargin(8);
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(blockFormat);
        // A command example (an indented or fenced block) stays on its lines, as typed.
        const bool example = blockFormat.hasProperty(QTextFormat::BlockCodeLanguage) ||
                             blockFormat.hasProperty(QTextFormat::BlockCodeFence);
        if (example) {
            blockFormat.setNonBreakableLines(true);
            blockFormat.setLeftMargin(12);
            cursor.setBlockFormat(blockFormat);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            const bool code = format.fontFixedPitch() ||
                              format.fontFamilies().toStringList().contains(QStringLiteral("monospace"));
            if (code && !format.isImageFormat()) {
                format.setFontFamilies({QStringLiteral("DejaVu Sans Mono")});
                format.setFontPointSize(example ? 8.0 : 9.0);
                SelectFragment(cursor, fragment);
                cursor.setCharFormat(format);
            }
        }
    }
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setBorder(0.6);
            format.setBorderBrush(QColor(0x9a, 0xa5, 0xb1));
            format.setBorderCollapse(true);
            format.setCellPadding(4);
            format.setCellSpacing(0);
            format.setHeaderRowCount(1);
            table->setFormat(format);
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(0, column);
                QTextCharFormat header = cell.format();
                header.setBackground(QColor(0xe4, 0xea, 0xf1));
                cell.setFormat(header);
            }
        }
    }
}

// Every line that ends past the right edge of the text, and every block taller than a
// page, as "page N: text".
QStringList Overflows(QTextDocument& document) {
    QStringList found;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        const int page = static_cast<int>(box.top() / kBodyHeight) + 1;
        const QTextLayout* lines = block.layout();
        for (int i = 0; lines != nullptr && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (box.left() + line.x() + line.naturalTextWidth() > kBodyWidth + 0.5) {
                found << QStringLiteral("page %1: \"%2\" is %3 mm too wide")
                             .arg(page)
                             .arg(block.text().mid(line.textStart(), line.textLength()).left(60))
                             .arg((box.left() + line.x() + line.naturalTextWidth() - kBodyWidth) /
                                      kUnitsPerMm,
                                  0, 'f', 1);
            }
        }
        if (box.height() > kBodyHeight) {
            found << QStringLiteral("page %1: \"%2\" is taller than a page")
                         .arg(page)
                         .arg(block.text().left(60));
        }
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QStringList arguments = QGuiApplication::arguments();
    QString imageFolder;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--images"));
        at > 0 && at + 1 < arguments.size()) {
        imageFolder = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    if (arguments.size() != 3) {
        std::fputs("usage: halvane-guide-pdf GUIDE.md OUT.pdf [--images DIR]\n", stderr);
        return 2;
    }
    QFile source(arguments.at(1));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "halvane-guide-pdf: cannot read %s: %s\n", qPrintable(arguments.at(1)),
                     qPrintable(source.errorString()));
        return 1;
    }
    QTextDocument document;
    const QString guideFolder = QFileInfo(source).absolutePath();
    document.setBaseUrl(QUrl::fromLocalFile(guideFolder + QLatin1Char('/')));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    document.setDocumentMargin(0);
    document.setPageSize(QSizeF(kBodyWidth, kBodyHeight));

    const QStringList missing = LoadPictures(document, guideFolder, imageFolder);
    Style(document);
    QStringList problems;
    for (const QString& name : missing) {
        problems << QStringLiteral("picture %1 not found").arg(name);
    }
    problems << Overflows(document);
    if (!problems.isEmpty()) {
        for (const QString& problem : problems) {
            std::fprintf(stderr, "halvane-guide-pdf: %s\n", qPrintable(problem));
        }
        return 1;
    }

    QPdfWriter writer(arguments.at(2));
    writer.setTitle(QStringLiteral("Halvane User Guide"));
    writer.setCreator(QStringLiteral("Halvane"));
    writer.setResolution(96);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        std::fprintf(stderr, "halvane-guide-pdf: cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    const int pages = document.pageCount();
    QFont footerFont = font;
    footerFont.setPointSizeF(8);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        painter.save();
        painter.translate(kMargin, kMargin - page * kBodyHeight);
        document.drawContents(&painter, QRectF(0, page * kBodyHeight, kBodyWidth, kBodyHeight));
        painter.restore();
        const QRectF footer(kMargin, kPageHeight - kMargin - kFooter * 0.6, kBodyWidth, kFooter * 0.6);
        painter.setPen(QColor(0x9a, 0xa5, 0xb1));
        painter.drawLine(footer.topLeft(), footer.topRight());
        painter.setPen(QColor(0x44, 0x4c, 0x56));
        painter.setFont(footerFont);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Halvane User Guide"));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
    }
    if (!painter.end() || !QFileInfo::exists(arguments.at(2))) {
        std::fprintf(stderr, "halvane-guide-pdf: cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    return 0;
}
