/*
 * Implements a searchable dropdown: a closed field that paints the chosen option, and a panel over
 * the window that filters and paints the options. Opening runs the builders and hands the panel
 * its items and callbacks. The panel keeps the items fixed and narrows them to a list of
 * positions, which painting, hit testing, keyboard moves and choosing share. A choice travels from
 * the panel to the field, which closes the overlay before it reports the value. The field holds
 * the barrier and the panel through guarded pointers, since the overlay can also close without it.
 */
#include "core/controls/search_dropdown.h"

#include "core/controls/overlay.h"
#include "core/controls/scaled_font.h"
#include "core/theme/plain_tooltip.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStaticText>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tavrel {

namespace {

// Both the margin around the sheet, where the shadow is painted, and the padding inside it around
// the header and the search field.
constexpr int kInset = 8;
constexpr int kHorizontalRoom = 300;
constexpr int kVerticalRoom = 200;
constexpr int kRowTextInset = 16;
constexpr int kArrowWidth = 24;

// In a window 1000 wide, 700 stays as it is (exactly 300 remain), while 800 moves back to 500. A
// corner that would land left of the window stops at 0.
int ensureHorizontalFit(int dx, int windowWidth)
{
    if (windowWidth - dx >= kHorizontalRoom)
        return dx;
    return std::max(0, dx - kHorizontalRoom);
}

// The same rule for the height, with 200: in a window 600 high, 400 stays and 450 becomes 250.
int ensureVerticalFit(int dy, int windowHeight)
{
    if (windowHeight - dy >= kVerticalRoom)
        return dy;
    return std::max(0, dy - kVerticalRoom);
}

QIcon searchIcon(const QColor &color)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(pixmap);
}

} // namespace

// The returned function holds its cache by shared pointer, so copies of one view share a single
// laid-out text. Painting a view at two widths in turn lays the text out again each time.
SearchDropdownView searchDropdownTextView(const QString &text, SearchDropdownTextStyle style)
{
    // The laid-out text is kept between paints: the open list repaints its rows at every
    // keystroke.
    struct Shown
    {
        // Starts at a width no ordinary row has, so the first paint finds a mismatch and lays the
        // text out.
        int width = -1;
        QFont font;
        QStaticText text;
    };
    auto shown = std::make_shared<Shown>();
    return [text, style, shown](QPainter &painter, const QRect &rect, const QWidget &widget) {
        const bool heading = style == SearchDropdownTextStyle::heading;
        const QFont font = heading ? scaledFont(widget.font(), 0.86, QFont::Normal) : widget.font();
        const QFontMetrics metrics(font);
        // Width and font are the whole key, since text and style are fixed in the closure. The
        // colour comes from the pen at each paint, so enabling or disabling the widget needs no
        // new layout.
        if (shown->width != rect.width() || shown->font != font) {
            shown->width = rect.width();
            shown->font = font;
            shown->text = QStaticText(metrics.elidedText(text, Qt::ElideRight, rect.width()));
            // The default format guesses, and would read a name that looks like markup as rich
            // text.
            shown->text.setTextFormat(Qt::PlainText);
            // Lays the text out with the font it is drawn with; drawing with another font would
            // force a second layout.
            shown->text.prepare(QTransform(), font);
        }
        painter.setFont(font);
        // A value that cannot be changed here (it comes from another preset) is still read: the
        // placeholder's dim colour, not the faint text of a disabled control.
        painter.setPen(widget.palette().color(widget.isEnabled() ? QPalette::Text
                                                                 : QPalette::PlaceholderText));
        // drawStaticText takes the top-left corner of the text, not its baseline. Text 16 high in
        // a row 40 high starts 12 below the row's top.
        const int top = rect.top() + (rect.height() - metrics.height()) / 2;
        painter.drawStaticText(QPoint(rect.left(), top), shown->text);
    };
}

