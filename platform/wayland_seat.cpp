#include "platform/wayland_seat.h"

#include <strings.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

void onGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void onGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemoved};

bool waylandDriverLikely() {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (requested != nullptr && requested[0] != '\0') {
        return strcasestr(requested, "wayland") != nullptr;
    }
    const char* x11 = std::getenv("DISPLAY");
    return x11 == nullptr || x11[0] == '\0';
}

}  // namespace

bool waylandCompositorWithoutSeat() {
    if (!waylandDriverLikely()) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    bool answered = false;
    if (registry != nullptr) {
        wl_registry_add_listener(registry, &kRegistryListener, &seat);
        answered = wl_display_roundtrip(display) >= 0;
        wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    return answered && !seat;
}

}  // namespace platform
