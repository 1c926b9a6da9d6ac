#pragma once

namespace tavrel::geometry {

// Shared by the shell, the editor and the tour, whose highlight boxes are placed by them.
inline constexpr int kAppBarHeight = 56;
inline constexpr int kAppBarActionWidth = 40;
inline constexpr int kNavigationRailWidth = 72;
inline constexpr int kEditorToolbarHeight = 72;
inline constexpr int kPropertiesDrawerWidth = 260;
inline constexpr int kBottomBarHeight = 24;

// The navigation rail's entries, from the top of the rail.
inline constexpr int kRailTopPadding = 8;
inline constexpr int kRailEntryHeight = 56;
inline constexpr int kRailEntrySpacing = 4;

// The editor's tool bar: its inner margin, the size of its tool buttons and the distance from
// the editor's left edge to the trio tool.
inline constexpr int kEditorToolbarMargin = 8;
inline constexpr int kEditorToolButtonSize = 48;
inline constexpr int kEditorTrioToolLeft = 429;

// The tour's box around the preset selector at the right end of the editor's tool bar.
inline constexpr int kPresetSelectorBoxWidth = 295;
// How far the tour's box around a single button reaches past it.
inline constexpr int kTourBoxMargin = 4;

} // namespace tavrel::geometry
