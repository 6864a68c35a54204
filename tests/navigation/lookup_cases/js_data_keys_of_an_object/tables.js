module.exports = {
  "437": "cp437",
  "cp437": {
    "type": "_sbcs",
    "chars": "\u00c7\u00fc\u00e9"
  },
  'latin1': 'iso88591',
  binary: true,
  hex: true,
};
