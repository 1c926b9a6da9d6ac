/*
 * Shows the found devices in a table and sends the user's choices back through the callbacks of
 * the last applied view model. apply() stores a copy, picks the page of each stacked widget and
 * lets applyRows() bring the table in line, which rewrites only the rows whose inputs changed. A
 * row's controls remember an index, not a device, so choose() and openVossel() look the device up
 * in m_viewModel when they fire. Table rows, m_rows and the device map therefore have to share one
 * order.
 */
#include "app/screens/lumenos/lumenos_screen.h"

#include "app/controls/spinner.h"
#include "app/controls/themed_widgets.h"
#include "app/store/connected_lumenos/displayed_device_text.h"
#include "core/theme/icons.h"
#include "core/theme/plain_tooltip.h"
#include "core/theme/theme.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace tavrel {

namespace {

// Fixed colours for the connection icons, unlike the menu icons, which take their colour from the
// theme.
const QColor kPartialColor(0xFF, 0xEB, 0x3B);
const QColor kFullColor(0x4C, 0xAF, 0x50);
const QColor kLostColor(0x9E, 0x9E, 0x9E);

// The columns from left to right. The header labels in the constructor follow the same order, and
// columnCount, standing last, comes out as 7; a new column needs a label at the matching place.
enum Column {
    iconColumn,
    nameColumn,
    showColumn,
    addressColumn,
    hostColumn,
    vosselColumn,
    menuColumn,
    columnCount
};

QLabel *centredText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Enabled is the only flag, so the item can be neither selected nor edited, in keeping with the
// table's own settings.
QTableWidgetItem *textItem()
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

void setDeviceText(QTableWidgetItem &item, const std::string &text)
{
    // A device's texts: bidirectional controls could make one read as another.
    const QString shown = QString::fromStdString(displayedDeviceText(text));
    // Text and tooltip are set together, so an equal text means the tooltip is right as well. A
    // new item's text is empty, so an empty device text returns here and leaves no tooltip.
    if (item.text() == shown)
        return;
    item.setText(shown);
    // Elided in its column: the whole text on hover.
    item.setToolTip(theme::plainToolTip(shown));
}

} // namespace

