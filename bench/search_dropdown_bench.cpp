// One keystroke in the search field of an open dropdown of 300 artists, in a shown window, with
// the event loop run after it so that the list's new rows are laid out and painted; and the
// filter alone over the same names.
#include "core/controls/search_dropdown.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tavrel;

constexpr int kNames = 300;

std::vector<SearchDropdownItem> artists()
{
    const char *first[] = {"Maria", "Jonas",  "Amelie", "Tomasz", "Ines", "Karim", "Lucia", "Oskar",
                           "Mei",   "Rafael", "Greta",  "Samuel", "Noor", "Elias", "Hanna"};
    const char *last[] = {"Almeida", "Brandt", "Castell", "Duarte",    "Eriksen", "Moreau", "Novak",
                          "Ortega",  "Petrov", "Quinn",   "Rossi",     "Santos",  "Tanaka", "Varga",
                          "Weiss",   "Young",  "Zamora",  "Lindqvist", "Haddad",  "Marsh"};
    std::vector<SearchDropdownItem> items;
    for (int i = 0; i < kNames; ++i) {
        const QString name = QString("%1 %2").arg(first[i % 15]).arg(last[(i / 15) % 20]);
        items.push_back({name, searchDropdownTextView(name), QString::number(i), true});
    }
    return items;
}

void BM_FilterOnly(benchmark::State &state)
{
    const std::vector<SearchDropdownItem> items = artists();
    const QString texts[] = {QStringLiteral("m"), QStringLiteral("ma")};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchDropdownContent::filterItems(texts[i++ % 2], items));
}
BENCHMARK(BM_FilterOnly)->Unit(benchmark::kMicrosecond);

// Alternates typing "a" after "m" and erasing it: every keystroke changes the filtered rows.
void BM_KeystrokeInOpenPanel(benchmark::State &state)
{
    QWidget window;
    window.resize(1366, 768);
    auto *dropdown = new SearchDropdown(&window);
    dropdown->setGeometry(40, 40, 150, SearchDropdown::kHeight);
    dropdown->setItemsBuilder([] { return artists(); });
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        state.SkipWithError("window not active");
        return;
    }
    dropdown->open();
    QLineEdit *field = dropdown->content() ? dropdown->content()->searchField() : nullptr;
    if (!field) {
        state.SkipWithError("panel did not open");
        return;
    }
    QTest::keyClick(field, Qt::Key_M);
    QApplication::processEvents();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClick(field, Qt::Key_A);
        typed = !typed;
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(dropdown->content()->filteredItems().size());
    dropdown->close();
}
BENCHMARK(BM_KeystrokeInOpenPanel)->Unit(benchmark::kMicrosecond);

} // namespace
