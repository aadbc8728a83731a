#pragma once

#include <cstdint>
#include <string>

namespace convoy {

struct MessageWindowOptions {
    std::string title = "Convoy";
    // The window's class, as WindowOptions::window_class.
    std::string window_class = "convoy";
    // The text shown, wrapped to the window (one line naming the file and the reason).
    std::string message;
    int width = 720;
    int height = 260;
    // Closes by itself after this many frames (tests, --frames); 0 waits for the player.
    std::uint64_t frames = 0;
    // When set, the last frame is written there as a PNG.
    std::string screenshot;
};

// Shows `message` in a small window of its own with an OK button, for a run that stops
// before the game's window opens (an unreadable or locked data directory): the player who
// started the game from a desktop sees why it closes. It stays until OK is clicked, Enter or
// Escape is pressed, or the window is closed. Returns false when no window could be opened
// (the caller has printed the message on the terminal already).
bool show_message_window(const MessageWindowOptions& options);

}  // namespace convoy
