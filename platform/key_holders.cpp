// Gamepads through SDL's game-controller support, and the count of holders
// behind every virtual key. The left stick counts as four buttons: a
// direction goes down past kStickPress and up again once the stick is back
// inside kStickRelease, so resting near the threshold does not chatter.
#include "platform/key_holders.h"

#include <array>

#include "platform/platform_state.h"

namespace platform {
namespace {

// Half the stick's travel presses a direction; back to under 3/8 releases it.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 12288;

enum PadControl {
    kDpadUp,
    kDpadDown,
    kDpadLeft,
    kDpadRight,
    kStickUp,
    kStickDown,
    kStickLeft,
    kStickRight,
    kButtonA,
    kButtonB,
    kButtonStart,
    kButtonY,
    kButtonX,
    kButtonBack,
    kButtonRightShoulder,
    kButtonLeftShoulder,
    kButtonRightStick,
    kControlCount
};
static_assert(kControlCount == kPadControlCount);

// The virtual key each pad control stands for: Y undoes (Backspace), X shows
// the picture (Space), Back the help (F1), the right shoulder button redoes,
// the left one gives a hint and the right stick pressed in solves the tray.
constexpr std::array<int, kPadControlCount> kControlKey = {
    VK_UP,     VK_DOWN,   VK_LEFT,   VK_RIGHT, VK_UP,    VK_DOWN, VK_LEFT,         VK_RIGHT,
    VK_RETURN, VK_ESCAPE, VK_ESCAPE, VK_BACK,  VK_SPACE, VK_F1,   VK_GAMEPAD_REDO,
    VK_GAMEPAD_HINT, VK_GAMEPAD_SOLVE,
};

using Pad = KeyHoldersState::Pad;
using AcrossFocus = KeyHoldersState::AcrossFocus;

KeyHoldersState& keys = platformState().keys;
// When the keyboard comes back SDL reports the keys still down as fresh
// presses, shortly after: a Marked key that goes down while the keyboard is
// away or within kFocusSettleMs of its return was held all along, and is
// Swallowed (its downs are no press) until it goes up. A Marked key pressed
// later was let go meanwhile and counts at once.
constexpr Uint32 kFocusSettleMs = 1000;

int holders(int virtualKey) {
    int count = keys.keyboardHeld[virtualKey] ? 1 : 0;
    for (const auto& [id, pad] : keys.pads) {
        for (int control = 0; control < kPadControlCount; ++control) {
            if (pad.held[control] && kControlKey[control] == virtualKey) ++count;
        }
    }
    return count;
}

Message keyMessage(MessageType type, int virtualKey) {
    Message message;
    message.type = type;
    message.wParam = static_cast<std::uint32_t>(virtualKey);
    return message;
}

void setControl(Pad& pad, int control, bool down, std::deque<Message>& out) {
    if (pad.held[control] == down) return;
    const int virtualKey = kControlKey[control];
    const bool wasDown = holders(virtualKey) > 0;
    pad.held[control] = down;
    const bool isDown = holders(virtualKey) > 0;
    if (isDown && !wasDown) out.push_back(keyMessage(MessageType::KeyDown, virtualKey));
    if (wasDown && !isDown) out.push_back(keyMessage(MessageType::KeyUp, virtualKey));
}

void releaseAll(Pad& pad, std::deque<Message>& out) {
    for (int control = 0; control < kPadControlCount; ++control) {
        setControl(pad, control, false, out);
    }
}

int controlOfButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return kDpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return kDpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return kDpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return kDpadRight;
        case SDL_CONTROLLER_BUTTON_A:
            return kButtonA;
        case SDL_CONTROLLER_BUTTON_B:
            return kButtonB;
        case SDL_CONTROLLER_BUTTON_START:
            return kButtonStart;
        case SDL_CONTROLLER_BUTTON_Y:
            return kButtonY;
        case SDL_CONTROLLER_BUTTON_X:
            return kButtonX;
        case SDL_CONTROLLER_BUTTON_BACK:
            return kButtonBack;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return kButtonRightShoulder;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return kButtonLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return kButtonRightStick;
        default:
            return -1;
    }
}

