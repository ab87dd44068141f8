#pragma once
// The program's registrations of global hot keys. It keeps the registered keys in order, logs every
// step, grabs each key through the desktop's key grabber and tells a key's listener when it is
// pressed. One per process, installed as the hot key registrar by the desktop program.
#include <vector>

#include "platform/KeyGrabber.h"
#include "capture/HotKey.h"

namespace norvalo {

class CKeyHook : public IHotKeyRegistrar {
public:
    explicit CKeyHook(IKeyGrabber& grabber);
    // Unregisters every key still registered, first to last, and stops being the process's registrar.
    ~CKeyHook() override;
    CKeyHook(const CKeyHook&) = delete;
    CKeyHook& operator=(const CKeyHook&) = delete;

    // Raises CAppSettingsException with the user's text when the key is already registered here or
    // the desktop refuses the combination; the key is then not registered.
    void Register(CHotKey& hotKey) override;
    void Unregister(CHotKey& hotKey) override;

    // The grabber reports a press of the key it grabbed under `id`.
    void OnKeyPressed(int id);

    size_t Count() const { return keys_.size(); }

private:
    struct Registration {
        CHotKey* key;
        int id;
    };
    std::vector<Registration>::iterator Find(const CHotKey& hotKey);
    void UnregisterAll();

    IKeyGrabber& grabber_;
    std::vector<Registration> keys_;
    int nextId_ = 1;  // ids stay distinct whatever order keys go in
};

}  // namespace norvalo
