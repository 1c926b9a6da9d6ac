#pragma once

#include "app/store/app_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace tavrel::testing {

// The slices of AppState, in slice order.
enum class Slice {
    slides,
    editor,
    show,
    nav,
    file,
    fonts,
    window,
    configEditor,
    copyBuffer,
    connectedLumenos,
    orvantSettings,
    tour,
};

inline std::array<const void *, 12> slicePointers(const AppState &s)
{
    return {s.slidesState.get(),         s.editorState.get(),
            s.showState.get(),           s.navState.get(),
            s.fileState.get(),           s.fontsState.get(),
            s.windowState.get(),         s.configEditorState.get(),
            s.copyBuffer.get(),          s.connectedLumenosState.get(),
            s.orvantSettingsState.get(), s.tourState.get()};
}

// Every slice of `after` but the changed ones is the very object of `before`, and each changed
// one is a new object.
inline void expectOnlyChanged(const AppState &before, const AppState &after,
                              std::initializer_list<Slice> changed)
{
    const auto a = slicePointers(before);
    const auto b = slicePointers(after);
    for (std::size_t i = 0; i < a.size(); ++i) {
        bool isChanged = false;
        for (Slice slice : changed)
            isChanged = isChanged || static_cast<std::size_t>(slice) == i;
        if (isChanged)
            EXPECT_NE(a[i], b[i]) << "slice " << i << " was expected to change";
        else
            EXPECT_EQ(a[i], b[i]) << "slice " << i << " was expected to keep its identity";
    }
}

} // namespace tavrel::testing