// One stick axis as its two directions, each with its own press and release point.
void moveStick(Pad& pad, int negative, int positive, int value, std::deque<Message>& out) {
    const bool negativeHeld = pad.held[negative] ? value < -kStickRelease : value <= -kStickPress;
    const bool positiveHeld = pad.held[positive] ? value > kStickRelease : value >= kStickPress;
    setControl(pad, negative, negativeHeld, out);
    setControl(pad, positive, positiveHeld, out);
}

void addPad(int deviceIndex) {
    if (keys.pads.count(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != 0) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    keys.pads[id].controller = controller;
}

void removePad(SDL_JoystickID id, std::deque<Message>& out) {
    const auto found = keys.pads.find(id);
    if (found == keys.pads.end()) return;
    releaseAll(found->second, out);
    SDL_GameControllerClose(found->second.controller);
    keys.pads.erase(found);
}

}  // namespace

void keyboardKey(bool down, int virtualKey, std::deque<Message>& out) {
    if (virtualKey <= 0 || virtualKey >= kVirtualKeyCount) return;
    AcrossFocus& across = keys.acrossFocus[virtualKey];
    const bool keyboardAway = SDL_GetKeyboardFocus() == nullptr;
    if (!down) {
        // SDL's own letting go when the keyboard leaves: the key was not released.
        const bool letGoBySdl = keys.keyboardHeld[virtualKey] && keyboardAway && keys.hadKeyboard;
        across = letGoBySdl ? AcrossFocus::Marked : AcrossFocus::Clear;
    } else if (across == AcrossFocus::Marked) {
        const bool settling =
            keyboardAway || SDL_GetTicks() - keys.focusReturnedAt < kFocusSettleMs;
        across = settling ? AcrossFocus::Swallowed : AcrossFocus::Clear;
    }
    if (down && across == AcrossFocus::Swallowed) return;
    keys.keyboardHeld[virtualKey] = down;
    if (down) {
        out.push_back(keyMessage(MessageType::KeyDown, virtualKey));
    } else if (holders(virtualKey) == 0) {
        out.push_back(keyMessage(MessageType::KeyUp, virtualKey));
    }
}

void keyboardFocusReturned() {
    keys.focusReturnedAt = SDL_GetTicks();
    keys.hadKeyboard = true;
}

void keyboardFocusLeft() { keys.hadKeyboard = false; }

bool gamepadEvent(const SDL_Event& event, std::deque<Message>& out) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            addPad(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            removePad(event.cdevice.which, out);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const auto pad = keys.pads.find(event.cbutton.which);
            const int control = controlOfButton(event.cbutton.button);
            if (pad != keys.pads.end() && control >= 0) {
                setControl(pad->second, control, event.type == SDL_CONTROLLERBUTTONDOWN, out);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const auto pad = keys.pads.find(event.caxis.which);
            if (pad == keys.pads.end()) return true;
            // SDL's y axis grows downwards, as the screen's does.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                moveStick(pad->second, kStickLeft, kStickRight, event.caxis.value, out);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                moveStick(pad->second, kStickUp, kStickDown, event.caxis.value, out);
            }
            return true;
        }
        default:
            return false;
    }
}

void releaseGamepadControls(std::deque<Message>& out) {
    for (auto& [id, pad] : keys.pads) releaseAll(pad, out);
}

void openGamepads() {
    if (keys.subsystemOpen) return;
    keys.subsystemOpen = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void closeGamepads() {
    if (!keys.subsystemOpen) return;
    for (auto& [id, pad] : keys.pads) SDL_GameControllerClose(pad.controller);
    keys.pads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    keys.subsystemOpen = false;
}

}  // namespace platform
