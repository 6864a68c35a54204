var codec = require('./codec');
codec.decodeAll(codec.encode('x'));
