/*
 * Fills a DocumentPage with the program's details and the licences of its components. An entry's
 * index links the column to the text: entryNames() puts the program at 0 and the components after
 * it in shippedComponents() order, and licensesPageDocument() maps the index back the same way.
 * The two must change together.
 */
#include "app/presentation/licenses_page.h"

#include "assets/license_assets.h"
#include "tavrel_version.h"

#include <QFile>

namespace tavrel {

namespace {

constexpr int kEntryWidth = 240;

QStringList entryNames()
{
    QStringList names{QString::fromUtf8(kApplicationName)};
    for (const ShippedComponent &component : shippedComponents())
        names.push_back(component.name);
    return names;
}

// A resource that cannot be read yields a visible line naming it, so the gap shows on the page.
QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(%1 could not be read.)").arg(path);
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString licensesPageDocument(int entry)
{
    if (entry == 0) {
        return QStringLiteral("# %1\n\nVersion %2\n\n%3\n\n%1 is built from the components "
                              "listed here. Choose one to read its licence.\n")
            .arg(QString::fromUtf8(kApplicationName), QString::fromUtf8(kApplicationVersion),
                 QString::fromUtf8(kApplicationLegalLine));
    }
    const std::vector<ShippedComponent> &components = shippedComponents();
    // With three components the valid entries are 0 to 3: entry 3 reads components[2], and 4 gives
    // an empty text.
    if (entry < 0 || entry > int(components.size()))
        return {};
    const ShippedComponent &component = components[std::size_t(entry - 1)];
    QString document = readResource(component.noticeResource);
    for (const QString &text : component.licenceTextResources) {
        // A fence the licence texts never contain keeps their line breaks as they are.
        document +=
            QStringLiteral("\n\n~~~~~~~~\n") + readResource(text) + QStringLiteral("\n~~~~~~~~\n");
    }
    return document;
}

LicensesPage::LicensesPage(OnClose onClose, std::function<void(const QUrl &)> onOpenUrl,
                           QWidget *parent)
    : DocumentPage(
          QStringLiteral("dialog.licenses"), QStringLiteral("Licenses"), entryNames(), kEntryWidth,
          [this](int entry) { showEntry(entry); }, std::move(onOpenUrl), std::move(onClose), parent)
{
    // Has to wait for the base constructor, which creates the entries and the document view this
    // fills.
    showEntry(0);
}

void LicensesPage::showEntry(int entry)
{
    m_shown = entry;
    // The empty list means that no entry gets a check icon; only the current one is marked.
    showEntries(entry, {});
    showDocument(licensesPageDocument(entry));
}

} // namespace tavrel
