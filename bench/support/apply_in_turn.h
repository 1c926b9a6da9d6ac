#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace tavrel::bench {

// What the event loop does after an apply: posted layouts, batched checks, the repaint.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Applies the two view models in turn, so each apply undoes the change of the one before; the
// event loop's work after an apply is timed with it only when timeSettle.
template <typename Page, typename ViewModel>
void applyInTurn(benchmark::State &state, Page &page, const ViewModel (&viewModels)[2],
                 bool timeSettle)
{
    int which = 0;
    for (auto _ : state) {
        page.apply(viewModels[which]);
        which ^= 1;
        if (timeSettle) {
            settle();
        } else {
            state.PauseTiming();
            settle();
            state.ResumeTiming();
        }
    }
}

} // namespace tavrel::bench
