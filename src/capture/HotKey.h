#pragma once
// The screenshot hot key as the settings know it: its code and a readable name. Registering the key
// with the desktop is the registrar's business; the settings only ask for it and forget it.
#include <cstdint>
#include <string>

namespace norvalo {

class CHotKey;
class IHotKeyRegistrar;

class IHotKeyListener {
public:
    virtual ~IHotKeyListener() = default;
    virtual void OnHotKey(CHotKey& hotKey) = 0;
};

class CHotKey {
public:
    // `code` as stored in the settings: low byte the virtual key, high byte the modifier flags of the
    // hot key control (1 Shift, 2 Ctrl, 4 Alt, 8 extended key).
    CHotKey(uint16_t code, std::wstring description);
    // A key that dies while registered is unregistered first, so that no registrar keeps a dangling key.
    virtual ~CHotKey();
    CHotKey(const CHotKey&) = delete;
    CHotKey& operator=(const CHotKey&) = delete;

    uint16_t GetCode() const { return code_; }
    uint8_t GetVirtualKey() const { return static_cast<uint8_t>(code_ & 0xFF); }
    uint8_t GetModifiers() const { return static_cast<uint8_t>(code_ >> 8); }
    const std::wstring& GetDescription() const { return description_; }

    IHotKeyListener* GetListener() const { return listener_; }
    void SetListener(IHotKeyListener* listener) { listener_ = listener; }

    bool IsRegistered() const { return registered_; }

private:
    friend void RegisterHotKey(CHotKey& hotKey);
    friend void UnregisterHotKey(CHotKey& hotKey);

    uint16_t code_;
    std::wstring description_;
    IHotKeyListener* listener_ = nullptr;
    bool registered_ = false;
    IHotKeyRegistrar* registrar_ = nullptr;  // the one that holds the registration, if any
};

// Holds the registrations with the desktop. Register raises CAppSettingsException with the text the
// user is shown when the combination cannot be had; Unregister does not fail.
class IHotKeyRegistrar {
public:
    virtual ~IHotKeyRegistrar() = default;
    virtual void Register(CHotKey& hotKey) = 0;
    virtual void Unregister(CHotKey& hotKey) = 0;
};

// The process's registrar; none (the command line, tests) means keys are only remembered. A
// registrar that goes away sets none first; keys it held are then forgotten, not unregistered twice.
void SetHotKeyRegistrar(IHotKeyRegistrar* registrar);
IHotKeyRegistrar* GetHotKeyRegistrar();

// Through the process's registrar. Registering a registered key does nothing; a failure leaves the
// key unregistered and raises the registrar's exception. Unregistering an unregistered key does nothing.
void RegisterHotKey(CHotKey& hotKey);
void UnregisterHotKey(CHotKey& hotKey);

}  // namespace norvalo
