#pragma once
// Global key grabs: a key combination that reaches this program while another one (the game) has the
// keyboard focus. The desktop layer grabs through the X server; tests use a fake.
#include <cstdint>
#include <functional>
#include <string>

namespace norvalo {

class IKeyGrabber {
public:
    virtual ~IKeyGrabber() = default;

    // Grabs the key under `id`. The key is a Windows virtual-key code and the modifier flags of the
    // hot key control (1 Shift, 2 Ctrl, 4 Alt, 8 extended key), as the settings store them. False,
    // with the system's reason in `error`, when the combination cannot be had.
    virtual bool Grab(int id, uint8_t virtualKey, uint8_t modifiers, std::wstring& error) = 0;
    // Gives up the grab made under `id`; an unknown id is ignored.
    virtual void Release(int id) = 0;
    // Presses of grabbed keys are reported here by id, on the thread that owns the grabber.
    virtual void SetPressHandler(std::function<void(int id)> handler) = 0;
};

}  // namespace norvalo
