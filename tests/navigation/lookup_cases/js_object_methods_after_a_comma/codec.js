module.exports = {
  encode: function (text) {
    return text;
  },
  async decodeAll(chunks) {
    return chunks.join('');
  },
  decode(chunk) { return chunk; }
};
