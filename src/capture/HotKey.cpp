/*
 * The process's registrar lives in a function-local static. Each key remembers the registrar that
 * took it, so unregistering calls back only if that registrar is still the installed one.
 */
#include "capture/HotKey.h"

namespace norvalo {

namespace {
IHotKeyRegistrar*& Registrar() {
    static IHotKeyRegistrar* registrar = nullptr;
    return registrar;
}
}  // namespace

CHotKey::CHotKey(uint16_t code, std::wstring description) : code_(code), description_(std::move(description)) {}

CHotKey::~CHotKey() {
    UnregisterHotKey(*this);
}

void SetHotKeyRegistrar(IHotKeyRegistrar* registrar) {
    Registrar() = registrar;
}

IHotKeyRegistrar* GetHotKeyRegistrar() {
    return Registrar();
}

void RegisterHotKey(CHotKey& hotKey) {
    if (hotKey.registered_) return;
    IHotKeyRegistrar* registrar = Registrar();
    // With no registrar the key is only marked registered. If Register throws, the two lines below
    // never run and the key stays unregistered.
    if (registrar) registrar->Register(hotKey);
    hotKey.registrar_ = registrar;
    hotKey.registered_ = true;
}

void UnregisterHotKey(CHotKey& hotKey) {
    if (!hotKey.registered_) return;
    // Cleared before the call, so the key counts as free even if the registrar does nothing with
    // it.
    hotKey.registered_ = false;
    // A registrar that has been replaced or removed no longer holds the key.
    if (hotKey.registrar_ && hotKey.registrar_ == Registrar()) hotKey.registrar_->Unregister(hotKey);
    hotKey.registrar_ = nullptr;
}

}  // namespace norvalo