// Builds the parts that stay for the screen's lifetime. The table starts without rows; they come
// from makeRow() once apply() brings devices.
LumenosScreen::LumenosScreen(QWidget *parent)
    : QWidget(parent), m_partialIcon(iconPixmap(icons::signalTwoBars, kPartialColor, 24)),
      m_fullIcon(iconPixmap(icons::signalFull, kFullColor, 24)),
      m_lostIcon(iconPixmap(icons::signalOff, kLostColor, 24)),
      m_menuIcon(iconOf(icons::moreVert, theme::colors().onSurface)),
      m_uploadIcon(iconOf(icons::fileUpload, theme::colors().onSurface)),
      m_openIcon(iconOf(icons::folderOpen, theme::colors().onSurface)),
      m_downloadIcon(iconOf(icons::fileDownload, theme::colors().onSurface)),
      m_demoIcon(iconOf(icons::pets, theme::colors().onSurface))
{
    setObjectName(QStringLiteral("lumenos"));

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("lumenos.card"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setMinimumHeight(480);

    auto *title =
        controls::themedLabel(QStringLiteral("Connected Lumeno Devices"),
                              QStringLiteral("lumenos.title"), theme::TextStyle::titleMedium, card);

    // The search control: a refresh icon, or while searching a spinner and "Stop".
    m_refresh = new QStackedWidget(card);
    m_refresh->setObjectName(QStringLiteral("lumenos.search"));
    m_refresh->setFixedSize(100, 40);
    auto *idle = new QWidget(m_refresh);
    m_refreshButton = new QToolButton(idle);
    m_refreshButton->setObjectName(QStringLiteral("lumenos.refresh"));
    m_refreshButton->setIcon(iconOf(icons::refresh, theme::colors().onSurface));
    m_refreshButton->setToolTip(QStringLiteral("Find Lumenos"));
    auto *idleRow = new QHBoxLayout(idle);
    idleRow->setContentsMargins(0, 0, 0, 0);
    idleRow->addStretch();
    idleRow->addWidget(m_refreshButton);
    auto *busy = new QWidget(m_refresh);
    auto *spinner = new Spinner(24, 3, busy);
    spinner->setObjectName(QStringLiteral("lumenos.spinner"));
    m_stopButton = controls::themedButton(QStringLiteral("Stop"), QStringLiteral("lumenos.stop"),
                                          theme::ButtonVariant::text, busy);
    auto *busyRow = new QHBoxLayout(busy);
    busyRow->setContentsMargins(0, 0, 0, 0);
    busyRow->setSpacing(16);
    busyRow->addStretch();
    busyRow->addWidget(spinner);
    busyRow->addWidget(m_stopButton);
    // Page 0 is the idle one and page 1 the searching one; apply() selects them by these numbers.
    m_refresh->addWidget(idle);
    m_refresh->addWidget(busy);
    // The callback is looked up at the click and copied before it runs, because it may apply a new
    // view model and so replace the stored one.
    connect(m_refreshButton, &QToolButton::clicked, this, [this] {
        if (auto start = m_viewModel.onStartDiscovery)
            start();
    });
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        if (auto stop = m_viewModel.onStopDiscovery)
            stop();
    });

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_refresh, 0, Qt::AlignRight);

    auto *divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);

    m_content = new QStackedWidget(card);
    m_table = new QTableWidget(0, columnCount, m_content);
    m_table->setObjectName(QStringLiteral("lumenos.table"));
    m_table->setHorizontalHeaderLabels(
        {"", "Name", "Show name", "IP Address", "Host name", "", ""});
    m_table->verticalHeader()->hide();
    // The table itself takes no selection, editing or focus: a row is acted on through the widgets
    // in its cells.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setTextElideMode(Qt::ElideRight);
    // This call without a column sets every column, so it has to come before the loop that makes
    // the three name columns stretch.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The names share what the other columns leave and are elided there, so a long one never
    // pushes the address and the menu out of sight.
    for (const int column : {nameColumn, showColumn, hostColumn})
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    auto *searching =
        centredText(QStringLiteral("Searching for devices running Tavrel Lumeno..."), m_content);
    searching->setObjectName(QStringLiteral("lumenos.searching"));
    // The order gives the page numbers apply() uses: 0 for the table, 1 for the searching text, 2
    // for the empty page.
    m_content->addWidget(m_table);
    m_content->addWidget(searching);
    m_content->addWidget(makeEmptyPage());

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->addLayout(header);
    column->addWidget(divider);
    column->addWidget(m_content, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(16, 16, 16, 16);
    page->addWidget(card);
}

