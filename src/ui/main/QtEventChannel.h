#pragma once
// The event channel of the desktop program: tasks posted from any thread run on the UI thread in
// Qt's event loop, in the order posted; delayed tasks run on a single-shot timer there.
#include <QObject>

#include "platform/EventChannel.h"

namespace norvalo {

class CQtEventChannel : public QObject, public IEventChannel {
    Q_OBJECT
public:
    explicit CQtEventChannel(QObject* parent = nullptr) : QObject(parent) {}
    void Post(std::function<void()> task) override;
    void PostDelayed(std::chrono::milliseconds delay, std::function<void()> task) override;
};

}  // namespace norvalo
