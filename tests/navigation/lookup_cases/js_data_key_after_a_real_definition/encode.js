'use strict';

function encode(text, options) {
  return Buffer.from(text, options.encoding);
}

module.exports = encode;
