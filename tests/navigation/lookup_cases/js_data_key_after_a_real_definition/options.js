module.exports = {
  text: 'hello',
  encode: true,
  'encode': 'utf8',
};