namespace {

// Fills taller than about a hundred lines are handed to Qt's thread pool, whose hand-offs cost more
// than the fill; the list paints in strips of one row.
void fillInStrips(QPainter &painter, const QRect &area, const QColor &color)
{
    // The last strip is cut to the area: a height of 100 gives strips of 40, 40 and 20. The + 1 is
    // needed because bottom() is the last line inside the rectangle.
    for (int y = area.top(); y <= area.bottom(); y += SearchDropdownContent::kRowHeight) {
        const int height = std::min(SearchDropdownContent::kRowHeight, area.bottom() + 1 - y);
        painter.fillRect(QRect(area.left(), y, area.width(), height), color);
    }
}

// The list's scroll bar: a plain groove and handle, repainted at every keystroke as the range
// follows the filter.
class ListScrollBar final : public QScrollBar
{
public:
    explicit ListScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
    {
        // Tells Qt that paintEvent covers everything it is asked to paint, so nothing is erased
        // beforehand. The groove fill therefore has to stay ahead of the early return.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        fillInStrips(painter, event->rect(), palette().color(QPalette::Base));
        if (maximum() <= minimum())
            return;
        // The style's own slider rectangle is used, so the painted handle sits where the base
        // class takes hold of it with the mouse. Only its sides are drawn in, by 3 each.
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, this);
        fillInStrips(painter, handle.adjusted(3, 0, -3, 0), palette().color(QPalette::Mid));
    }
};

} // namespace

// The rows of the filtered options, painted rather than built, in a scroll area of their own: a
// keystroke only changes which rows there are and the scroll bar's range, so nothing is laid out
// again and nothing beyond the list is repainted.
class SearchDropdownContent::OptionList final : public QAbstractScrollArea
{
public:
    OptionList(SearchDropdownContent *content, QWidget *parent)
        : QAbstractScrollArea(parent), m_content(content)
    {
        setObjectName("searchDropdown.list");
        setFrameShape(QFrame::NoFrame);
        // Neither the list nor its viewport takes the focus, so a click on a row leaves typing and
        // the arrow keys with the search field.
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBar(new ListScrollBar(this));
        verticalScrollBar()->setSingleStep(kRowHeight);
        // A scroll bar that comes and goes lays the list out again on a keystroke.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Every row paints its own background, so nothing below needs painting first.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setFocusPolicy(Qt::NoFocus);
    }

    int rowCount() const { return static_cast<int>(m_content->m_filtered.size()); }

    // A row under a point of the viewport, or -1.
    int rowAt(const QPoint &point) const
    {
        // Adds the scroll position to get a place in the whole list: scrolled by 100, a point at
        // 30 gives 130 / 40, row 3. A point above the viewport is refused by its own y, because
        // otherwise it would name a row scrolled out of sight, or row 0 by rounding towards zero.
        const int y = point.y() + verticalScrollBar()->value();
        if (point.y() < 0 || y / kRowHeight >= rowCount())
            return -1;
        return y / kRowHeight;
    }

    QRect rowRectInViewport(int row) const
    {
        return QRect(0, row * kRowHeight - verticalScrollBar()->value(), viewport()->width(),
                     kRowHeight);
    }

    void refresh()
    {
        // Setting the range also clamps the scroll position, so a filter that leaves few rows
        // pulls the list back to rows that exist. The update that follows is needed for the case
        // where the position does not change and no scrolling is reported.
        updateRange();
        viewport()->update();
    }

    void ensureRowVisible(int row)
    {
        // Scrolls no further than needed. In a viewport 200 high at position 0, row 5 spans 200 to
        // 240, so the position becomes 40 and the row ends at the lower edge; a row above the view
        // goes to the upper edge.
        QScrollBar *bar = verticalScrollBar();
        const int top = row * kRowHeight;
        if (top < bar->value())
            bar->setValue(top);
        else if (top + kRowHeight > bar->value() + viewport()->height())
            bar->setValue(top + kRowHeight - viewport()->height());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // Page step and range both depend on the viewport's height, which is not final while the
        // panel is being built. The page step also decides how long the handle is.
        verticalScrollBar()->setPageStep(viewport()->height());
        updateRange();
    }

    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(viewport());
        fillInStrips(painter, event->rect(), palette().color(QPalette::Base));
        const auto &filtered = m_content->m_filtered;
        const int offset = verticalScrollBar()->value();
        // Only rows touching the exposed area are painted: scrolled by 100, an area from 0 to 199
        // needs rows 2 to 7. With no options left, last is -1 and the loop does not run.
        const int first = std::max(0, (event->rect().top() + offset) / kRowHeight);
        const int last = std::min(rowCount() - 1, (event->rect().bottom() + offset) / kRowHeight);
        QColor highlight = palette().color(QPalette::Highlight);
        highlight.setAlpha(90);
        for (int row = first; row <= last; ++row) {
            const SearchDropdownItem &item =
                m_content->m_items[static_cast<std::size_t>(filtered[row])];
            const QRect rect = rowRectInViewport(row);
            // The mark is kept as a value rather than a row number, so it stays with its option
            // when the filter moves it to another row.
            if (m_content->m_highlighted && *m_content->m_highlighted == item.value)
                painter.fillRect(rect, highlight);
            if (item.child) {
                // A view may change the pen, font or clipping; restoring the painter keeps that
                // out of the next row.
                painter.save();
                item.child(painter, rect.adjusted(kRowTextInset, 0, -kRowTextInset, 0),
                           *viewport());
                painter.restore();
            }
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_pressed = rowAt(event->position().toPoint());
    }

