#pragma once
// An ordered list of listeners without duplicates, called in the order they joined.
#include <algorithm>
#include <vector>

namespace norvalo {

template <typename Listener>
class CListenerImpl {
public:
    void AddListener(Listener* listener) {
        if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            listeners_.push_back(listener);
    }
    void RemoveListener(Listener* listener) {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    }
    const std::vector<Listener*>& Listeners() const { return listeners_; }

protected:
    // Calls the operation on a copy of the list, so a listener may leave while being called.
    template <typename Call>
    void Notify(Call&& call) const {
        const auto snapshot = listeners_;
        for (Listener* listener : snapshot) call(*listener);
    }

private:
    std::vector<Listener*> listeners_;
};

}  // namespace norvalo
