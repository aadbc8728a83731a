#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace convoy {

// Which parts of the UI are drawn from a picture of themselves. A software renderer spends
// most of a UI element's time on its triangles and on pixels that lie under others of the
// same element (an edge over its fill, a road over the map, a text's outline copies), so an
// element that looks the same as in the frame before is drawn once into a texture of its own
// (a layer) and from then on as one picture, until what it shows changes. Each element is a
// slot; its key holds everything its look depends on (place, colours, text, state, what a
// map shows). An element whose key changes at every frame (a speed readout, a turning wheel)
// is drawn as it is, so that it costs no layer's drawing on top.
class UiLayerPlan {
public:
    enum class Use {
        kLive,    // draw the element as it is (its look changed since the last frame)
        kRender,  // draw it into its layer, then draw the layer
        kReuse    // draw its layer as it was drawn
    };

    // What to do with `slot` this frame, whose look is `key`.
    Use use(std::uintptr_t slot, std::string_view key);
    // Ends a frame: the slots not used in it are forgotten and returned (their layers can go).
    std::vector<std::uintptr_t> end_frame();

private:
    struct Entry {
        std::string key;
        bool drawn = false;  // its layer holds `key`
        bool seen = false;   // used in this frame
    };
    std::unordered_map<std::uintptr_t, Entry> entries_;
};

}  // namespace convoy
