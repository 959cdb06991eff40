#pragma once

#include "kit/updates/UpdatePresenter.h"

#include <QPointer>
#include <QWidget>

namespace orvane {

// The updater's windows: the offer of a new version with its news, and short outcome messages.
// Shown through the window mode, so an open one keeps the application in regular mode.
class UpdateWindow final : public UpdatePresenter {
public:
    UpdateWindow() = default;
    ~UpdateWindow() override;

    void offer(
        const UpdateItem& item, bool installsInPlace, std::function<void(bool install)> decided) override;
    void tell(const std::string& text) override;

    // The window shown last, for tests (null when none is open).
    QWidget* window() const { return window_; }

private:
    void replace(QWidget* window);

    QPointer<QWidget> window_;
};

} // namespace orvane
