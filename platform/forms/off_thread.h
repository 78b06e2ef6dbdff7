#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

namespace forms {

class PictureBox;

// Runs `job` on a worker thread while the window's events go on running (it repaints,
// and events that arrive are handled, so a drop is only queued), and returns when the job
// has ended. The boxes `lent` to the job, whose pixels it reads or draws, are painted
// plain meanwhile and repainted after it. The job must not touch any other control. An
// exception thrown by the job is thrown again here, into the work that called it, which it
// ends at the work queue's edge. Without a running application, or off
// the window's thread, the job runs in place.
void RunOffThread(const std::function<void()>& job, std::initializer_list<PictureBox*> lent = {});

// The same for a job that answers a value.
template <class Job>
auto OffThread(Job&& job, std::initializer_list<PictureBox*> lent = {}) {
    using Answer = std::invoke_result_t<Job&>;
    if constexpr (std::is_void_v<Answer>) {
        RunOffThread(std::function<void()>(std::forward<Job>(job)), lent);
    } else {
        std::optional<Answer> answer;
        RunOffThread([&] { answer.emplace(job()); }, lent);
        return std::move(*answer);
    }
}

}  // namespace forms
