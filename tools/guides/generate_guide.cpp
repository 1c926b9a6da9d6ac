// Writes a reference guide as PDF at build time:
//   generate_guide <guide .md> <target .pdf> <title> [<font .ttf>...]
// The fonts are registered first and the first one becomes the guide's text font.
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>
#include <QTextDocument>

#include <iostream>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: generate_guide <guide.md> <target.pdf> <title> [font.ttf...]\n";
        return 2;
    }
    // A build machine has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();

    QFile source(arguments[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::cerr << "generate_guide: cannot read " << argv[1] << "\n";
        return 1;
    }
    QTextDocument document;
    for (int i = 4; i < arguments.size(); ++i) {
        const int id = QFontDatabase::addApplicationFont(arguments[i]);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (i == 4 && !families.isEmpty())
            document.setDefaultFont(QFont(families.first(), 11));
    }
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    document.setMetaInformation(QTextDocument::DocumentTitle, arguments[3]);

    QPdfWriter writer(arguments[2]);
    writer.setTitle(arguments[3]);
    writer.setCreator(QStringLiteral("Tavrel Orvant"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
    document.print(&writer);
    if (!QFile::exists(arguments[2])) {
        std::cerr << "generate_guide: nothing was written to " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
