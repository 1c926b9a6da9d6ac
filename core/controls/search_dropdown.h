#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPainter;

namespace tavrel {

class OverlayBarrier;

// What an option shows, painted into its row (or into the closed field for the chosen item).
using SearchDropdownView =
    std::function<void(QPainter &painter, const QRect &rect, const QWidget &widget)>;

enum class SearchDropdownTextStyle { body, heading };

// A one-line text cut with an ellipsis: the medium body style, or the small one for headings.
SearchDropdownView
searchDropdownTextView(const QString &text,
                       SearchDropdownTextStyle style = SearchDropdownTextStyle::body);

// One option of a SearchDropdown. Options are told apart by their value.
struct SearchDropdownItem
{
    // What the filter matches against, and what the search field shows for the chosen item.
    QString searchText;
    SearchDropdownView child;
    QVariant value;
    // Headings are not selectable.
    bool selectable = true;
};

using SearchDropdownChoose = std::function<void(const QVariant &value)>;

// The panel of an open dropdown: a search field above the options it filters. The keyboard walks
// the options from the search field; a choice or Escape goes to the callbacks, which close it.
class SearchDropdownContent final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    SearchDropdownContent(std::vector<SearchDropdownItem> items,
                          std::optional<SearchDropdownItem> selectedItem,
                          SearchDropdownChoose onChoose, std::function<void()> onClose,
                          QWidget *header, QWidget *parent);

    // The options whose search text, in lower case, holds the text in lower case, in order (as
    // positions in items). An empty text keeps every option, headings included.
    static std::vector<int> filterItems(const QString &text,
                                        const std::vector<SearchDropdownItem> &items);

    QLineEdit *searchField() const { return m_searchField; }
    // The filtered options as positions in the options given.
    const std::vector<int> &filteredItems() const { return m_filtered; }
    // The value of the option marked for Enter; none when nothing is marked.
    std::optional<QVariant> highlightedValue() const;
    // The row of a filtered option in the panel's coordinates.
    QRect rowRect(int filteredIndex) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class OptionList;

    void handleTextChanged(const QString &text);
    void handleEnterPress();
    void moveHighlight(int step);
    void chooseFiltered(int filteredIndex);
    int filteredIndexOf(const QVariant &value) const;

    std::vector<SearchDropdownItem> m_items;
    std::vector<QString> m_lowerSearchTexts;
    std::optional<SearchDropdownItem> m_selected;
    SearchDropdownChoose m_onChoose;
    std::function<void()> m_onClose;
    QString m_lastTextValue;
    std::vector<int> m_filtered;
    std::optional<QVariant> m_highlighted;
    QLineEdit *m_searchField = nullptr;
    QWidget *m_sheet = nullptr;
    OptionList *m_list = nullptr;
};

// A searchable dropdown: a closed field showing the chosen option; a click opens a panel over the
// window with a search field and the options. It reports only choices, through onChanged.
class SearchDropdown final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kPanelWidth = 400;
    static constexpr int kPanelBottomGap = 16;

    using ItemsBuilder = std::function<std::vector<SearchDropdownItem>()>;
    using SelectedItemBuilder = std::function<std::optional<SearchDropdownItem>()>;
    // Builds a view shown above the search field; it may choose a value through the callback.
    using HeaderBuilder = std::function<QWidget *(QWidget *parent, SearchDropdownChoose choose)>;

    explicit SearchDropdown(QWidget *parent = nullptr);
    ~SearchDropdown() override;

    // The options are built each time the panel opens.
    void setItemsBuilder(ItemsBuilder builder);
    // The chosen option is built now and again at each opening; call it again after a change.
    void setSelectedItemBuilder(SelectedItemBuilder builder);
    void setHeaderBuilder(HeaderBuilder builder);
    void setOnChanged(SearchDropdownChoose onChanged);

    const std::optional<SearchDropdownItem> &selectedItem() const { return m_selected; }

    bool isOpen() const;
    // The open panel, or nullptr.
    SearchDropdownContent *content() const { return m_content; }
    void open();
    void close();

    // The panel's place for a field whose top-left corner is at fieldTopLeft (window
    // coordinates): right of the corner when 300 remain to the right edge, else 300 further left;
    // at its height when 200 remain below, else 200 higher; its bottom 16 above the window's.
    // The 400-wide panel is then kept inside the window.
    static QRect panelGeometry(QPoint fieldTopLeft, QSize window);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void handleValueChanged(const QVariant &value);
    void showSelectedWhole();

    ItemsBuilder m_itemsBuilder;
    SelectedItemBuilder m_selectedItemBuilder;
    HeaderBuilder m_headerBuilder;
    SearchDropdownChoose m_onChanged;
    std::optional<SearchDropdownItem> m_selected;
    QPointer<OverlayBarrier> m_barrier;
    QPointer<SearchDropdownContent> m_content;
    bool m_pressed = false;
};

} // namespace tavrel
