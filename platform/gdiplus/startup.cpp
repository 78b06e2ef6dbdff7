/*
 * Keeps the set of live start-up tokens behind the start, stop and query calls. Each successful
 * start-up adds a token to one process-wide record, a shutdown takes it out, and Started tells
 * whether any remain. All three hold the same mutex while they touch the set.
 */
#include <mutex>
#include <set>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/started.h"

namespace gdiplus {

namespace {

struct StartUps {
    std::mutex lock;
    std::set<ULONG_PTR> live;
    // Counting starts at 1, so the first token differs from the 0 that HookNothing stores.
    ULONG_PTR next = 1;
};

StartUps& State() {
    static StartUps state;
    return state;
}

// There is no background thread to hook into the caller's loop: both hooks do nothing.
Status HookNothing(ULONG_PTR* token) {
    if (token)
        *token = 0;
    return Ok;
}
void UnhookNothing(ULONG_PTR) {}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output) {
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread && !output)
        return InvalidParameter;
    if (output) {
        output->NotificationHook = HookNothing;
        output->NotificationUnhook = UnhookNothing;
    }
    StartUps& state = State();
    std::lock_guard guard(state.lock);
    *token = state.next++;
    state.live.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
    StartUps& state = State();
    std::lock_guard guard(state.lock);
    // Erasing an absent token changes nothing: with 1 and 2 live, shutting down 1 twice still
    // leaves 2.
    state.live.erase(token);
}

bool Started() {
    StartUps& state = State();
    std::lock_guard guard(state.lock);
    return !state.live.empty();
}

}  // namespace gdiplus
