// Drives modal windows in a test: runs an action once on the next modal window of a
// type to come up (for the found dialog, once its capability test has run), so no
// window blocks the test. The steps run in order, one per window.
#pragma once

#include "track/hw_found.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <vector>

class ModalScript : public QObject {
public:
    template <typename T>
    void Then(std::function<void(T*)> action)
    {
        steps_.push_back(Step{
            [](QWidget* w) {
                auto* t = qobject_cast<T*>(w);
                if (!t)
                    return false;
                if constexpr (std::is_same_v<T, HWFound>)
                    return t->CapabilitiesTested();
                return true;
            },
            [action](QWidget* w) { action(qobject_cast<T*>(w)); }});
    }
    void Start()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_ || steps_.empty() || !steps_.front().ready(modal))
                return;
            // The step is taken before it runs, and runs outside this timer's slot: its
            // action may open a nested window that the next step drives meanwhile (a
            // timer never fires again while its own slot still runs).
            last_ = modal;
            Step step = steps_.front();
            steps_.erase(steps_.begin());
            if (steps_.empty())
                timer_.stop();
            QPointer<QWidget> target = modal;
            QTimer::singleShot(0, this, [step, target] {
                if (target)
                    step.run(target);
            });
        });
        timer_.start();
    }
    bool Done() const { return steps_.empty(); }

private:
    struct Step {
        std::function<bool(QWidget*)> ready;
        std::function<void(QWidget*)> run;
    };
    QTimer timer_;
    QPointer<QWidget> last_;  // cleared when that window goes, whose address may be reused
    std::vector<Step> steps_;
};
