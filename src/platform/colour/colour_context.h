#pragma once

// The littleCMS context every profile and transform of the program is made
// in. Its error handler drops what littleCMS reports: a profile it refuses
// only means a picture is shown as if untagged.

#include <lcms2.h>
#include <memory>

namespace platform::colour {

// The process's context, made on first use; safe on any thread.
[[nodiscard]] cmsContext colourContext();

struct ProfileCloser {
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
// An open profile, closed when it goes.
using Profile = std::unique_ptr<void, ProfileCloser>;

} // namespace platform::colour
