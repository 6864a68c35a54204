var options = require('./options');
encode(options.text, options);
