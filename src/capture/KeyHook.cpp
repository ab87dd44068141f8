/*
 * A hot key registrar built on a key grabber. Each registered key gets a fresh id that is passed
 * to Grab and stored with the key's address in keys_. The grabber's press handler maps an id back
 * to its key and calls the key's listener. The destructor releases every key and removes the
 * handler, so the grabber no longer calls into this object.
 */
#include "capture/KeyHook.h"

#include <algorithm>

#include "base/AppLog.h"
#include "base/AppSettingsException.h"
#include "base/Translator.h"

namespace norvalo {

namespace {
// The log line uses the key's description when it has one, and its virtual key and modifier codes
// otherwise.
void LogKeyLine(const wchar_t* withDescription, const wchar_t* withCodes, const CHotKey& hotKey) {
    auto& log = CAppLog::GetInstance();
    if (hotKey.GetDescription().empty())
        log.Print(withCodes, static_cast<unsigned>(hotKey.GetVirtualKey()), static_cast<unsigned>(hotKey.GetModifiers()));
    else
        log.Print(withDescription, hotKey.GetDescription());
}
}  // namespace

CKeyHook::CKeyHook(IKeyGrabber& grabber) : grabber_(grabber) {
    grabber_.SetPressHandler([this](int id) { OnKeyPressed(id); });
}

CKeyHook::~CKeyHook() {
    UnregisterAll();
    grabber_.SetPressHandler({});
}

void CKeyHook::UnregisterAll() {
    // Checked once, before any key is released.
    const bool installed = GetHotKeyRegistrar() == this;
    while (!keys_.empty()) {
        CHotKey& first = *keys_.front().key;
        const size_t before = keys_.size();
        // Through the key itself when we are the installed registrar, so that it knows it is free.
        if (installed) UnregisterHotKey(first);
        // If unregistering through the key removed nothing (the key names another registrar, or it
        // is not marked registered), the entry is removed here. Each pass therefore shrinks keys_
        // and the loop ends.
        if (keys_.size() == before) Unregister(first);
    }
    // Keys unregistered later then find no registrar and do not call into this object.
    if (installed) SetHotKeyRegistrar(nullptr);
}

std::vector<CKeyHook::Registration>::iterator CKeyHook::Find(const CHotKey& hotKey) {
    return std::find_if(keys_.begin(), keys_.end(), [&](const Registration& r) { return r.key == &hotKey; });
}

void CKeyHook::Register(CHotKey& hotKey) {
    auto& log = CAppLog::GetInstance();
    LogKeyLine(L"Registering hotkey: %s\r\n", L"Registering hotkey: keycode=%u, modifiers=%u\r\n", hotKey);
    // Duplicates are found by the key object's address, not by its code.
    if (Find(hotKey) != keys_.end()) {
        log.WriteErrorLine(L"Specified hotkey is already registered");
        throw CAppSettingsException(TranslateText(L"Määritetty pikanäppäinyhdistelmä on jo rekisteröity"));
    }
    // Each attempt takes a new id, including one whose grab fails.
    const int id = nextId_++;
    std::wstring error;
    if (!grabber_.Grab(id, hotKey.GetVirtualKey(), hotKey.GetModifiers(), error)) {
        log.PrintError(L"Failed to register hotkey\r\n%s\r\n", error);
        // The grabber's own error text follows the translated message on a new line.
        throw CAppSettingsException(TranslateText(L"Pikanäppäinyhdistelmän rekisteröinti epäonnistui") + L"\r\n" + error);
    }
    keys_.push_back({&hotKey, id});
    log.WriteLine(L"Hotkey successfully registered");
}

void CKeyHook::Unregister(CHotKey& hotKey) {
    const auto found = Find(hotKey);
    if (found == keys_.end()) return;
    LogKeyLine(L"Unregistering hotkey: %s\r\n", L"Unregistering hotkey: keycode=%u, modifiers=%u\r\n", hotKey);
    // Copied first, since erasing invalidates `found`.
    const int id = found->id;
    keys_.erase(found);
    grabber_.Release(id);
    CAppLog::GetInstance().WriteLine(L"Hotkey successfully unregistered");
}

void CKeyHook::OnKeyPressed(int id) {
    const auto found = std::find_if(keys_.begin(), keys_.end(), [id](const Registration& r) { return r.id == id; });
    // Presses with an id no longer held, such as a released key, are ignored.
    if (found == keys_.end()) return;
    CHotKey& hotKey = *found->key;
    CAppLog::GetInstance().Print(L"Registered hotkey pressed: %s\r\n", hotKey.GetDescription());
    if (IHotKeyListener* listener = hotKey.GetListener()) listener->OnHotKey(hotKey);
}

}  // namespace norvalo
