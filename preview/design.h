// Where the preview window's controls stand as designed, in twips within
// their parent. Resizing moves the frame, the scroll bars and the page
// buttons (geom::layout_window); everything else keeps these places.
#pragma once

#include "preview/geometry.h"

namespace vurna::design {

inline constexpr geom::Rect kWindow{1170, 1095, geom::kDesignWindowWidth,
                                    geom::kDesignWindowHeight};

inline constexpr geom::Rect b_open{240, 240, 375, 375};
inline constexpr geom::Rect b_save{720, 240, 375, 375};
inline constexpr geom::Rect b_print{1200, 240, 375, 375};
inline constexpr geom::Rect B_pag{1800, 240, 1455, 375};
inline constexpr geom::Rect B_zoom{3375, 240, 1350, 375};
inline constexpr geom::Rect b_info{9720, 840, 1215, 375};
inline constexpr geom::Rect Pic{11520, 7920, 375, 375};
inline constexpr geom::Rect ICO_out{10560, 120, 375, 375};
inline constexpr geom::Rect ICO_in{11040, 120, 375, 375};

inline constexpr geom::Rect Marco{240, 720, 7575, 7455};
inline constexpr geom::Rect Hoja{600, 480, 3255, 4455};
inline constexpr geom::Rect Sombrav{3840, 600, 50, 4335};
inline constexpr geom::Rect Sombrah{720, 4920, 3135, 60};

inline constexpr double kToolbarFontPoints = 9.75;  // B_pag, B_zoom
// The thumbnail panel's width, with the room between it and the frame.
inline constexpr double kThumbnailPanelWidth = 2400;
inline constexpr double kThumbnailPanelGap = 120;
inline constexpr double kHintFontPoints = 8.25;     // b_info

}  // namespace vurna::design
