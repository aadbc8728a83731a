// The headless game under Node.js reads the real file system: its environment is the
// process's own (where the data and config directories are), and its content is the copy
// beside this script unless $CONVOY_ASSETS_DIR names another.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
    for (const [name, value] of Object.entries(process.env)) {
        ENV[name] = value;
    }
    if (!process.env.CONVOY_ASSETS_DIR) {
        ENV['CONVOY_ASSETS_DIR'] = require('path').join(__dirname, 'assets');
    }
});