    // Chooses only when press and release fall on the same row, so sliding to another row before
    // letting go cancels the choice. The pressed row is reset first, because choosing closes the
    // panel this list belongs to.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        const int row = rowAt(event->position().toPoint());
        const int pressed = m_pressed;
        m_pressed = -1;
        if (row >= 0 && row == pressed)
            m_content->chooseFiltered(row);
    }

private:
    // Ten rows make 400, so a viewport 300 high gets the range 0 to 100. When all rows fit the
    // range is 0 to 0, and the scroll bar then paints no handle.
    void updateRange()
    {
        QScrollBar *bar = verticalScrollBar();
        bar->setRange(0, std::max(0, rowCount() * kRowHeight - viewport()->height()));
    }

    // The panel this list sits in. Its filtered positions and its mark are read in place, so a
    // change to them shows only after refresh() or an update of the viewport.
    SearchDropdownContent *m_content;
    int m_pressed = -1;
};

// The items are never changed after this, which keeps the positions in m_filtered valid and the
// lower-case texts at the same positions as their items.
SearchDropdownContent::SearchDropdownContent(std::vector<SearchDropdownItem> items,
                                             std::optional<SearchDropdownItem> selectedItem,
                                             SearchDropdownChoose onChoose,
                                             std::function<void()> onClose, QWidget *header,
                                             QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_selected(std::move(selectedItem)),
      m_onChoose(std::move(onChoose)), m_onClose(std::move(onClose))
{
    setObjectName("searchDropdown.panel");
    m_lowerSearchTexts.reserve(m_items.size());
    for (const SearchDropdownItem &item : m_items)
        m_lowerSearchTexts.push_back(item.searchText.toLower());
    m_filtered.resize(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_filtered[i] = static_cast<int>(i);
    // The chosen option need not be among the items. The mark is then kept all the same, and
    // looking it up gives -1.
    if (m_selected)
        m_highlighted = m_selected->value;

    auto *outer = new QVBoxLayout(this);
    // There is no top margin, so the sheet's upper edge is the panel's own and lines up with the
    // top that panelGeometry computes.
    outer->setContentsMargins(kInset, 0, kInset, kInset);
    auto *sheet = new QFrame(this);
    sheet->setObjectName("searchDropdown.sheet");
    // The sheet has to be opaque: the shadow beneath it is made of filled shapes, not outlines,
    // and would show through.
    sheet->setAutoFillBackground(true);
    sheet->setBackgroundRole(QPalette::Base);
    outer->addWidget(sheet);
    m_sheet = sheet;

    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *upper = new QVBoxLayout;
    upper->setContentsMargins(kInset, kInset, kInset, 0);
    if (header) {
        // The header is built as a child of the barrier; this moves it into the sheet, which then
        // owns it.
        header->setParent(sheet);
        upper->addWidget(header);
    }
    m_searchField = new QLineEdit(sheet);
    m_searchField->setObjectName("searchDropdown.search");
    m_searchField->setStyleSheet(
        "QLineEdit { border: 1px solid black; border-radius: 4px; padding: 4px; }");
    m_searchField->addAction(searchIcon(palette().color(QPalette::Text)),
                             QLineEdit::TrailingPosition);
    // The name is selected so that the first key typed replaces it. It is set before textChanged
    // is connected and remembered as the last text, so the list opens with all its options.
    const QString prefilled = m_selected ? m_selected->searchText : QString();
    m_searchField->setText(prefilled);
    m_searchField->selectAll();
    m_lastTextValue = prefilled;
    // The filter sees keys before the line edit does, so the arrows, Enter and Escape work the
    // list while other keys still reach the text.
    m_searchField->installEventFilter(this);
    upper->addWidget(m_searchField);
    column->addLayout(upper);

    m_list = new OptionList(this, sheet);
    m_list->refresh();
    column->addWidget(m_list, 1);

    // Only edits change the text: the pre-filled name never filters the list.
    connect(m_searchField, &QLineEdit::textChanged, this,
            [this](const QString &text) { handleTextChanged(text); });
}

// Works on its own, without the panel's prepared texts. For "Ar", the texts "Bar", "Foo" and "arc"
// give 0 and 2. A change to the matching rule has to be made in handleTextChanged as well.
std::vector<int> SearchDropdownContent::filterItems(const QString &text,
                                                    const std::vector<SearchDropdownItem> &items)
{
    std::vector<int> result;
    result.reserve(items.size());
    const QString needle = text.toLower();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].searchText.toLower().contains(needle))
            result.push_back(static_cast<int>(i));
    }
    return result;
}

