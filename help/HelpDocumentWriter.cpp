// zt4r_helpwriter: writes the editor's user guide, a Markdown text, as a PDF document with
// Qt's own text layout and PDF writer (run by the build, on the offscreen platform).
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

namespace {

// The document's pixels are the layout's own (96 per inch), so that text measured for the page
// is written at the same size.
constexpr int kResolution = 96;
constexpr qreal kFooterHeight = 28;

int fail(const QString& text)
{
    std::fprintf(stderr, "zt4r_helpwriter: %s\n", qPrintable(text));
    return 1;
}

// Only what goes wrong is worth a line in the build's output.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "zt4r_helpwriter: %s\n", qPrintable(text));
}

// Lays the guide out on pages of the writer and draws them, each with its number below.
void writePages(QTextDocument& guide, QPdfWriter& pdf)
{
    QPainter painter(&pdf);
    const QSizeF area = pdf.pageLayout().paintRectPixels(kResolution).size();
    guide.documentLayout()->setPaintDevice(&pdf);
    guide.setPageSize(QSizeF(area.width(), area.height() - kFooterHeight));
    const QSizeF page = guide.pageSize();
    for (int i = 0, count = guide.pageCount(); i < count; ++i) {
        if (i > 0)
            pdf.newPage();
        painter.save();
        painter.setClipRect(QRectF(QPointF(0, 0), page));
        painter.translate(0, -i * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, i * page.height()), page);
        guide.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(guide.defaultFont());
        painter.drawText(QRectF(0, page.height(), page.width(), kFooterHeight),
            Qt::AlignRight | Qt::AlignBottom, QString::number(i + 1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // No display is needed to lay out and write a document.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: zt4r_helpwriter GUIDE.md DOCUMENT.pdf"));

    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("%1 cannot be read").arg(args.at(1)));
    const QString text = QString::fromUtf8(source.readAll());

    QTextDocument guide;
    QFont font(QStringLiteral("Sans Serif"), 10);
    font.setStyleHint(QFont::SansSerif);
    guide.setDefaultFont(font);
    guide.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    // The first heading names the document.
    const QString title = text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('#')).trimmed();

    // The old document is replaced only once the new one is complete.
    QSaveFile target(args.at(2));
    if (!target.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1 cannot be written").arg(args.at(2)));
    {
        QPdfWriter pdf(&target);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("ZT4R editor"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
            QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
        pdf.setResolution(kResolution);
        writePages(guide, pdf);
    }
    if (!target.commit())
        return fail(QStringLiteral("%1 could not be completed").arg(args.at(2)));
    return 0;
}
