#pragma once

namespace tavrel::geometry {

// Shared by the shell, the editor and the tour, whose highlight boxes are placed by them.
inline constexpr int kAppBarHeight = 56;
inline constexpr int kAppBarActionWidth = 40;
inline constexpr int kNavigationRailWidth = 72;
inline constexpr int kEditorToolbarHeight = 72;
inline constexpr int kPropertiesDrawerWidth = 260;
inline constexpr int kBottomBarHeight = 24;

} // namespace tavrel::geometry
