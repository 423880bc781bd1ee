// The user's steps through the shapes an editor makes, kept by the host beside the editor: at the end of
// every gesture the host takes a snapshot of the editor's shape pins, and a snapshot that differs from
// the last one kept is a step. Undo and redo hand back the snapshot to restore, which the host then sets
// as it restores a patch. Views (zoom, scroll) are not in the snapshots, so they are not steps.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The pins whose values make the envelope editor's shape: the stage settings first, the "nodes" text
// last, so that a restore sets the stages before the editor reads the nodes.
inline const std::vector<std::string>& editorShapePins() {
    static const std::vector<std::string> names = {"Modulated Seg", "Modulation Type", "Sustain Seg",
                                                   "End Seg",       "Invert",          "nodes"};
    return names;
}

template <class Snapshot>
class EditHistory {
public:
    // At least this many steps can be undone; older ones are forgotten.
    static constexpr size_t stepsKept = 200;

    // The shape the editor opened with: nothing to undo yet.
    void start(Snapshot now) {
        kept_.assign(1, std::move(now));
        at_ = 0;
    }
    bool started() const { return !kept_.empty(); }
    // At the end of a gesture. True when it made a step (the redo steps are then gone).
    bool record(Snapshot now) {
        outsideStep_ = false;
        if (!started() || now == kept_[at_]) return false;
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(at_) + 1, kept_.end());
        kept_.push_back(std::move(now));
        if (kept_.size() > stepsKept + 1) kept_.pop_front();
        at_ = kept_.size() - 1;
        return true;
    }
    // A change made outside any gesture, by the host (a preset, a script's pin line): a step too, one for
    // a run of such changes, so that a gesture after it undoes back to the host's shape.
    void recordOutside(Snapshot now) {
        if (outsideStep_ && at_ + 1 == kept_.size()) {
            kept_[at_] = std::move(now);
            return;
        }
        outsideStep_ = record(std::move(now));
    }
    // The snapshot to restore; nothing at the first (or last) step. A change made since the last step
    // and not yet recorded is undone too: `now` is recorded first.
    std::optional<Snapshot> undo(Snapshot now) {
        record(std::move(now));
        if (!started() || at_ == 0) return std::nullopt;
        outsideStep_ = false;
        return kept_[--at_];
    }
    std::optional<Snapshot> redo(const Snapshot& now) {
        // A change since the last undo makes a new branch: there is nothing to redo on it.
        if (!started() || now != kept_[at_]) return std::nullopt;
        if (at_ + 1 >= kept_.size()) return std::nullopt;
        outsideStep_ = false;
        return kept_[++at_];
    }

    // The shape as it stands after a restore: the editor may have rewritten what it was given (its own
    // form of the nodes text), and that is the step now.
    void restored(Snapshot now) {
        if (started()) kept_[at_] = std::move(now);
    }

private:
    std::deque<Snapshot> kept_;
    size_t at_ = 0;
    bool outsideStep_ = false;  // the last step is the host's and may take more of its changes
};
