#include "colour_context.h"

namespace platform::colour {

namespace {

void dropMessage(cmsContext, cmsUInt32Number, const char *) {}

} // namespace

cmsContext colourContext()
{
    static const cmsContext context = [] {
        // The default context stays silent too, should anything reach it.
        cmsSetLogErrorHandler(dropMessage);
        const cmsContext made = cmsCreateContext(nullptr, nullptr);
        cmsSetLogErrorHandlerTHR(made, dropMessage);
        return made;
    }();
    return context;
}

} // namespace platform::colour