std::optional<QVariant> SearchDropdownContent::highlightedValue() const
{
    return m_highlighted;
}

// The index is not checked, and the rectangle may lie outside the visible list when its row is
// scrolled away.
QRect SearchDropdownContent::rowRect(int filteredIndex) const
{
    const QRect inList = m_list->rowRectInViewport(filteredIndex);
    return QRect(m_list->viewport()->mapTo(this, inList.topLeft()), inList.size());
}

void SearchDropdownContent::handleTextChanged(const QString &text)
{
    if (text != m_lastTextValue) {
        // The same test as filterItems, on the lower-case texts made once at opening.
        const QString needle = text.toLower();
        // Each edit starts again from all items, not from the previous result, so deleting a
        // letter brings options back.
        m_filtered.clear();
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_lowerSearchTexts[i].contains(needle))
                m_filtered.push_back(static_cast<int>(i));
        }
        // The mark returns to the chosen option if that passes the filter and is dropped
        // otherwise; a mark moved with the arrow keys does not survive an edit.
        m_highlighted.reset();
        if (m_selected && filteredIndexOf(m_selected->value) >= 0)
            m_highlighted = m_selected->value;
        m_list->refresh();
    }
    m_lastTextValue = text;
}

// Gives a row, not a position in m_items: with the filtered positions 4 and 7, the value of item 7
// gives 1. The first match counts.
int SearchDropdownContent::filteredIndexOf(const QVariant &value) const
{
    for (std::size_t i = 0; i < m_filtered.size(); ++i) {
        if (m_items[static_cast<std::size_t>(m_filtered[i])].value == value)
            return static_cast<int>(i);
    }
    return -1;
}

// Mouse and Enter both end here. The index must be a valid row; a heading is ignored and the panel
// stays open.
void SearchDropdownContent::chooseFiltered(int filteredIndex)
{
    const SearchDropdownItem &item = m_items[static_cast<std::size_t>(m_filtered[filteredIndex])];
    if (!item.selectable || !m_onChoose)
        return;
    // The callback closes the panel; keep what it needs.
    const SearchDropdownChoose onChoose = m_onChoose;
    const QVariant value = item.value;
    onChoose(value);
}

// A single remaining option is chosen even without a mark. Otherwise the marked one is taken, if
// it is still listed and selectable. With several matches and no mark, Enter chooses nothing and
// the panel stays open.
void SearchDropdownContent::handleEnterPress()
{
    if (m_filtered.size() == 1 && m_items[static_cast<std::size_t>(m_filtered[0])].selectable) {
        chooseFiltered(0);
        return;
    }
    if (m_highlighted) {
        const int index = filteredIndexOf(*m_highlighted);
        if (index >= 0 && m_items[static_cast<std::size_t>(m_filtered[index])].selectable) {
            chooseFiltered(index);
            return;
        }
    }
    if (m_filtered.empty())
        m_searchField->setFocus(Qt::OtherFocusReason);
}

// With no mark, the first row is the starting point and the step applies at once, so Down marks
// the second of several rows. The mark stops at both ends instead of wrapping, and it also stops
// on headings, which Enter does not choose.
void SearchDropdownContent::moveHighlight(int step)
{
    if (m_filtered.empty())
        return;
    if (!m_highlighted)
        m_highlighted = m_items[static_cast<std::size_t>(m_filtered.front())].value;
    const int index = filteredIndexOf(*m_highlighted);
    const int next = index + step;
    if (index >= 0 && next >= 0 && next < static_cast<int>(m_filtered.size()))
        m_highlighted = m_items[static_cast<std::size_t>(m_filtered[next])].value;
    // Looked up again because the mark may just have moved. A mark that is not in the filtered
    // list gives -1, and nothing scrolls.
    const int shown = filteredIndexOf(*m_highlighted);
    if (shown >= 0)
        m_list->ensureRowVisible(shown);
    // A move between rows already in view does not scroll, so the repaint has to be asked for.
    m_list->viewport()->update();
}