// Makes the page shown when there are no devices and no search is running. Its find button starts
// the same callback as the refresh icon in the header, and apply() enables the two together.
QWidget *LumenosScreen::makeEmptyPage()
{
    auto *empty = new QWidget(m_content);
    empty->setObjectName(QStringLiteral("lumenos.empty"));
    m_findButton =
        controls::themedButton(QStringLiteral("Find Lumenos"), QStringLiteral("lumenos.find"),
                               theme::ButtonVariant::raised, empty);
    connect(m_findButton, &QPushButton::clicked, this, [this] {
        if (auto start = m_viewModel.onStartDiscovery)
            start();
    });
    m_linkButton = new LumenoLinkButton(empty);
    m_linkButton->setObjectName(QStringLiteral("lumenos.findOutMore"));

    auto *column = new QVBoxLayout(empty);
    column->addStretch();
    column->addWidget(centredText(QStringLiteral("Devices on your Local network that are running "
                                                 "Tavrel Lumeno will be displayed here once they "
                                                 "are detected"),
                                  empty));
    column->addWidget(centredText(QStringLiteral(" Press below to begin searching."), empty));
    column->addSpacing(16);
    column->addWidget(m_findButton, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(centredText(QStringLiteral("Tavrel Lumeno enables you to display your "
                                                 "slideshow on Smart TVs and adjust Cast Changes "
                                                 "instantly from any device."),
                                  empty));
    column->addSpacing(8);
    column->addWidget(m_linkButton, 0, Qt::AlignHCenter);
    column->addStretch();
    return empty;
}

void LumenosScreen::apply(const LumenosViewModel &viewModel)
{
    // Stored first, since applyRows() and applyRow() read m_viewModel and not the argument.
    m_viewModel = viewModel;
    m_refresh->setCurrentIndex(viewModel.isSearching ? 1 : 0);
    // A callback that is not set means the action is not available, so its button is disabled.
    m_refreshButton->setEnabled(bool(viewModel.onStartDiscovery));
    m_stopButton->setEnabled(bool(viewModel.onStopDiscovery));
    m_findButton->setEnabled(bool(viewModel.onStartDiscovery));
    m_linkButton->setOnOpenUrl(viewModel.onOpenUrl);
    // Found devices win over the search state: with two devices and a search running, the table
    // stays and only the header shows the spinner. Without devices, the search state decides
    // between the searching text and the empty page.
    if (!viewModel.lumenos.empty())
        m_content->setCurrentIndex(0);
    else
        m_content->setCurrentIndex(viewModel.isSearching ? 1 : 2);
    applyRows();
}

// Compares the address as exact text. The IPv4 loopback address counts as this computer even when
// own does not list it; any other spelling has to be in own.
bool LumenosScreen::isThisDevice(const LumenoDeviceModel &device,
                                 const OrderedSet<std::string> &own)
{
    return own.contains(device.ipAddress) || device.ipAddress == "127.0.0.1";
}

// Port 65535 is the last one accepted: 0, -1 and 65536 all give an empty URL, and so does an empty
// address. applyRow() and openVossel() test for the empty URL, so no separate error is reported.
QUrl LumenosScreen::vosselUrl(const LumenoDeviceModel &device, const OrderedSet<std::string> &own)
{
    // A port of 0 means none was reported: there is nothing to link to.
    if (device.port <= 0 || device.port > 65535 || device.ipAddress.empty())
        return {};
    const QString port = QString::number(device.port);
    if (isThisDevice(device, own))
        return QUrl(QStringLiteral("http://localhost:") + port);
    return QUrl(QStringLiteral("http://") + QString::fromStdString(device.ipAddress) +
                QStringLiteral(":") + port);
}

// Creates the widgets of one table row and hands them to the table, which owns them from then on;
// the returned Row keeps plain pointers. The table must already have the row, which is why
// applyRows() sets the row count first. No device is written yet: shown is empty, and that makes
// applyRows() fill the row.
LumenosScreen::Row LumenosScreen::makeRow(int index)
{
    const QString prefix = QStringLiteral("lumenos.row.%1.").arg(index);
    Row row;
    row.icon = new QLabel;
    row.icon->setObjectName(prefix + QStringLiteral("icon"));
    row.icon->setAlignment(Qt::AlignCenter);
    row.name = textItem();
    row.show = textItem();
    row.host = textItem();
    row.address = new QLabel;
    row.address->setObjectName(prefix + QStringLiteral("address"));
    row.address->setTextFormat(Qt::PlainText);
    row.vossel = controls::themedButton(QStringLiteral("Vossel"), prefix + QStringLiteral("vossel"),
                                        theme::ButtonVariant::text, nullptr);
    // The captured index stays right because rows are added and removed only at the end of the
    // table.
    connect(row.vossel, &QPushButton::clicked, this, [this, index] { openVossel(index); });
    row.menuButton = new QToolButton;
    row.menuButton->setObjectName(prefix + QStringLiteral("menu"));
    row.menuButton->setIcon(m_menuIcon);
    row.menuButton->setPopupMode(QToolButton::InstantPopup);
    // Made a child of the button because setMenu() does not take ownership; this way the menu goes
    // when the button goes.
    row.menu = new QMenu(row.menuButton);
    // The value serves as the action's object name and as the key choose() compares. The handler
    // keeps only the pointer, so the value has to be text that lives as long as the program, as
    // the entry constants do.
    const auto entry = [&](const QString &text, const QIcon &icon, const char *value) {
        QAction *action = row.menu->addAction(icon, text);
        action->setObjectName(QString::fromLatin1(value));
        connect(action, &QAction::triggered, this,
                [this, index, value] { choose(index, QString::fromLatin1(value)); });
        return action;
    };
    row.uploadCurrent =
        entry(QStringLiteral("Upload this showfile.."), m_uploadIcon, kUploadCurrentEntry);
    row.uploadOther =
        entry(QStringLiteral("Upload other showfile.."), m_openIcon, kUploadOtherEntry);
    row.menu->addSeparator();
    row.download = entry(QStringLiteral("Download Showfile.."), m_downloadIcon, kDownloadEntry);
    row.uploadDemo = entry(QStringLiteral("Upload demo showfile.."), m_demoIcon, kUploadDemoEntry);
    row.menuButton->setMenu(row.menu);

    m_table->setCellWidget(index, iconColumn, row.icon);
    m_table->setItem(index, nameColumn, row.name);
    m_table->setItem(index, showColumn, row.show);
    m_table->setItem(index, hostColumn, row.host);
    m_table->setCellWidget(index, addressColumn, row.address);
    m_table->setCellWidget(index, vosselColumn, row.vossel);
    m_table->setCellWidget(index, menuColumn, row.menuButton);
    return row;
}

// Matches the number of rows to the devices first, then rewrites the rows that are out of date.
void LumenosScreen::applyRows()
{
    const OrderedMap<std::string, LumenoDeviceModel> &devices = m_viewModel.lumenos;
    const int count = static_cast<int>(devices.size());
    if (m_table->rowCount() != count) {
        // Rows keep their widgets; only those beyond the new count go.
        m_table->setRowCount(count);
        // Going from 5 devices to 3, the table has just given up the widgets of rows 3 and 4, so
        // the entries pointing at them must go too.
        if (static_cast<int>(m_rows.size()) > count)
            m_rows.resize(count);
        // Going from 3 devices to 5, this makes rows 3 and 4. The vector's size is the index of
        // the next row, so the two stay in step.
        while (static_cast<int>(m_rows.size()) < count)
            m_rows.push_back(makeRow(static_cast<int>(m_rows.size())));
    }
    // std::function objects cannot be compared with each other, so the context records only
    // whether each callback is set. That is enough: when one callback replaces another the rows
    // look the same, and their handlers read the current one from m_viewModel.
    RowContext context{m_viewModel.ownAddresses,
                       m_viewModel.isDemoShow,
                       bool(m_viewModel.onUploadCurrentShow),
                       bool(m_viewModel.onUploadOtherShow),
                       bool(m_viewModel.onDownloadShow),
                       bool(m_viewModel.onUploadDemoShow),
                       bool(m_viewModel.onOpenUrl)};
    // Before the first pass there is no context to compare with, and every row counts as out of
    // date.
    const bool everyRow = !m_rowContext || !(*m_rowContext == context);
    m_rowContext = std::move(context);
    // Row i shows the device at position i of the map. If the second of three devices goes and the
    // third takes its place, row 1 still has the old device in shown, differs, and is rewritten.
    for (int i = 0; i < count; ++i) {
        const LumenoDeviceModel &device = devices.valueAt(static_cast<std::size_t>(i));
        Row &row = m_rows[static_cast<std::size_t>(i)];
        // A burst of reports changes a few rows of many: the others stay as they are.
        if (everyRow || !row.shown || !(*row.shown == device))
            applyRow(row, device);
    }
}

// Writes one device into the widgets of its row. It also reads the own addresses and the callbacks
// from m_viewModel, so a change in those calls for a new pass even when the device is the same.
void LumenosScreen::applyRow(Row &row, const LumenoDeviceModel &device)
{
    // The fallback state does not decide anything for a new row: the test for an empty shown comes
    // first, so a device that starts out disconnected still gets its icon.
    const LumenoConnectivityState before =
        row.shown ? row.shown->connectivityState : LumenoConnectivityState::disconnected;
    if (!row.shown || before != device.connectivityState) {
        switch (device.connectivityState) {
        case LumenoConnectivityState::partial:
            row.icon->setPixmap(m_partialIcon);
            row.icon->setToolTip(QStringLiteral("Unable to establish full connection"));
            row.icon->setProperty("connection", QStringLiteral("partial"));
            break;
        case LumenoConnectivityState::full:
            row.icon->setPixmap(m_fullIcon);
            // Clears the tooltip a partial or lost state may have left on the icon.
            row.icon->setToolTip(QString());
            row.icon->setProperty("connection", QStringLiteral("full"));
            break;
        case LumenoConnectivityState::disconnected:
            row.icon->setPixmap(m_lostIcon);
            row.icon->setToolTip(QStringLiteral("Device lost"));
            row.icon->setProperty("connection", QStringLiteral("lost"));
            break;
        }
    }
    setDeviceText(*row.name, device.deviceName);
    setDeviceText(*row.show, device.showName);
    setDeviceText(*row.host, device.hostName);
    const bool thisDevice = isThisDevice(device, m_viewModel.ownAddresses);
    if (thisDevice) {
        row.address->setText(QStringLiteral("This device"));
    } else {
        row.address->setText(QString::fromStdString(displayedDeviceText(device.ipAddress)));
    }
    // In a new row thisDevice is empty, which differs from both true and false, so the style is
    // set on the first pass and afterwards only when the answer changes.
    if (row.thisDevice != thisDevice)
        theme::setTextStyle(row.address, thisDevice ? theme::TextStyle::bodySmall
                                                    : theme::TextStyle::bodyMedium);
    row.thisDevice = thisDevice;
    // The same two conditions as in openVossel(), so the button is enabled only when a click has
    // something to open.
    row.vossel->setEnabled(m_viewModel.onOpenUrl &&
                           !vosselUrl(device, m_viewModel.ownAddresses).isEmpty());

    // The four transfers need the full state. A partial or disconnected device keeps its menu, but
    // with these entries disabled whatever callbacks are set.
    const bool full = device.connectivityState == LumenoConnectivityState::full;
    row.uploadCurrent->setEnabled(full && bool(m_viewModel.onUploadCurrentShow));
    row.uploadOther->setEnabled(full && bool(m_viewModel.onUploadOtherShow));
    // A download also needs a show on the device, judged by a show name that is not empty.
    row.download->setEnabled(full && !device.showName.empty() && bool(m_viewModel.onDownloadShow));
    row.uploadDemo->setEnabled(full && bool(m_viewModel.onUploadDemoShow));
    row.uploadDemo->setVisible(m_viewModel.isDemoShow);
    // Stored last, because the connectivity check above needs the previous device. applyRows()
    // compares the next report with this copy to skip the row.
    row.shown = device;
}

// Finds the callback that belongs to a menu entry and calls it with the device now at that row.
void LumenosScreen::choose(int row, const QString &value)
{
    // The index was captured when the row was made, so it is checked against the current devices:
    // with 3 of them, 0 to 2 pass and the rest is ignored.
    if (row < 0 || row >= static_cast<int>(m_viewModel.lumenos.size()))
        return;
    // Copies: the callback may apply a new view model while it runs.
    const LumenoDeviceModel device = m_viewModel.lumenos.valueAt(static_cast<std::size_t>(row));
    // Stays empty for a value that matches no entry, which then does nothing, just like an entry
    // whose callback is not set.
    LumenosViewModel::DeviceCallback callback;
    if (value == QLatin1String(kUploadCurrentEntry))
        callback = m_viewModel.onUploadCurrentShow;
    else if (value == QLatin1String(kUploadOtherEntry))
        callback = m_viewModel.onUploadOtherShow;
    else if (value == QLatin1String(kDownloadEntry))
        callback = m_viewModel.onDownloadShow;
    else if (value == QLatin1String(kUploadDemoEntry))
        callback = m_viewModel.onUploadDemoShow;
    if (callback)
        callback(device);
}

void LumenosScreen::openVossel(int row)
{
    if (row < 0 || row >= static_cast<int>(m_viewModel.lumenos.size()))
        return;
    // Built from the current view model, not from what the row showed, so the address and port are
    // the latest applied ones.
    const QUrl url = vosselUrl(m_viewModel.lumenos.valueAt(static_cast<std::size_t>(row)),
                               m_viewModel.ownAddresses);
    // Works on a copy of the callback, for the same reason as in choose(); the URL is a local
    // value and outlasts a change of view model too.
    if (auto open = m_viewModel.onOpenUrl; open && !url.isEmpty())
        open(url);
}

} // namespace tavrel
