#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace convoy {

class DebugLog;
class Engine;

// The build's screen list: ScreenIndex -> layout builder. A load is requested during a
// frame and carried out at its end; the last request of a frame wins. An index outside
// the list is refused with a log line and the current screen stays.
class ScreenList {
public:
    using Builder = std::function<void(Engine&)>;
    explicit ScreenList(DebugLog& log) : log_(log) {}

    // Appends a screen; returns its index.
    int add(std::string name, Builder builder);
    [[nodiscard]] int size() const { return static_cast<int>(screens_.size()); }
    [[nodiscard]] const std::string& name(int index) const { return screens_.at(index).name; }
    [[nodiscard]] const Builder& builder(int index) const { return screens_.at(index).builder; }

    // The screen loaded last; -1 before the first load.
    [[nodiscard]] int current() const { return current_; }
    // Requests the screen `index` at the end of this frame; false (logged) when refused.
    bool load(int index);
    // Requests a reload of the current screen.
    bool reload() { return load(current_); }
    [[nodiscard]] std::optional<int> pending() const { return pending_; }

private:
    friend class Engine;
    struct Screen {
        std::string name;
        Builder builder;
    };
    DebugLog& log_;
    std::vector<Screen> screens_;
    int current_ = -1;
    std::optional<int> pending_;
};

}  // namespace convoy
