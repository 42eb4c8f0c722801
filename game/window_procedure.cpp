#include "game/window_procedure.h"

#include <mutex>

#include "game/display.h"
#include "puzzle/input_state.h"
#include "puzzle/shared_state.h"
#include "puzzle/tile_picking.h"

void gameWindowProc(const platform::Message& message) {
    switch (message.type) {
        case platform::MessageType::Activate:
            // Only the minimised state counts: a window that merely loses the
            // focus keeps drawing.
            inputState.active = !message.minimised;
            break;
        case platform::MessageType::Close:
            platform::postQuit(0);
            break;
        case platform::MessageType::KeyDown:
        case platform::MessageType::KeyUp:
            if (message.wParam < sizeof inputState.keys) {
                std::lock_guard lock(gameMutex);
                inputState.keys[message.wParam] =
                    message.type == platform::MessageType::KeyDown ? 1 : 0;
            }
            break;
        case platform::MessageType::Size:
            resizeViewport(message.width, message.height);
            break;
        case platform::MessageType::LeftButtonDown:
            clickAt(message.x, message.y, message.width, message.height);
            break;
        case platform::MessageType::SysKeyDown:
        case platform::MessageType::SysKeyUp:
        case platform::MessageType::Quit:
            // System keys (F10, anything with Alt) are the desktop's, never
            // recorded; Alt+F4 already arrives as Close. Quit ends the main
            // loop before it is ever dispatched.
            break;
    }
}
