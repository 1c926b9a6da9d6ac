#pragma once

#include "app/controls/lumeno_link_button.h"
#include "app/screens/lumenos/lumenos_view_model.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace tavrel {

// The menu entries of a device's row, by value.
inline constexpr const char *kUploadCurrentEntry = "upload-current";
inline constexpr const char *kUploadOtherEntry = "upload-other";
inline constexpr const char *kDownloadEntry = "download";
inline constexpr const char *kUploadDemoEntry = "upload-demo-show";

// The devices the search found, with the search control and, per device, its web interface and
// the show transfers. Shows and downloads are offered only for devices that answered the probe
// (a web service found on the network is not yet a Lumeno device); a lost device is shown lost.
class LumenosScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit LumenosScreen(QWidget *parent = nullptr);

    void apply(const LumenosViewModel &viewModel);

    // "http://localhost:<port>" for this computer, else "http://<ip>:<port>"; empty when the
    // device reports no port or has no address.
    static QUrl vosselUrl(const LumenoDeviceModel &device, const OrderedSet<std::string> &own);
    static bool isThisDevice(const LumenoDeviceModel &device, const OrderedSet<std::string> &own);

private:
    struct Row
    {
        QLabel *icon = nullptr;
        QTableWidgetItem *name = nullptr;
        QTableWidgetItem *show = nullptr;
        QTableWidgetItem *host = nullptr;
        QLabel *address = nullptr;
        QPushButton *vossel = nullptr;
        QToolButton *menuButton = nullptr;
        QMenu *menu = nullptr;
        QAction *uploadCurrent = nullptr;
        QAction *uploadOther = nullptr;
        QAction *download = nullptr;
        QAction *uploadDemo = nullptr;
        // What the row shows now; none for a new row.
        std::optional<LumenoDeviceModel> shown;
        std::optional<bool> thisDevice;
    };
    // What every row depends on beside its device: when it changes, every row is brought up to
    // date; otherwise only the rows whose device changed.
    struct RowContext
    {
        OrderedSet<std::string> ownAddresses;
        bool isDemoShow = false;
        bool canUploadCurrent = false;
        bool canUploadOther = false;
        bool canDownload = false;
        bool canUploadDemo = false;
        bool canOpenUrl = false;
        friend bool operator==(const RowContext &, const RowContext &) = default;
    };

    QWidget *makeEmptyPage();
    void applyRows();
    void applyRow(Row &row, const LumenoDeviceModel &device);
    Row makeRow(int index);
    void choose(int row, const QString &value);
    void openVossel(int row);

    LumenosViewModel m_viewModel;
    QStackedWidget *m_refresh = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QStackedWidget *m_content = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_findButton = nullptr;
    LumenoLinkButton *m_linkButton = nullptr;
    std::vector<Row> m_rows;
    std::optional<RowContext> m_rowContext;
    // Drawn once: every row shows one of them.
    QPixmap m_partialIcon;
    QPixmap m_fullIcon;
    QPixmap m_lostIcon;
    QIcon m_menuIcon;
    QIcon m_uploadIcon;
    QIcon m_openIcon;
    QIcon m_downloadIcon;
    QIcon m_demoIcon;
};

} // namespace tavrel
