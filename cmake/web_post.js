// What the page's shell and its tests may ask of the game: where its buttons are drawn.
Module['convoyButtons'] = function () {
    return JSON.parse(UTF8ToString(Module['_convoy_ui_buttons']()));
};
