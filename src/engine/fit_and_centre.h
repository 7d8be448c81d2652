#pragma once

namespace engine {

// Where a picture's area goes on the screen, in twips.
struct ImageArea {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    bool stretch = false; // the picture is scaled to the area
};

// The area of a picture of natural size width x height on a screen of
// screenWidth x screenHeight: scaled down (never up) to the screen's width
// first, then, if still too high, to its height, keeping its proportions,
// and centred. Sums and quotients are taken in double precision and each
// result rounded to single precision, as the image control stores it.
[[nodiscard]] ImageArea fitAndCentre(float screenWidth, float screenHeight, float width,
                                     float height);

} // namespace engine
