#include "ui/main/QtEventChannel.h"

#include <QTimer>

namespace norvalo {

void CQtEventChannel::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

void CQtEventChannel::PostDelayed(std::chrono::milliseconds delay, std::function<void()> task) {
    // The timer must start on the UI thread, which owns this object.
    QMetaObject::invokeMethod(
        this, [this, delay, task = std::move(task)] { QTimer::singleShot(delay, this, task); }, Qt::QueuedConnection);
}

}  // namespace norvalo
