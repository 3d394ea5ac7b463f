#pragma once
// The rules of dosinglform and releasemasfrm: every estimate and tool window is a single
// instance kept in its slot "oForm" + name; names without a slot open anew at every request.
// The windows themselves are behind WindowOps, so the rules run without a window system.

#include <string>
#include <vector>

namespace app {

class WindowOps {
public:
    virtual ~WindowOps() = default;
    // Whether the slot holds a live window.
    virtual bool is_live(const std::string& slot) = 0;
    // Opens the window `name` (with `param` when not empty). With `keep` it goes into
    // `slot`; without, it belongs to no slot. False when no such window exists (yet).
    virtual bool open(const std::string& name, const std::string& slot, const std::string& param, bool keep) = 0;
    virtual void release(const std::string& slot) = 0;
    // Back to normal size when minimised, shown and brought forward.
    virtual void bring_forward(const std::string& slot) = 0;
};

// The slots created at start, as "OFORM" + upper-case window name.
const std::vector<std::string>& window_slots();
std::string slot_of(const std::string& window_name);
bool has_slot(const std::string& window_name);

// "OPEN", "SHOW", "CLOSE" or "" (nothing happened, also for a window not built yet).
std::string dosinglform(WindowOps& ops, const std::string& name, bool notopen = false,
                        const std::string& param = "");
void releasemasfrm(WindowOps& ops, const std::vector<std::string>& names);

// The windows BRINMOOR_EXIT closes first.
const std::vector<std::string>& exit_windows();

}  // namespace app
