#pragma once

namespace slideshow {

// Tells the window registry how to create every window of the program.
void defineWindows();

} // namespace slideshow
