#pragma once
// Where the company banner and the logo sit on the main window's background.

namespace app {

struct Placement {
    int left = 0;
    int top = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The banner: its top 40 pixels above the vertical middle, centred on the width of the
// trimmed company name as drawn in Tahoma 26 points.
inline Placement banner_placement(int area_width, int area_height, int text_width) {
    return {(area_width - text_width) / 2, area_height / 2 - 40};
}

// The logo: 120 pixels above the bottom edge and 200 pixels left of the right edge.
inline Placement logo_placement(int area_width, int area_height) {
    return {area_width - 200, area_height - 120};
}

}  // namespace app