void SearchDropdownContent::paintEvent(QPaintEvent *)
{
    // The sheet's shadow, painted in the inset around it: a blur effect on the sheet would blur
    // it again at every keystroke.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF sheet = QRectF(m_sheet->geometry()).translated(0, 2);
    // Goes from the widest ring to the narrowest, each over the last, so the translucent blacks
    // add up towards the sheet. The alpha rises from 10 at ring 8 to 38 at ring 1.
    for (int ring = kInset; ring > 0; --ring) {
        painter.setBrush(QColor(0, 0, 0, 10 + 4 * (kInset - ring)));
        painter.drawRoundedRect(sheet.adjusted(-ring, 0, ring, ring), ring, ring);
    }
}

void SearchDropdownContent::mousePressEvent(QMouseEvent *event)
{
    // A press on the sheet stays in the panel; one in the inset around it falls to the barrier.
    if (m_sheet->geometry().contains(event->position().toPoint()))
        event->accept();
    else
        event->ignore();
}

// Returning true keeps a key from the line edit. Gaining the focus is only watched and passed on,
// after the text has been selected for replacing.
bool SearchDropdownContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchField && event->type() == QEvent::FocusIn) {
        m_searchField->selectAll();
    } else if (watched == m_searchField && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Escape:
            // The callback is called through a copy, so the function stays alive whatever the call
            // does to this panel. Escape is consumed even without a callback and does not travel
            // on to the barrier.
            if (m_onClose) {
                const std::function<void()> onClose = m_onClose;
                onClose();
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            handleEnterPress();
            return true;
        case Qt::Key_Down:
            moveHighlight(1);
            return true;
        case Qt::Key_Up:
            moveHighlight(-1);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

SearchDropdown::SearchDropdown(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

SearchDropdown::~SearchDropdown()
{
    // The overlay lies over the window, outside this field, so without this it would stay open
    // with callbacks that no longer do anything.
    close();
}

void SearchDropdown::setItemsBuilder(ItemsBuilder builder)
{
    m_itemsBuilder = std::move(builder);
}

// An empty builder clears the choice and brings back the "Select" text. A panel already open keeps
// the copy of the option it was given.
void SearchDropdown::setSelectedItemBuilder(SelectedItemBuilder builder)
{
    m_selectedItemBuilder = std::move(builder);
    m_selected = m_selectedItemBuilder ? m_selectedItemBuilder() : std::nullopt;
    showSelectedWhole();
    update();
}

void SearchDropdown::showSelectedWhole()
{
    // The field is narrower than many names and cuts them with an ellipsis.
    const QString whole = theme::plainToolTip(m_selected ? m_selected->searchText : QString());
    // setToolTip sends an event at each call, so an unchanged text is left alone.
    if (toolTip() != whole)
        setToolTip(whole);
}

void SearchDropdown::setHeaderBuilder(HeaderBuilder builder)
{
    m_headerBuilder = std::move(builder);
}

void SearchDropdown::setOnChanged(SearchDropdownChoose onChanged)
{
    m_onChanged = std::move(onChanged);
}

bool SearchDropdown::isOpen() const
{
    // A closing barrier exists until the event loop deletes it, so a pointer that is still set
    // does not by itself mean open.
    return m_barrier && !m_barrier->isClosing();
}

// In a window of 1000 by 700, a field at 650, 550 first keeps 650, which the panel's width then
// limits to 600; 550 leaves only 150 below and becomes 350. The bottom is at 684, so the height is
// 334. In a window narrower than 400 the panel starts at 0 and runs past the right edge.
QRect SearchDropdown::panelGeometry(QPoint fieldTopLeft, QSize window)
{
    int left = ensureHorizontalFit(fieldTopLeft.x(), window.width());
    // The rule above leaves room for 300, the panel is 400 wide.
    left = std::max(0, std::min(left, window.width() - kPanelWidth));
    const int top = ensureVerticalFit(fieldTopLeft.y(), window.height());
    const int bottom = window.height() - kPanelBottomGap;
    return QRect(left, top, kPanelWidth, std::max(0, bottom - top));
}

void SearchDropdown::open()
{
    if (isOpen() || !isEnabled())
        return;
    // Refreshed before the panel is built, because the panel takes its own copy for the pre-filled
    // text and the mark.
    m_selected = m_selectedItemBuilder ? m_selectedItemBuilder() : std::nullopt;
    showSelectedWhole();
    update();
    std::vector<SearchDropdownItem> items =
        m_itemsBuilder ? m_itemsBuilder() : std::vector<SearchDropdownItem>{};
    // The barrier covers the whole window, so the field's window coordinates also serve to place
    // the panel inside it.
    const QPoint topLeft = mapTo(window(), QPoint(0, 0));
    // The callbacks outlive this call and may run after the field is gone; the guarded pointer
    // then turns them into no-ops.
    const QPointer<SearchDropdown> self(this);
    SearchDropdownContent *content = nullptr;
    // The builder has to run before showOverlay returns: it uses local variables by reference, and
    // content is read straight afterwards.
    m_barrier = showOverlay(
        [&](OverlayBarrier *barrier) {
            QWidget *header = nullptr;
            if (m_headerBuilder) {
                // A value chosen in the header takes the same way as one chosen in the list,
                // closing the panel and reporting it.
                header = m_headerBuilder(barrier, [self](const QVariant &value) {
                    if (self)
                        self->handleValueChanged(value);
                });
            }
            content = new SearchDropdownContent(
                std::move(items), m_selected,
                [self](const QVariant &value) {
                    if (self)
                        self->handleValueChanged(value);
                },
                [self] {
                    if (self)
                        self->close();
                },
                header, barrier);
            content->setGeometry(panelGeometry(topLeft, barrier->size()));
            return content;
        },
        this);
    m_content = content;
    if (m_barrier) {
        // Covers closing from outside, such as a press beside the panel. Without it both pointers
        // would stay set until the barrier is deleted.
        connect(m_barrier, &OverlayBarrier::closed, this, [this] {
            m_barrier = nullptr;
            m_content = nullptr;
        });
    }
    // The panel reads its keys through the search field alone, so the keyboard works only once
    // that has the focus.
    if (content)
        content->searchField()->setFocus(Qt::PopupFocusReason);
}

// The pointers are dropped at once, so content() is null right after the call although the panel
// itself is deleted later. With nothing open, this changes nothing.
void SearchDropdown::close()
{
    if (m_barrier)
        m_barrier->closeOverlay();
    m_barrier = nullptr;
    m_content = nullptr;
}

// Closes first, so the handler finds the dropdown shut and may open it or another overlay. The
// handler runs from a copy and no member is touched after it. The choice shown in the field is not
// changed here; it follows from the selected-item builder when that is next run.
void SearchDropdown::handleValueChanged(const QVariant &value)
{
    close();
    if (m_onChanged) {
        const SearchDropdownChoose onChanged = m_onChanged;
        onChanged(value);
    }
}

QSize SearchDropdown::sizeHint() const
{
    return QSize(150, kHeight);
}

void SearchDropdown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The underline is the field's boundary: the dim text colour reads on any dark card.
    painter.setPen(QPen(palette().color(QPalette::PlaceholderText), 1));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    // A disabled field has no arrow and gives those 24 pixels to the option's text.
    const int arrowWidth = isEnabled() ? kArrowWidth : 0;
    const QRect content = rect().adjusted(0, 0, -arrowWidth, -1);
    if (m_selected && m_selected->child) {
        painter.save();
        m_selected->child(painter, content, *this);
        painter.restore();
    } else if (!m_selected) {
        painter.setFont(scaledFont(font(), 1.14, QFont::Medium));
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("Select"));
    }
    if (isEnabled()) {
        painter.setRenderHint(QPainter::Antialiasing);
        // The triangle is 10 wide and 5 high, centred in the last 24 pixels: in a field 150 wide
        // its middle is at 138.
        const QPointF centre(width() - kArrowWidth / 2.0, height() / 2.0);
        QPainterPath arrow;
        arrow.moveTo(centre + QPointF(-5, -2.5));
        arrow.lineTo(centre + QPointF(5, -2.5));
        arrow.lineTo(centre + QPointF(0, 2.5));
        arrow.closeSubpath();
        painter.fillPath(arrow, QColor(Qt::gray));
    }
}

// Every button is accepted, but only the left one prepares the opening, which happens on release
// inside the field.
void SearchDropdown::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_pressed = event->button() == Qt::LeftButton;
}

void SearchDropdown::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool pressed = m_pressed;
    m_pressed = false;
    if (pressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        open();
}

void SearchDropdown::changeEvent(QEvent *event)
{
    // The arrow and the room for the text both depend on the enabled state.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace tavrel
