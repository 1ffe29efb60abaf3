/*
 * Holds the one installed Platform in a file-level pointer, which platform(), installPlatform and
 * PlatformScope read and replace; nothing here owns it.
 */
#include "platform/platform.h"

#include <stdexcept>

namespace qvp {
namespace {

Platform* installed = nullptr;

} // namespace

Platform& platform() {
    if (!installed)
        throw std::logic_error("no platform installed");
    return *installed;
}

Platform* installedPlatform() noexcept {
    return installed;
}

void installPlatform(Platform* implementation) {
    installed = implementation;
}

// Each scope restores the pointer it found, so nested scopes must end in reverse order.
PlatformScope::PlatformScope(Platform& implementation) : previous_(installed) {
    installed = &implementation;
}

PlatformScope::~PlatformScope() {
    installed = previous_;
}

} // namespace qvp
