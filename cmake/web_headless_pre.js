// The headless game under Node.js reads the real file system: its environment is the
// process's own (where the data and config directories are), and its content is the copy
// beside this script unless $CONVOY_ASSETS_DIR names another. (Plain ES5: emscripten's
// minifier here does not know destructuring.)
Module['preRun'] = (Module['preRun'] || []).concat(function () {
    var names = Object.keys(process.env);
    for (var i = 0; i < names.length; i++) {
        ENV[names[i]] = process.env[names[i]];
    }
    if (!process.env['CONVOY_ASSETS_DIR']) {
        ENV['CONVOY_ASSETS_DIR'] = require('path').join(__dirname, 'assets');
    }
});
